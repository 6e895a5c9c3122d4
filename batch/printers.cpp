#include "batch/printers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iomanip>
#include <ostream>
#include <string_view>
#include <utility>

#include "batch/json_lines.h"
#include "batch/text_forms.h"

namespace zelvaro::batch {

namespace {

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
        const std::string text = spreadsheetText(raw);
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
        return makeJsonLinesPrinter();
    case OutputFormat::csv:
        return std::make_unique<CsvPrinter>();
    case OutputFormat::text:
        break;
    }
    return std::make_unique<TextPrinter>();
}

std::optional<TuningReading> printRead(Printer& printer, std::ostream& out, std::string_view file,
                                       const CodeBlockRead& read, const std::array<TableLoad, kParameterCount>& tables)
{
    if (read.error) {
        printer.fileFailed(out, file, *read.error);
        return std::nullopt;
    }
    TuningReading reading = decodeCodeBlock(read.block, tables);
    printer.fileRead(out, file, reading);
    return reading;
}

}  // namespace zelvaro::batch
