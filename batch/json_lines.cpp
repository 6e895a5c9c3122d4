#include "batch/json_lines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ostream>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "batch/text_forms.h"

namespace zelvaro::batch {

namespace {

using Json = nlohmann::ordered_json;

std::string jsonText(const Json& j)
{
    // File names need not be valid UTF-8; replace what is not rather than fail.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes each line directly; a text that is not plain printable ASCII goes
// through the JSON library, which escapes it and replaces what is not UTF-8.
class JsonPrinter final : public Printer {
public:
    void fileFailed(std::ostream& out, std::string_view file, const FileError& error) override
    {
        begin(file);
        line_ += ",\"error\":";
        string(error.reason());
        end(out);
    }
    void fileRead(std::ostream& out, std::string_view file, const TuningReading& reading) override
    {
        begin(file);
        {
            line_ += ",\"settings\":{";
            for (const auto& p : kTuningParameters) {
                const auto& row = reading.rows[p.index()];
                member(p);
                if (row.value) {
                    std::array<char, 8> digits;
                    const auto end = std::to_chars(digits.begin(), digits.end(), *row.value).ptr;
                    line_.append(digits.begin(), end);
                } else {
                    line_ += "null";
                }
            }
            line_ += "},\"missing\":{";
            bool first = true;
            for (const auto& p : kTuningParameters) {
                const auto& row = reading.rows[p.index()];
                if (row.value)
                    continue;
                member(p, std::exchange(first, false));
                string(describeMissing(p, row));
            }
            line_ += '}';
        }
        end(out);
    }

private:
    void begin(std::string_view file)
    {
        line_.clear();
        line_ += "{\"file\":";
        // Plain text is valid UTF-8: only other names need the second look.
        if (!string(file) && !isValidUtf8(file)) {
            // "file" shows such a name with replacement characters; "file_bytes" keeps it exactly.
            line_ += ",\"file_bytes\":";
            string(base64(file));
        }
    }
    void end(std::ostream& out)
    {
        line_ += "}\n";
        out.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    }

    // Appends `"key":`, after a comma unless it is the object's first member.
    void member(const TuningParameter& p, bool first)
    {
        // Made once: with many files, every append counts.
        static const std::array<std::string, kParameterCount> names = [] {
            std::array<std::string, kParameterCount> made;
            for (const auto& q : kTuningParameters)
                made[q.index()] = ",\"" + std::string(q.key) + "\":";
            return made;
        }();
        const std::string& name = names[p.index()];
        const std::size_t skip = first ? 1 : 0;
        line_.append(name.data() + skip, name.size() - skip);
    }
    void member(const TuningParameter& p) { member(p, p.order == 1); }

    // Appends `text` as a JSON string; whether it was plain printable ASCII, written as it stands.
    bool string(std::string_view text)
    {
        const bool plain = std::all_of(text.begin(), text.end(),
                                       [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
        if (plain) {
            line_ += '"';
            line_ += text;
            line_ += '"';
        } else {
            line_ += jsonText(Json(std::string(text)));
        }
        return plain;
    }

    std::string line_;
};

}  // namespace

std::unique_ptr<Printer> makeJsonLinesPrinter()
{
    return std::make_unique<JsonPrinter>();
}

}  // namespace zelvaro::batch
