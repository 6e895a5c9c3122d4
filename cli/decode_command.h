#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <vector>

#include "batch/printers.h"
#include "decoder/table_folders.h"

namespace zelvaro::cli {

using batch::OutputFormat;

struct DecodeOptions {
    TableFolders tables;
    OutputFormat format = OutputFormat::text;
    std::vector<std::filesystem::path> paths;  // files, or folders standing for their .rp3 files
    unsigned jobs = 0;  // reader threads for a folder's files, at most batch::kMaxReaders; 0: batch::defaultReaders()
    // Tests: told by reader thread `reader` (0, 1, ...) before it reads block `block`; one may be held back there.
    std::function<void(unsigned reader, std::size_t block)> beforeBlock{};
};

// Decodes every game file named by the options and prints its seven settings.
// Returns 0 when every file and table could be read, 1 otherwise (each named on `err`).
int runDecode(const DecodeOptions& options, std::ostream& out, std::ostream& err);

// Says for each table where it was found and how many entries it holds, or
// why it is missing or damaged. Returns 0 when every table is whole, 1 otherwise.
int runTables(const TableFolders& tables, std::ostream& out);

}  // namespace zelvaro::cli
