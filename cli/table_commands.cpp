/*
 * Runs the command line's table commands: building one table, dumping one, and building a set from
 * one folder of samples. Each command hands the work to the table tools and turns the returned
 * outcome into text and an exit status of 0 or 1. Results go to `stdOut`; errors and warnings go
 * to `stdErr`, with a tool's warnings printed before its error is looked at, so a failed run still
 * shows them.
 */
#include "cli/table_commands.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "batch/text_forms.h"
#include "cli/standard_stream.h"
#include "decoder/file_io.h"
#include "decoder/found_name.h"
#include "decoder/game_file.h"
#include "tools/sample_set.h"
#include "tools/table_tools.h"

namespace zelvaro::cli {

using batch::printable;

namespace {

// Returns the failing exit status, so that a command can report and leave in one statement.
int fail(std::ostream& err, const FileError& error)
{
    err << "zelvaro-cli: " << printable(error.message()) << '\n';
    return 1;
}

void warn(std::ostream& err, const ToolOutcome& outcome)
{
    for (const auto& warning : outcome.warnings)
        err << "zelvaro-cli: warning: " << printable(warning) << '\n';
}

}  // namespace

int runBuildTable(const TuningParameter& parameter, const std::filesystem::path& sampleFolder,
                  const std::optional<std::filesystem::path>& out, std::ostream& stdOut, std::ostream& stdErr)
{
    // Here standard output carries the raw table bytes, so no "wrote" line may be added to it.
    if (out && namesStandardOutput(*out)) {
        const TableRead read = readSamples(parameter, sampleFolder);
        if (read.error)
            return fail(stdErr, *read.error);
        stdOut.write(reinterpret_cast<const char*>(read.bytes.data()), static_cast<std::streamsize>(read.bytes.size()));
        return 0;  // whether it could be written is the caller's to check
    }
    // A table there named "ENGINE.SIG" is replaced, not joined by a second one.
    const auto table = out ? *out : findInFolder(sampleFolder, parameter.tableFile).path;
    // findInFolder() gives the exact name when nothing stands there, so a first build has a path
    // to write to as well.
    const ToolOutcome outcome = buildTable(parameter, sampleFolder, table);
    warn(stdErr, outcome);
    if (outcome.error)
        return fail(stdErr, *outcome.error);
    stdOut << "wrote " << printable(pathText(outcome.written)) << ": " << parameter.entryCount << " entries, "
           << parameter.tableBytes() << " bytes";
    if (outcome.keptBytes > 0)
        stdOut << ", and kept the " << outcome.keptBytes << " bytes beyond them";
    stdOut << '\n';
    return 0;
}

int runDumpTable(const TuningParameter& parameter, const std::filesystem::path& table,
                 const std::optional<std::filesystem::path>& out, std::ostream& stdOut, std::ostream& stdErr)
{
    // Only a real file name takes this branch; no `out`, or a name of standard output, falls
    // through to the text below.
    if (out && !namesStandardOutput(*out)) {
        const ToolOutcome outcome = dumpTable(parameter, table, *out);
        warn(stdErr, outcome);
        return outcome.error ? fail(stdErr, *outcome.error) : 0;
    }
    const TableRead bytes = readFullTable(parameter, table);
    if (bytes.error)
        return fail(stdErr, *bytes.error);
    // The dereference counts on a read without error giving bytes that can be formatted.
    stdOut << *formatTableDump(parameter, bytes.bytes);
    return 0;  // whether it could be written is the caller's to check
}

namespace {

// A sample missing: how samples are named, and the game files the folder holds instead.
void explainSampleNames(const std::filesystem::path& folder, std::ostream& stdErr)
{
    stdErr << "zelvaro-cli: samples are named 01.rp3 ... 99.rp3, 100.rp3, 101.rp3 (sample k saved with every "
              "slider at -100 + 2 (k - 1), tires at -100 + 20 floor((k - 1) / 10))";
    std::vector<std::string> others;
    std::error_code error;
    // Both the constructor and increment() take `error`, so a folder that cannot be listed ends
    // the loop instead of throwing; the hint then shows the names gathered so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (isGameFileName(it->path()))
            others.push_back(printable(pathText(it->path().filename())));
    // Directory order is unspecified; sorting before the cut makes the names shown the first ones
    // by text.
    std::sort(others.begin(), others.end());
    constexpr std::size_t kShown = 5;
    if (!others.empty()) {
        stdErr << "; " << others.size() << " game file" << (others.size() == 1 ? "" : "s") << " there: ";
        for (std::size_t i = 0; i < std::min(others.size(), kShown); ++i)
            stdErr << (i ? ", " : "") << others[i];
        // Seven files print as "7 game files there: ", five names and ", ...".
        if (others.size() > kShown)
            stdErr << ", ...";
    }
    stdErr << '\n';
}

}  // namespace

int runBuildTables(const std::filesystem::path& sampleFolder, const std::filesystem::path& tableFolder, bool replace,
                   std::ostream& stdOut, std::ostream& stdErr)
{
    // Checked before any sample is read, since there would be nowhere to put the tables.
    if (tableFolder.empty()) {
        stdErr << "zelvaro-cli: the environment names no home folder for the tables; give --out FOLDER\n";
        return 1;
    }
    const SampleSetOutcome outcome = buildTables(sampleFolder, tableFolder, replace);
    for (const auto& written : outcome.written)
        warn(stdErr, written);
    if (outcome.error) {
        fail(stdErr, *outcome.error);
        // When the missing path is the sample folder itself, explaining sample names would not
        // help, and there would be nothing to list.
        if (outcome.error->code == std::errc::no_such_file_or_directory && outcome.error->path != sampleFolder)
            explainSampleNames(sampleFolder, stdErr);
        // The hint is given only when tables already there were found and the caller did not ask
        // to replace them.
        if (!replace && !outcome.existing.empty())
            stdErr << "zelvaro-cli: give --replace to replace the tables in " << printable(pathText(tableFolder))
                   << '\n';
        return 1;
    }
    for (const auto& written : outcome.written)
        stdOut << "wrote " << printable(pathText(written.written)) << ": " << written.bytes << " bytes\n";
    // Reached only when buildTables() returned no error, which is what this statement rests on.
    stdOut << "every sample decodes as it was saved with the new tables\n"
           << "note: a slider saved one step off and set back for the next sample leaves no trace in the codes; "
              "the window's \"Make tables from saves...\" asks for check saves that find such a slip\n";
    return 0;
}

}  // namespace zelvaro::cli
