#pragma once

// One JSON object per file, written by hand: plain text straight into the
// line, only other text through the JSON library, which escapes it and
// replaces what is not UTF-8. Simple equivalent: a nlohmann::json object per
// file, dumped; the figure is the batch decode against one reader in
// docs/performance.md (its members from keys made once: 17.0 to 14.4
// million instructions for 10,000 files).

#include <memory>

#include "batch/printers.h"

namespace zelvaro::batch {

std::unique_ptr<Printer> makeJsonLinesPrinter();

}  // namespace zelvaro::batch
