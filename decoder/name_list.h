#pragma once

// Many file names in few buffers: a name costs its units and eight bytes,
// where a string each costs a heap block for any name over 15 bytes. The
// buffers are blocks of a fixed size, never moved as the list grows, so that
// growing never holds two copies. Simple equivalent:
// std::vector<std::string>; the figures are the window's and the batch
// decode's peak memory on 200,000 files in docs/performance.md.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zelvaro {

// A file name as the system gives it (any bytes on POSIX, UTF-16 units on
// Windows), and a view of one.
using Name = std::filesystem::path::string_type;
using NameView = std::basic_string_view<std::filesystem::path::value_type>;

class NameList {
public:
    using Char = std::filesystem::path::value_type;

    std::size_t size() const { return spans_.size(); }
    bool empty() const { return spans_.empty(); }
    NameView operator[](std::size_t i) const
    {
        const Span span = spans_[i];
        return NameView(blocks_[span.offset / kBlock].get() + span.offset % kBlock, span.size);
    }
    NameView at(std::size_t i) const { return (*this)[checked(i)]; }

    void push_back(NameView name)
    {
        if (name.size() > kBlock)
            throw std::length_error("a file name longer than any system gives");
        if (blocks_.empty() || used_ + name.size() > kBlock) {
            if (blocks_.size() >= UINT32_MAX / kBlock)
                throw std::length_error("more file names than a listing holds");
            blocks_.push_back(std::make_unique<Char[]>(kBlock));
            used_ = 0;
        }
        const std::size_t offset = (blocks_.size() - 1) * kBlock + used_;
        std::copy(name.begin(), name.end(), blocks_.back().get() + used_);
        used_ += name.size();
        spans_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(name.size())});
    }
    // `name` at `i`, the names from there on one place later; its units go
    // after the others (those of a name erased stay until the list goes).
    void insert(std::size_t i, NameView name)
    {
        push_back(name);
        std::rotate(spans_.begin() + static_cast<std::ptrdiff_t>(checkedEnd(i)), spans_.end() - 1, spans_.end());
    }
    void erase(std::size_t i) { spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(checked(i))); }
    void clear()
    {
        blocks_.clear();
        spans_.clear();
        used_ = 0;
    }
    // Puts the names in the order `order` gives (a permutation of the
    // indices); the units stay where they are, and the index holds no room to spare.
    void reorder(std::span<const std::uint32_t> order)
    {
        std::vector<Span> spans;
        spans.reserve(order.size());
        for (const std::uint32_t i : order)
            spans.push_back(spans_.at(i));
        spans_ = std::move(spans);
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = NameView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = NameView;

        const_iterator() = default;
        NameView operator*() const { return (*list_)[i_]; }
        const_iterator& operator++()
        {
            ++i_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        friend class NameList;
        const_iterator(const NameList* list, std::size_t i) : list_(list), i_(i) {}
        const NameList* list_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Span {
        std::uint32_t offset;
        std::uint32_t size;
    };
    std::size_t checked(std::size_t i) const
    {
        if (i >= size())
            throw std::out_of_range("no such name in the listing");
        return i;
    }
    std::size_t checkedEnd(std::size_t i) const
    {
        if (i > size())
            throw std::out_of_range("no such place in the listing");
        return i;
    }

    static constexpr std::size_t kBlock = 32768;  // units; a name never spans two blocks

    std::vector<std::unique_ptr<Char[]>> blocks_;
    std::size_t used_ = 0;  // units used in the last block
    std::vector<Span> spans_;
};

}  // namespace zelvaro
