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

namespace zelvaro::cli {

namespace {

using Json = nlohmann::ordered_json;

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

// Per file its path, then each row's caption and value or why it has none.
class TextPrinter final : public Printer {
public:
    void file(std::ostream& out, std::string_view file, const TuningReading* reading, const FileError* error) override
    {
        out << file << '\n';
        if (error) {
            out << "  error: " << error->reason() << '\n';
            return;
        }
        for (const auto& p : kTuningParameters) {
            const auto& row = reading->rows[p.index()];
            out << "  " << std::left << std::setw(16) << p.caption << ' '
                << (row.value ? formatSetting(*row.value) : describeMissing(p, row)) << '\n';
        }
    }
};

// Writes each line directly; a text that is not plain printable ASCII goes
// through the JSON library, which escapes it and replaces what is not UTF-8.
class JsonPrinter final : public Printer {
public:
    void file(std::ostream& out, std::string_view file, const TuningReading* reading, const FileError* error) override
    {
        line_.clear();
        line_ += "{\"file\":";
        // Plain text is valid UTF-8: only other names need the second look.
        if (!string(file) && !isValidUtf8(file)) {
            // "file" shows such a name with replacement characters; "file_bytes" keeps it exactly.
            line_ += ",\"file_bytes\":";
            string(base64(file));
        }
        if (error) {
            line_ += ",\"error\":";
            string(error->reason());
        } else {
            line_ += ",\"settings\":{";
            for (const auto& p : kTuningParameters) {
                const auto& row = reading->rows[p.index()];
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
                const auto& row = reading->rows[p.index()];
                if (row.value)
                    continue;
                member(p, std::exchange(first, false));
                string(describeMissing(p, row));
            }
            line_ += '}';
        }
        line_ += "}\n";
        out.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    }

private:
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
// its seven values (empty where there is none), then the reasons.
class CsvPrinter final : public Printer {
public:
    void header(std::ostream& out) override
    {
        out << "file";
        for (const auto& p : kTuningParameters)
            out << ',' << p.key;
        for (const auto& p : kTuningParameters)
            out << ',' << p.key << "_missing";
        out << ",error\r\n";
    }

    void file(std::ostream& out, std::string_view file, const TuningReading* reading, const FileError* error) override
    {
        field(out, file);
        for (const auto& p : kTuningParameters) {
            out << ',';
            if (reading && reading->rows[p.index()].value)
                out << *reading->rows[p.index()].value;
        }
        for (const auto& p : kTuningParameters) {
            out << ',';
            if (reading)
                field(out, describeMissing(p, reading->rows[p.index()]));
        }
        out << ',';
        if (error)
            field(out, error->reason());
        out << "\r\n";
    }

private:
    static void field(std::ostream& out, std::string_view text)
    {
        if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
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
