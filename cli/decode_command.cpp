#include "cli/decode_command.h"

#include <array>
#include <ostream>

#include "cli/printers.h"
#include "decoder/game_file.h"

namespace zelvaro::cli {

namespace {

struct Target {
    std::filesystem::path path;
    std::optional<FileError> error;  // the folder it came from could not be listed
};

// A folder stands for its ".rp3" files in name order; anything else for itself.
std::vector<Target> expand(const std::vector<std::filesystem::path>& paths, std::vector<std::string>& warnings)
{
    std::vector<Target> targets;
    for (const auto& path : paths) {
        std::error_code error;
        if (!std::filesystem::is_directory(path, error)) {
            targets.push_back({path, std::nullopt});
            continue;
        }
        GameFolderListing listing = listGameFolder(path);
        if (listing.error) {
            targets.push_back({path, listing.error});
            continue;
        }
        for (const auto& special : listing.passedOver)
            warnings.push_back(pathText(special) + ": " + make_error_code(FileErrc::not_regular_file).message() +
                               ", passed over");
        if (listing.files.empty())
            warnings.push_back(pathText(path) + ": a folder with no .rp3 files");
        for (auto& f : listing.files)
            targets.push_back({std::move(f), std::nullopt});
    }
    return targets;
}

}  // namespace

int runDecode(const DecodeOptions& options, std::ostream& out, std::ostream& err)
{
    int status = 0;
    // Each table is read once per run; the first-match rule is the decoder's own.
    std::array<TableLoad, kParameterCount> tables;
    for (const auto& p : kTuningParameters) {
        auto& load = tables[static_cast<std::size_t>(p.order - 1)];
        load = loadSignatureTable(p, options.tableFolder);
        if (load.error) {
            err << "zelvaro-cli: table " << load.error->message() << '\n';
            status = 1;
        }
    }

    const auto printer = makePrinter(options.format);
    printer->header(out);
    std::vector<std::string> warnings;
    const auto targets = expand(options.paths, warnings);
    std::array<bool, kParameterCount> reportedShort{};
    for (const auto& w : warnings)
        err << "zelvaro-cli: " << w << '\n';
    for (const auto& target : targets) {
        std::optional<FileError> error = target.error;
        TuningReading reading;
        if (!error) {
            const CodeBlockRead read = ReadCodeBlock(target.path);
            error = read.error;
            if (!error)
                reading = decodeCodeBlock(read.block, tables);
        }
        for (std::size_t i = 0; !error && i < reading.rows.size(); ++i) {
            // A code a damaged table cannot say is worth a word, once a table.
            if (reading.rows[i].status == SettingStatus::notInShortTable && !reportedShort[i]) {
                reportedShort[i] = true;
                err << "zelvaro-cli: table " << pathText(tables[i].path) << " is damaged: it "
                    << reading.rows[i].tableError->what << '\n';
                status = 1;
            }
        }
        if (error) {
            err << "zelvaro-cli: " << error->message() << '\n';
            status = 1;
        }
        const TuningReading* shown = error ? nullptr : &reading;
        printer->file(out, target.path, shown, error ? &*error : nullptr);
        if (!out)
            break;  // the caller says why; nothing more can be printed
    }
    return status;
}

}  // namespace zelvaro::cli
