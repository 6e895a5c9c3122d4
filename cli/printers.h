#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string_view>
#include <utility>

#include "decoder/file_io.h"
#include "decoder/game_file.h"

namespace zelvaro::cli {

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
    // One file, named by its path as text (pathText): its reading, or
    // (reading null) why it could not be read.
    virtual void file(std::ostream& out, std::string_view file, const TuningReading* reading,
                      const FileError* error) = 0;
};

std::unique_ptr<Printer> makePrinter(OutputFormat format);

}  // namespace zelvaro::cli
