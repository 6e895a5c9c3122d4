#pragma once

// A listing's names put in gameFileNameLess order, comparing first eight
// folded units taken where the names first differ and whole names only where
// those are equal. Simple equivalent: std::sort of the names with
// gameFileNameLess; the figures are the batch decode against one reader,
// "File1 holds 200,000 names" and the window's peak memory in 200,000 files
// in docs/performance.md (27.2 to 5.8 million instructions for 10,000 names).

#include "decoder/name_list.h"

namespace zelvaro {

// How a sort spends memory: `keys` keeps the leads and the order beside the
// names (12 bytes a name) for the fastest sort, `none` makes each lead as it
// compares (a quarter slower on 200,000 names) where the names are all the
// listing keeps and its peak should be no more than they are.
enum class SortMemory { keys, none };

void sortByName(NameList& names, SortMemory memory = SortMemory::keys);

}  // namespace zelvaro
