#include "cli/printers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <iomanip>
#include <ostream>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "cli/text_forms.h"

namespace zelvaro::cli {

namespace {

using Json = nlohmann::ordered_json;

std::string jsonText(const Json& j)
{
    // File names need not be valid UTF-8; replace what is not rather than fail.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Per file its path, then each row's caption and value or why it has none.
class TextPrinter final : public Printer {
public:
    // A terminal reads this: names as ls shows them, never raw control characters.
    void fileFailed(std::ostream& out, std::string_view file, const FileError& error) override
    {
        out << printable(file) << '\n' << "  error: " << printable(error.reason()) << '\n';
    }
    void fileRead(std::ostream& out, std::string_view file, const TuningReading& reading) override
    {
        out << printable(file) << '\n';
        for (const auto& p : kTuningParameters) {
            const auto& row = reading.rows[p.index()];
            out << "  " << std::left << std::setw(16) << p.caption << ' '
                << (row.value ? formatSetting(*row.value) : printable(describeMissing(p, row))) << '\n';
        }
    }
};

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

// RFC 4180, for spreadsheets: a header row of the keys, one row per file with
// its name (and, for a name that is not UTF-8, its bytes in base64), its seven
// values (empty where there is none), then the reasons. Every text is valid
// UTF-8, and one that a spreadsheet would take for a formula is quoted as text.
class CsvPrinter final : public Printer {
public:
    void header(std::ostream& out) override
    {
        out << "file,file_bytes";
        for (const auto& p : kTuningParameters)
            out << ',' << p.key;
        for (const auto& p : kTuningParameters)
            out << ',' << p.key << "_missing";
        out << ",error\r\n";
    }

    void fileRead(std::ostream& out, std::string_view file, const TuningReading& reading) override
    {
        name(out, file);
        for (const auto& p : kTuningParameters) {
            out << ',';
            if (reading.rows[p.index()].value)
                out << *reading.rows[p.index()].value;
        }
        for (const auto& p : kTuningParameters) {
            out << ',';
            field(out, describeMissing(p, reading.rows[p.index()]));
        }
        out << ",\r\n";
    }
    void fileFailed(std::ostream& out, std::string_view file, const FileError& error) override
    {
        name(out, file);
        out << std::string(2 * kParameterCount + 1, ',');
        field(out, error.reason());
        out << "\r\n";
    }

private:
    static void name(std::ostream& out, std::string_view file)
    {
        field(out, file);
        out << ',';
        if (!isValidUtf8(file))
            out << base64(file);
    }

    static void field(std::ostream& out, std::string_view raw)
    {
        std::string text = isValidUtf8(raw) ? std::string(raw) : validUtf8(raw);
        // A cell that begins so is a formula to a spreadsheet: "'" makes it text.
        if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
            text.insert(text.begin(), '\'');
        if (text.find_first_of(",\"\r\n") == std::string::npos) {
            out << text;
            return;
        }
        out << '"';
        for (char c : text)
            out << (c == '"' ? "\"\"" : std::string_view(&c, 1));
        out << '"';
    }
};

}  // namespace

std::unique_ptr<Printer> makePrinter(OutputFormat format)
{
    switch (format) {
    case OutputFormat::json:
        return std::make_unique<JsonPrinter>();
    case OutputFormat::csv:
        return std::make_unique<CsvPrinter>();
    case OutputFormat::text:
        break;
    }
    return std::make_unique<TextPrinter>();
}

}  // namespace zelvaro::cli
