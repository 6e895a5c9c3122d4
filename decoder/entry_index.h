#pragma once

// Where in a table the first entry equal to a code lies, found in a probe or
// two. Simple equivalent: a scan from the first entry (what LookUpSetting's
// contract says); the figure is the batch decode against one reader in
// docs/performance.md, where the seven scans were 22.2 of 73.8 million
// instructions for 10,000 files.

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

namespace zelvaro {

template <std::size_t MaxEntries>
class EntryIndex {
public:
    using Code = std::array<std::uint8_t, 4>;

    // Indexes `entries` (entry k is entries[k - 1]); a repeated code keeps its
    // first entry, as a scan from the start would find it.
    void build(std::span<const Code> entries)
    {
        slots_.fill(0);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::uint32_t word = wordOf(entries[i]);
            std::size_t slot = slotOf(word);
            while (slots_[slot] != 0 && wordOf(entries[slots_[slot] - 1]) != word)
                slot = (slot + 1) % slots_.size();
            if (slots_[slot] == 0)
                slots_[slot] = static_cast<std::uint8_t>(i + 1);
        }
    }
    // The number (1 ...) of the first entry equal to `code`, or 0.
    int find(const Code& code, std::span<const Code> entries) const
    {
        const std::uint32_t word = wordOf(code);
        for (std::size_t slot = slotOf(word); slots_[slot] != 0; slot = (slot + 1) % slots_.size())
            if (wordOf(entries[slots_[slot] - 1]) == word)
                return slots_[slot];
        return 0;
    }

private:
    // A code's four bytes in one word, so that codes compare whole; equal
    // words are equal bytes, whatever the byte order.
    static std::uint32_t wordOf(const Code& code)
    {
        std::uint32_t word;
        std::memcpy(&word, code.data(), sizeof word);
        return word;
    }
    // Multiplicative hashing: the top bits mix all four bytes.
    static std::size_t slotOf(std::uint32_t word) { return (word * 2654435761u) >> 24; }

    static_assert(2 * MaxEntries <= 256, "entry numbers fit a slot, and half the slots stay empty");
    std::array<std::uint8_t, 256> slots_{};
};

}  // namespace zelvaro
