#include "decoder/name_sort_key.h"

#include <algorithm>
#include <numeric>

#include "decoder/ascii_case.h"
#include "decoder/game_folder.h"

namespace zelvaro {

namespace {

using Char = std::filesystem::path::value_type;

// The first folded units of a name packed high to low, zero-padded: of two
// names whose leads differ, the one with the lesser lead comes first in
// gameFileNameLess order (units are never zero). So it is too of two names'
// leads taken after a folded start that both share.
std::uint64_t sortKeyOf(NameView name)
{
    constexpr std::size_t kUnits = sizeof(std::uint64_t) / sizeof(Char);
    constexpr int kBits = 8 * sizeof(Char);
    static_assert(kBits < 64, "a lead holds more than one unit");
    std::uint64_t lead = 0;
    for (std::size_t i = 0; i < kUnits; ++i)
        lead = lead << kBits | (i < name.size() ? foldedUnit(name[i]) : 0u);
    return lead;
}

}  // namespace

std::vector<std::uint32_t> sortedByName(const NameList& names)
{
    std::vector<std::uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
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
    std::vector<std::uint64_t> leads(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        leads[i] = sortKeyOf(names[i].substr(shared));
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return leads[a] != leads[b] ? leads[a] < leads[b] : gameFileNameLess(names[a], names[b]);
    });
    return order;
}

}  // namespace zelvaro
