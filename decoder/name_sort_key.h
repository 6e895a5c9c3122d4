#pragma once

// A listing's names put in gameFileNameLess order, comparing first eight
// folded units taken where the names first differ and whole names only where
// those are equal. Simple equivalent: std::sort of the names with
// gameFileNameLess; the figures are the batch decode against one reader,
// "File1 holds 200,000 names" and the window's peak memory in 200,000 files
// in docs/performance.md (27.2 to 5.8 million instructions for 10,000 names).

#include "decoder/name_list.h"

namespace zelvaro {

// In place: no memory beside the names.
void sortByName(NameList& names);

}  // namespace zelvaro
