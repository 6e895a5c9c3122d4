// zelvaro-cli: decodes game files and works on signature tables, for scripts and batches.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>

#include "cli/decode_command.h"
#include "cli/table_commands.h"
#include "decoder/file_io.h"
#include "decoder/program.h"
#include "decoder/tuning_parameter.h"

namespace {

constexpr int kUsageError = 2;

std::vector<std::string> parameterKeys()
{
    std::vector<std::string> keys;
    for (const auto& p : zelvaro::kTuningParameters)
        keys.emplace_back(p.key);
    return keys;
}

}  // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    zelvaro::useBinaryStandardStreams();
    CLI::App app("Reads the car tuning out of racing-game save files (.rp3).", "zelvaro-cli");
    app.set_version_flag("--version", std::string("zelvaro-cli ") + ZELVARO_VERSION);
    app.require_subcommand(1);

    zelvaro::cli::DecodeOptions decode;
    std::string tables;
    std::vector<std::string> paths;
    auto* decodeCommand = app.add_subcommand("decode", "Print the seven settings of each game file");
    decodeCommand->add_option("--tables", tables, "Folder of the .sig tables (default: the program's folder)");
    decodeCommand->add_flag("--json", decode.json, "One JSON object per file and line");
    decodeCommand->add_option("PATH", paths, "Game files, or folders standing for their .rp3 files")->required();

    std::string key, folder, table, out;
    auto* build = app.add_subcommand("build-table", "Build a signature table from sample game files 01.rp3 ...");
    build->add_option("PARAMETER", key, "Parameter of the table")->required()->check(CLI::IsMember(parameterKeys()));
    build->add_option("SAMPLE_DIR", folder, "Folder of the samples")->required();
    build->add_option("--out", out, "Table to write (default: SAMPLE_DIR/PARAMETER.sig)");
    auto* dump = app.add_subcommand("dump-table", "Print a signature table, one line per byte");
    dump->add_option("PARAMETER", key, "Parameter of the table")->required()->check(CLI::IsMember(parameterKeys()));
    dump->add_option("TABLE", table, "The .sig file")->required();
    dump->add_option("--out", out, "Text file to write (default: standard output)");

    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> args = zelvaro::programArguments(argc, argv);
        std::reverse(args.begin(), args.end());
        app.parse(args);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        std::cerr << "\n" << app.help();
        return kUsageError;
    }

    if (*decodeCommand) {
        decode.tableFolder = tables.empty() ? zelvaro::programFolder(argv[0]) : zelvaro::pathFromUtf8(tables);
        for (const auto& path : paths)
            decode.paths.push_back(zelvaro::pathFromUtf8(path));
        return zelvaro::cli::runDecode(decode, std::cout, std::cerr);
    }
    const auto outFile = out.empty() ? std::nullopt : std::optional(zelvaro::pathFromUtf8(out));
    if (*build)
        return zelvaro::cli::runBuildTable(*zelvaro::findParameter(key), zelvaro::pathFromUtf8(folder), outFile,
                                           std::cout, std::cerr);
    if (*dump)
        return zelvaro::cli::runDumpTable(*zelvaro::findParameter(key), zelvaro::pathFromUtf8(table), outFile,
                                          std::cout, std::cerr);
    return kUsageError;
}
