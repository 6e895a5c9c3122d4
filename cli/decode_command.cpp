#include "cli/decode_command.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <ostream>
#include <nlohmann/json.hpp>

#include "decoder/game_file.h"

namespace zelvaro::cli {

namespace {

using Json = nlohmann::ordered_json;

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
        std::vector<std::filesystem::path> found;
        for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
            // An entry that cannot be looked at (a dangling link) is listed, and its decode says why.
            std::error_code ignored;
            if (isGameFileName(it->path()) && !it->is_directory(ignored))
                found.push_back(it->path());
        }
        if (error) {
            targets.push_back({path, FileError{path, error}});
            continue;
        }
        if (found.empty())
            warnings.push_back(pathText(path) + ": a folder with no .rp3 files");
        // Plain string order: path::compare walks components and is far slower.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.native() < b.native(); });
        for (auto& f : found)
            targets.push_back({std::move(f), std::nullopt});
    }
    return targets;
}

std::string jsonText(const Json& j)
{
    // File names need not be valid UTF-8; replace what is not rather than fail.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void printText(std::ostream& out, const std::filesystem::path& file, const TuningReading* reading,
               const FileError* error)
{
    out << pathText(file) << '\n';
    if (error) {
        out << "  error: " << error->code.message() << '\n';
        return;
    }
    for (const auto& p : kTuningParameters) {
        const auto& row = reading->rows[static_cast<std::size_t>(p.order - 1)];
        out << "  " << std::left << std::setw(16) << p.caption << ' '
            << (row.value ? formatSetting(*row.value) : describeMissing(p, row)) << '\n';
    }
}

// One document reused for every file: only the values change from file to
// file, so the keys are not built again for each of a large batch.
class JsonPrinter {
public:
    void print(std::ostream& out, const std::filesystem::path& file, const TuningReading* reading,
               const FileError* error)
    {
        Json& j = error ? failure_ : success_;
        j["file"] = pathText(file);
        if (error) {
            j["error"] = error->code.message();
        } else {
            Json& settings = j["settings"];
            Json missing = Json::object();
            for (const auto& p : kTuningParameters) {
                const auto& row = reading->rows[static_cast<std::size_t>(p.order - 1)];
                Json& value = settings[keys_[static_cast<std::size_t>(p.order - 1)]];
                if (row.value) {
                    value = *row.value;
                } else {
                    value = nullptr;
                    missing[keys_[static_cast<std::size_t>(p.order - 1)]] = describeMissing(p, row);
                }
            }
            j["missing"] = std::move(missing);
        }
        out << jsonText(j) << '\n';
    }

private:
    std::array<std::string, kParameterCount> keys_ = [] {
        std::array<std::string, kParameterCount> keys;
        for (const auto& p : kTuningParameters)
            keys[static_cast<std::size_t>(p.order - 1)] = p.key;
        return keys;
    }();
    Json success_ = Json{{"file", ""}, {"settings", Json::object()}, {"missing", Json::object()}};
    Json failure_ = Json{{"file", ""}, {"error", ""}};
};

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
            err << "zelvaro-cli: table " << FileError{load.path, load.error}.message() << '\n';
            status = 1;
        }
    }

    JsonPrinter json;
    std::vector<std::string> warnings;
    const auto targets = expand(options.paths, warnings);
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
        if (error) {
            err << "zelvaro-cli: " << error->message() << '\n';
            status = 1;
        }
        const TuningReading* shown = error ? nullptr : &reading;
        if (options.json)
            json.print(out, target.path, shown, error ? &*error : nullptr);
        else
            printText(out, target.path, shown, error ? &*error : nullptr);
    }
    return status;
}

}  // namespace zelvaro::cli
