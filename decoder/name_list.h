#pragma once

// Many file names in one buffer: a name costs its units and eight bytes,
// where a string each costs a heap block for any name over 15 bytes. Simple
// equivalent: std::vector<std::string>; the figure is "GameFolder, 200,000
// names of 30 bytes" in docs/performance.md.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zelvaro {

class NameList {
public:
    using Char = std::filesystem::path::value_type;
    using View = std::basic_string_view<Char>;

    std::size_t size() const { return spans_.size(); }
    bool empty() const { return spans_.empty(); }
    View operator[](std::size_t i) const { return View(units_).substr(spans_[i].offset, spans_[i].size); }
    View at(std::size_t i) const { return (*this)[checked(i)]; }

    void push_back(View name)
    {
        if (units_.size() + name.size() > UINT32_MAX)
            throw std::length_error("more file names than a listing holds");
        spans_.push_back({static_cast<std::uint32_t>(units_.size()), static_cast<std::uint32_t>(name.size())});
        units_.append(name);
    }
    void clear()
    {
        units_.clear();
        spans_.clear();
    }
    // Gives back the room that growing left over.
    void shrinkToFit()
    {
        units_.shrink_to_fit();
        spans_.shrink_to_fit();
    }
    // Puts the names in the order `order` gives (a permutation of the
    // indices); the units stay where they are.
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
        using value_type = View;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = View;

        const_iterator() = default;
        View operator*() const { return (*list_)[i_]; }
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

    std::basic_string<Char> units_;
    std::vector<Span> spans_;
};

}  // namespace zelvaro
