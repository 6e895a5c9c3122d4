#include "decoder/name_sort_key.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <system_error>
#include <vector>

#include "decoder/ascii_case.h"
#include "decoder/game_folder.h"

namespace zelvaro {

namespace {

using Char = std::filesystem::path::value_type;

constexpr std::uint64_t byteSwapped(std::uint64_t x)
{
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i, x >>= 8)
        swapped = swapped << 8 | (x & 0xFF);
    return swapped;
}

// asciiLower of each of eight bytes: a letter's byte is below 0x80 and its
// low seven bits, offset, carry into the top bit between 'A' and 'Z' alone.
constexpr std::uint64_t foldedBytes(std::uint64_t bytes)
{
    constexpr std::uint64_t kEach = 0x0101010101010101;
    const std::uint64_t low = bytes & (0x7F * kEach);
    const std::uint64_t fromA = low + (0x80 - 'A') * kEach;
    const std::uint64_t pastZ = low + (0x7F - 'Z') * kEach;
    const std::uint64_t letters = (fromA ^ pastZ) & ~bytes & (0x80 * kEach);
    return bytes | letters >> 2;
}

// Every byte value, in every place of eight.
static_assert([] {
    for (unsigned v = 0; v < 256; ++v)
        for (int place = 0; place < 64; place += 8) {
            const std::uint64_t others = 0x5A41605B7B40FF00ULL & ~(std::uint64_t{0xFF} << place);
            const std::uint64_t bytes = others | std::uint64_t{v} << place;
            std::uint64_t expected = 0;
            for (int k = 56; k >= 0; k -= 8)
                expected = expected << 8 | asciiLower<std::uint8_t>(static_cast<std::uint8_t>(bytes >> k));
            if (foldedBytes(bytes) != expected)
                return false;
        }
    return true;
}());

// The first folded units of a name packed high to low, zero-padded: of two
// names whose leads differ, the one with the lesser lead comes first in
// gameFileNameLess order (units are never zero). So it is too of two names'
// leads taken after a folded start that both share.
std::uint64_t sortKeyOf(NameView name)
{
    constexpr std::size_t kUnits = sizeof(std::uint64_t) / sizeof(Char);
    constexpr int kBits = 8 * sizeof(Char);
    static_assert(kBits < 64, "a lead holds more than one unit");
    if constexpr (sizeof(Char) == 1) {
        // Made at each comparison: eight bytes folded at once.
        if (name.size() >= kUnits) {
            std::uint64_t bytes;
            std::memcpy(&bytes, name.data(), sizeof bytes);
            if constexpr (std::endian::native == std::endian::little)
                bytes = byteSwapped(bytes);
            return foldedBytes(bytes);
        }
    }
    std::uint64_t lead = 0;
    for (std::size_t i = 0; i < kUnits; ++i)
        lead = lead << kBits | (i < name.size() ? foldedUnit(name[i]) : 0u);
    return lead;
}

}  // namespace

void sortByName(NameList& names)
{
    // Names of one folder often share a start ("Monza qualifying lap 0..."),
    // which would make every lead equal: leads begin after the folded start
    // all names share, where the names first differ.
    std::size_t shared = names.empty() ? 0 : names[0].size();
    for (std::size_t i = 1; i < names.size() && shared > 0; ++i) {
        const NameView name = names[i];
        std::size_t k = 0;
        while (k < shared && k < name.size() && foldedUnit(name[k]) == foldedUnit(names[0][k]))
            ++k;
        shared = k;
    }
    // The leads are made as the names are compared: kept beside the names
    // they would double the speed and add 12 bytes a name to a listing's peak.
    names.sort([shared](NameView a, NameView b) {
        const std::uint64_t leadA = sortKeyOf(a.substr(shared));
        const std::uint64_t leadB = sortKeyOf(b.substr(shared));
        return leadA != leadB ? leadA < leadB : gameFileNameLess(a, b);
    });
}

}  // namespace zelvaro
