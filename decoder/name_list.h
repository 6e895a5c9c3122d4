#pragma once

// Many file names in few buffers: a name costs its units, one unit of length
// before them and four bytes of index, where a string each costs a heap
// block for any name over 15 bytes. The buffers are blocks of a fixed size,
// never moved as the list grows, so that growing never holds two copies; the
// names can be sorted in place. Each name carries one mark of its owner's
// (a game folder's: listed as a regular file). Simple equivalent:
// std::vector<std::string>; the figures are the window's and the batch
// decode's peak memory on 200,000 files in docs/performance.md.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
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

    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    NameView operator[](std::size_t i) const { return viewAt(starts_[i]); }
    NameView at(std::size_t i) const { return (*this)[checked(i)]; }
    bool marked(std::size_t i) const { return (starts_[i] & kMarked) != 0; }

    void push_back(NameView name, bool marked = false)
    {
        if (name.size() > kLongest)
            throw std::length_error("a file name longer than any system gives");
        const std::size_t units = lengthUnits(name.size()) + name.size();
        if (blocks_.empty() || used_ + units > kBlock) {
            if (blocks_.size() >= kMarked / kBlock)
                throw std::length_error("more file names than a listing holds");
            blocks_.push_back(std::make_unique<Char[]>(kBlock));
            used_ = 0;
        }
        const std::size_t start = (blocks_.size() - 1) * kBlock + used_;
        starts_.push_back(static_cast<std::uint32_t>(start) | (marked ? kMarked : 0));
        Char* out = blocks_.back().get() + used_;
        if (name.size() < kLongMark) {
            *out++ = static_cast<Char>(name.size());
        } else {
            *out++ = static_cast<Char>(kLongMark);
            for (std::size_t k = kLongUnits; k-- > 0;)
                *out++ = static_cast<Char>(static_cast<Unit>(name.size() >> (k * kUnitBits)));
        }
        std::copy(name.begin(), name.end(), out);
        used_ += units;
    }
    // `name` at `i`, the names from there on one place later; its units go
    // after the others (those of a name erased stay until the list goes).
    void insert(std::size_t i, NameView name, bool marked = false)
    {
        push_back(name, marked);
        std::rotate(starts_.begin() + static_cast<std::ptrdiff_t>(checkedEnd(i)), starts_.end() - 1, starts_.end());
    }
    void erase(std::size_t i) { starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(checked(i))); }
    void clear()
    {
        blocks_.clear();
        starts_.clear();
        used_ = 0;
    }
    // Sorts the names (with their marks) by `less` of two NameViews, in
    // place: no memory beside the names.
    template <typename Less>
    void sort(Less less)
    {
        std::sort(starts_.begin(), starts_.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return less(viewAt(a), viewAt(b)); });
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
    using Unit = std::make_unsigned_t<Char>;

    NameView viewAt(std::uint32_t start) const
    {
        start &= ~kMarked;
        const Char* units = blocks_[start / kBlock].get() + start % kBlock;
        std::size_t length = static_cast<Unit>(*units++);
        if (length == kLongMark) {
            length = 0;
            for (std::size_t k = 0; k < kLongUnits; ++k)
                length = length << kUnitBits | static_cast<Unit>(*units++);
        }
        return NameView(units, length);
    }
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
    // A name's length is one unit before it, or, where the unit cannot hold
    // it (bytes: 255 and longer), kLongMark and then the length in
    // kLongUnits units, high to low.
    static constexpr int kUnitBits = std::numeric_limits<Unit>::digits;
    static constexpr std::size_t kLongMark = std::numeric_limits<Unit>::max();
    static constexpr std::size_t kLongUnits = (16 + kUnitBits - 1) / kUnitBits;
    static_assert(kBlock <= 0xFFFF, "a length fits in kLongUnits");
    static constexpr std::size_t lengthUnits(std::size_t length) { return length < kLongMark ? 1 : 1 + kLongUnits; }
    static constexpr std::size_t kLongest = kBlock - 1 - kLongUnits;
    static constexpr std::uint32_t kMarked = 0x80000000;  // a start's top bit: no start reaches it

    std::vector<std::unique_ptr<Char[]>> blocks_;
    std::size_t used_ = 0;               // units used in the last block
    std::vector<std::uint32_t> starts_;  // per name: where its length unit lies, and its mark
};

}  // namespace zelvaro
