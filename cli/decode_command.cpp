#include "cli/decode_command.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <cstdint>
#include <ostream>
#include <string_view>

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
        GameFolderListing listing = listGameFolder(path);
        if (listing.error) {
            targets.push_back({path, listing.error});
            continue;
        }
        for (const auto& special : listing.passedOver)
            warnings.push_back(pathText(special) + ": " + make_error_code(FileErrc::not_regular_file).message() + ", passed over");
        if (listing.files.empty())
            warnings.push_back(pathText(path) + ": a folder with no .rp3 files");
        for (auto& f : listing.files)
            targets.push_back({std::move(f), std::nullopt});
    }
    return targets;
}

bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size())
            return false;
        std::uint32_t point = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next >> 6) != 0x2)
                return false;
            point = point << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and points beyond Unicode are not UTF-8.
        constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kLeast[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

std::string base64(std::string_view bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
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
        const std::string name = j["file"];
        if (isValidUtf8(name)) {
            out << jsonText(j) << '\n';
            return;
        }
        // "file" shows such a name with replacement characters; "file_bytes" keeps it exactly.
        Json exact = Json::object();
        for (auto& [key, value] : j.items()) {
            exact[key] = value;
            if (key == "file")
                exact["file_bytes"] = base64(name);
        }
        out << jsonText(exact) << '\n';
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
                err << "zelvaro-cli: table " << pathText(tables[i].path) << " is damaged: it holds "
                    << tables[i].table.entryCount() << " of " << kTuningParameters[i].entryCount << " entries\n";
                status = 1;
            }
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
        if (!out)
            break;  // the caller says why; nothing more can be printed
    }
    return status;
}

}  // namespace zelvaro::cli
