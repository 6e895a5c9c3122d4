#pragma once

#include <array>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "decoder/file_io.h"
#include "decoder/game_file.h"

namespace zelvaro::batch {

// The output formats of `decode`; a new one is a value here, a name below and a printer.
enum class OutputFormat { text, json, csv };

inline constexpr std::pair<std::string_view, OutputFormat> kOutputFormats[] = {
    {"text", OutputFormat::text},
    {"json", OutputFormat::json},
    {"csv", OutputFormat::csv},
};

class Printer {
public:
    virtual ~Printer() = default;
    // Once, before the first file.
    virtual void header(std::ostream&) {}
    // One file, named by its path as text (pathText), and its reading.
    virtual void fileRead(std::ostream& out, std::string_view file, const TuningReading& reading) = 0;
    // One file that could not be read, and why.
    virtual void fileFailed(std::ostream& out, std::string_view file, const FileError& error) = 0;
};

std::unique_ptr<Printer> makePrinter(OutputFormat format);

// Prints one file's read with `printer`: why it failed, or its codes decoded
// with `tables`. The command line and the window's CSV both print this way,
// so the same files give the same bytes. Returns the reading, none where the
// read failed, for what the caller has more to say of it.
std::optional<TuningReading> printRead(Printer& printer, std::ostream& out, std::string_view file,
                                       const CodeBlockRead& read, const std::array<TableLoad, kParameterCount>& tables);

}  // namespace zelvaro::batch
