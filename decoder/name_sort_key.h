#pragma once

// The order of a listing's names (gameFileNameLess), found by sorting indices on
// a key of eight folded units taken where the names first differ, and
// comparing whole names only where keys are equal. Simple equivalent:
// std::sort of the names with gameFileNameLess; the figures are the batch
// decode against one reader and "File1 holds 200,000 names" in
// docs/performance.md (27.2 to 5.8 million instructions for 10,000 names).

#include <cstdint>
#include <vector>

#include "decoder/name_list.h"

namespace zelvaro {

// The indices of `names` in gameFileNameLess order.
std::vector<std::uint32_t> sortedByName(const NameList& names);

}  // namespace zelvaro
