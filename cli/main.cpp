// zelvaro-cli: decodes game files and works on signature tables, for scripts and batches.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>

#include "batch/parallel_reader.h"
#include "cli/decode_command.h"
#include "cli/standard_output.h"
#include "cli/table_commands.h"
#include "decoder/file_io.h"
#include "decoder/table_folders.h"
#include "decoder/tuning_parameter.h"
#include "program/program.h"
#include "zelvaro/about.h"

namespace {

constexpr int kUsageError = 2;

std::vector<std::string> parameterKeys()
{
    std::vector<std::string> keys;
    keys.reserve(zelvaro::kParameterCount);
    for (const auto& p : zelvaro::kTuningParameters)
        keys.emplace_back(p.key);
    return keys;
}

// CLI11's help with every line at most 80 columns: a long description goes on
// below itself, in its own column (or under the line's indent).
std::string wrapHelp(const std::string& help)
{
    constexpr std::size_t kWidth = 80;
    std::string out;
    std::size_t start = 0;
    while (start < help.size()) {
        std::size_t end = help.find('\n', start);
        if (end == std::string::npos)
            end = help.size();
        std::string line = help.substr(start, end - start);
        start = end + 1;
        // The description's column: after the name and a gap of two spaces or more.
        std::size_t column = line.find_first_not_of(' ');
        if (column == std::string::npos)
            column = 0;
        if (const auto gap = line.find("  ", column); column > 0 && gap != std::string::npos)
            if (const auto text = line.find_first_not_of(' ', gap); text != std::string::npos && text < kWidth / 2)
                column = text;
        while (line.size() > kWidth) {
            std::size_t cut = line.rfind(' ', kWidth);
            if (cut == std::string::npos || cut <= column)
                break;  // one word longer than the room: left whole
            out += line.substr(0, cut) + '\n';
            line = std::string(column, ' ') + line.substr(line.find_first_not_of(' ', cut));
        }
        out += line + (end < help.size() ? "\n" : "");
    }
    return out;
}

// Insertions, deletions and substitutions that turn `a` into `b`.
std::size_t editDistance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The names of the output formats, the default first.
std::vector<std::string> outputFormatNames()
{
    std::vector<std::string> names;
    for (const auto& [name, format] : zelvaro::batch::kOutputFormats)
        names.emplace_back(name);
    return names;
}

// The help names the formats from their list, so a new one shows in it: "text (default), json or csv".
std::string formatHelp()
{
    const auto names = outputFormatNames();
    std::string help = "Output:";
    for (std::size_t n = 0; n < names.size(); ++n) {
        help += n == 0 ? " " : n + 1 == names.size() ? " or " : ", ";
        help += names[n];
        if (n == 0)
            help += " (default)";
    }
    return help;
}

// Parses `given` into `app`; where that ends the run (help, a version, a
// mistake), says what it has to and returns the exit status.
std::optional<int> parse(CLI::App& app, const std::vector<std::string>& given, std::ostream& stdOut)
{
    // A command mistyped ("decod") is named, with the nearest one; CLI11 would only say one is required.
    if (!given.empty() && !given.front().starts_with('-')) {
        std::string nearest;
        std::size_t best = std::string::npos;
        bool known = false;
        for (const auto* command : app.get_subcommands({})) {
            known = known || command->get_name() == given.front();
            if (const std::size_t d = editDistance(command->get_name(), given.front()); d < best) {
                best = d;
                nearest = command->get_name();
            }
        }
        if (!known) {
            std::cerr << "zelvaro-cli: unknown command '" << given.front() << "'"
                      << (best <= 3 ? "; did you mean '" + nearest + "'?" : std::string()) << '\n'
                      << "Run 'zelvaro-cli --help' for more information.\n";
            return kUsageError;
        }
    }
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> args = given;
        std::reverse(args.begin(), args.end());
        app.parse(args);
    } catch (const CLI::CallForHelp&) {
        stdOut << wrapHelp(app.help());
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        stdOut << wrapHelp(app.help("", CLI::AppFormatMode::All));
        return 0;
    } catch (const CLI::Success& e) {
        return app.exit(e, stdOut, std::cerr);
    } catch (const CLI::ParseError& e) {
        // What is wrong, and where the help is: the help itself would bury the one line that matters.
        std::string what = e.what();
        std::ranges::replace(what, '\n', ' ');
        std::cerr << "zelvaro-cli: " << what << "\nRun 'zelvaro-cli --help' for more information.\n";
        return kUsageError;
    }
    return std::nullopt;
}

int run(int argc, char** argv, std::ostream& stdOut)
{
    CLI::App app("Reads the car tuning out of racing-game save files (.rp3).", "zelvaro-cli");
    app.set_version_flag("--version", std::string("zelvaro-cli ") + ZELVARO_VERSION);
    app.require_subcommand(1);
    // "/tmp/x.rp3" under wine is a path, not a Windows-style option.
    app.allow_windows_style_options(false);

    zelvaro::cli::DecodeOptions decode;
    std::string tables;
    std::vector<std::string> paths;
    auto* decodeCommand = app.add_subcommand("decode", "Print the seven settings of each game file");
    decodeCommand->add_option("--tables", tables,
                              "Folder of the .sig tables (default: the player's table folder, then the program's "
                              "folder, then the system's; see the tables command)");
    const std::vector<std::string> formatNames = outputFormatNames();
    std::string formatName = formatNames.front();
    auto* formatOption =
        decodeCommand->add_option("--format", formatName, formatHelp())->check(CLI::IsMember(formatNames));
    bool json = false;
    decodeCommand->add_flag("--json", json, "Same as --format json: one JSON object per file and line")
        ->excludes(formatOption);
    decodeCommand
        ->add_option("--jobs", decode.jobs,
                     "Threads that read a folder's files (default: one per core; at most " +
                         std::to_string(zelvaro::batch::kMaxReaders) +
                         " are used). The output is the same for any number")
        ->check(CLI::Validator(
            [](std::string& value) {
                // One spelling: decimal digits, not all zeros (no sign, space or 0x).
                const bool positive = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos &&
                                      value.find_first_not_of('0') != std::string::npos;
                return positive ? std::string() : std::string("--jobs must be at least 1");
            },
            "N >= 1"));
    decodeCommand->add_option("PATH", paths, "Game files, or folders standing for their .rp3 files")->required();

    auto* tablesCommand = app.add_subcommand("tables", "Say where each table was found and how many entries it holds");
    tablesCommand->add_option("--tables", tables, "Look only in this folder");

    std::string key, folder, table, out;
    auto* build = app.add_subcommand("build-table", "Build a signature table from sample game files 01.rp3 ...");
    build->add_option("PARAMETER", key, "Parameter of the table")->required()->check(CLI::IsMember(parameterKeys()));
    build->add_option("SAMPLE_DIR", folder, "Folder of the samples")->required();
    build->add_option("--out", out, "Table to write (default: SAMPLE_DIR/PARAMETER.sig; - for standard output)");
    std::string setFolder, tablesOut;
    bool replace = false;
    auto* buildAll = app.add_subcommand(
        "build-tables", "Build all seven tables from one set of 101 saves 01.rp3 ... 101.rp3, sample k saved with "
                        "every slider at -100 + 2 (k - 1) but tires at -100 + 20 floor((k - 1) / 10)");
    buildAll->add_option("SAMPLE_FOLDER", setFolder, "Folder of the 101 samples")->required();
    buildAll->add_option("--out", tablesOut, "Folder for the tables (default: the player's table folder)");
    buildAll->add_flag("--replace", replace, "Replace tables already there");
    auto* dump = app.add_subcommand("dump-table", "Print a signature table, one line per byte");
    dump->add_option("PARAMETER", key, "Parameter of the table")->required()->check(CLI::IsMember(parameterKeys()));
    dump->add_option("TABLE", table, "The .sig file")->required();
    dump->add_option("--out", out, "Text file to write (default, or -: standard output)");

    if (const auto ended = parse(app, zelvaro::programArguments(argc, argv), stdOut))
        return *ended;

    const auto tableFolders = [&tables, argv] {
        return tables.empty() ? zelvaro::standardTableFolders(zelvaro::programFolder(argv[0]))
                              : zelvaro::TableFolders(zelvaro::pathFromUtf8(tables));
    };
    if (*tablesCommand)
        return zelvaro::cli::runTables(tableFolders(), stdOut);
    if (*decodeCommand) {
        for (const auto& [name, format] : zelvaro::batch::kOutputFormats)
            if (name == (json ? "json" : formatName))
                decode.format = format;
        decode.tables = tableFolders();
        for (const auto& path : paths)
            decode.paths.push_back(zelvaro::pathFromUtf8(path));
        return zelvaro::cli::runDecode(decode, stdOut, std::cerr);
    }
    if (*buildAll)
        return zelvaro::cli::runBuildTables(zelvaro::pathFromUtf8(setFolder),
                                            tablesOut.empty() ? zelvaro::playerTableFolder()
                                                              : zelvaro::pathFromUtf8(tablesOut),
                                            replace, stdOut, std::cerr);
    const auto outFile = out.empty() ? std::nullopt : std::optional(zelvaro::pathFromUtf8(out));
    if (*build)
        return zelvaro::cli::runBuildTable(*zelvaro::findParameter(key), zelvaro::pathFromUtf8(folder), outFile, stdOut,
                                           std::cerr);
    if (*dump)
        return zelvaro::cli::runDumpTable(*zelvaro::findParameter(key), zelvaro::pathFromUtf8(table), outFile, stdOut,
                                          std::cerr);
    return kUsageError;
}

// The command's status, or 1 when its output could not be written. A reader
// that has gone (`| head -1`) ends the output quietly.
int finish(int status, std::ostream& out, const zelvaro::cli::StandardOutput& buffer)
{
    out.flush();
    if (!buffer.error() || buffer.readerGone())
        return status;
    std::cerr << "zelvaro-cli: write error: " << buffer.error().message() << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    zelvaro::useBinaryStandardStreams();
    zelvaro::cli::StandardOutput buffer;
    std::ostream out(&buffer);
    // Messages name files: through the same writer, so a console shows them right too.
    zelvaro::cli::StandardOutput errors(2);
    std::streambuf* const systemErrors = std::cerr.rdbuf(&errors);
    const int status = finish(run(argc, argv, out), out, buffer);
    std::cerr.flush();
    std::cerr.rdbuf(systemErrors);
    return status;
}
