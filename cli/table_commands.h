#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

#include "decoder/tuning_parameter.h"

namespace zelvaro::cli {

// Builds the parameter's table from the samples in `sampleFolder`; the table
// goes to `out` ("-" or a name of standard output: there), or to
// "<sampleFolder>/<key>.sig". Returns the exit status.
int runBuildTable(const TuningParameter& parameter, const std::filesystem::path& sampleFolder,
                  const std::optional<std::filesystem::path>& out, std::ostream& stdOut, std::ostream& stdErr);

// Writes the dump text of `table` to `out`, or to standard output (also for
// "-" and names of it). Returns the exit status.
int runDumpTable(const TuningParameter& parameter, const std::filesystem::path& table,
                 const std::optional<std::filesystem::path>& out, std::ostream& stdOut, std::ostream& stdErr);

// Builds all seven tables from one set of 101 samples in `sampleFolder` into
// `tableFolder`; a table already there is replaced only with `replace`.
// Returns the exit status.
int runBuildTables(const std::filesystem::path& sampleFolder, const std::filesystem::path& tableFolder, bool replace,
                   std::ostream& stdOut, std::ostream& stdErr);

}  // namespace zelvaro::cli
