#include "tools/table_tools.h"

#include "decoder/file_io.h"
#include "decoder/found_name.h"
#include "decoder/signature_table.h"
#include "tools/replace_file.h"
#include "tools/sample_names.h"

namespace zelvaro {

namespace {

std::optional<FileError> requireFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return std::nullopt;
    if (error && error != std::errc::no_such_file_or_directory)
        return FileError{.path = folder, .code = error};
    if (std::filesystem::exists(folder, error))
        return FileError{.path = folder,
                         .code = std::make_error_code(std::errc::not_a_directory),
                         .what = "not a folder"};
    return FileError{.path = folder,
                     .code = std::make_error_code(std::errc::no_such_file_or_directory),
                     .what = "folder does not exist"};
}

// The whole of `file`, or nothing when it does not exist.
std::optional<FileError> readOptional(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes)
{
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    if (error)
        return FileError{.path = file, .code = error};
    const auto size = std::filesystem::file_size(file, error);
    if (error)
        return FileError{.path = file, .code = error};
    bytes.resize(static_cast<std::size_t>(size));
    const ReadResult read = readAt(file, 0, bytes);
    if (read.error)
        return FileError{.path = file, .code = read.error};
    bytes.resize(read.count);
    return std::nullopt;
}

ToolOutcome writeWhole(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::size_t kept = 0)
{
    return {.error = replaceFile(file, bytes), .written = file, .bytes = bytes.size(), .keptBytes = kept};
}

}  // namespace

ToolOutcome buildTable(const TuningParameter& parameter, const std::filesystem::path& sampleFolder,
                       const std::filesystem::path& tableFile)
{
    if (auto error = requireFolder(sampleFolder))
        return {.error = std::move(error)};

    std::vector<std::uint8_t> table(parameter.tableBytes());
    for (int k = 1; k <= parameter.entryCount; ++k) {
        auto sample = joinInFolder(sampleFolder, sampleFileName(k));
        const std::span<std::uint8_t> entry(table.data() + 4 * (k - 1), 4);
        ReadResult read = readAt(sample, parameter.codeOffset, entry);
        if (read.error == std::errc::no_such_file_or_directory) {
            // "01.RP3", as samples copied from Windows are often named; asked for only when needed.
            if (FoundName found = findInFolder(sampleFolder, sampleFileName(k)); found.variant) {
                sample = std::move(found.path);
                read = readAt(sample, parameter.codeOffset, entry);
            }
        }
        if (read.error)
            return {.error = FileError{.path = sample,
                                       .code = read.error,
                                       .what = "cannot read sample: " + read.error.message()}};
        if (read.count < entry.size()) {
            std::error_code ignored;
            const auto size = std::filesystem::file_size(sample, ignored);
            return {.error = FileError{.path = sample,
                                       .code = FileErrc::too_short,
                                       .what = "sample is " + std::to_string(size) + " bytes, too short to hold its " +
                                               std::string(parameter.key) + " code at offset " +
                                               std::to_string(parameter.codeOffset)}};
        }
    }

    std::vector<std::uint8_t> old;
    if (auto error = readOptional(tableFile, old))
        return {.error = std::move(error)};
    const std::size_t kept = old.size() > table.size() ? old.size() - table.size() : 0;
    table.insert(table.end(), old.end() - static_cast<std::ptrdiff_t>(kept), old.end());
    return writeWhole(tableFile, table, kept);
}

std::optional<std::string> formatTableDump(const TuningParameter& parameter, std::span<const std::uint8_t> table)
{
    if (table.size() < parameter.tableBytes())
        return std::nullopt;
    std::string text;
    text.reserve(parameter.tableBytes() * 16);
    const std::string key(parameter.key);
    for (int k = 1; k <= parameter.entryCount; ++k)
        for (int i = 1; i <= 4; ++i) {
            const std::size_t at = static_cast<std::size_t>(4 * (k - 1) + (i - 1));
            text += key + '(' + std::to_string(k) + ',' + std::to_string(i) + ")=" + std::to_string(table[at]) + "\r\n";
        }
    return text;
}

TableBytes readFullTable(const TuningParameter& parameter, const std::filesystem::path& tableFile)
{
    TableBytes result;
    result.bytes.resize(parameter.tableBytes());
    const ReadResult read = readAt(tableFile, 0, result.bytes);
    if (read.error) {
        result.error = FileError{.path = tableFile,
                                 .code = read.error,
                                 .what = read.error == std::errc::no_such_file_or_directory
                                             ? "table does not exist"
                                             : "cannot read table: " + read.error.message()};
    } else if (read.count < result.bytes.size()) {
        result.error = FileError{.path = tableFile,
                                 .code = FileErrc::too_short,
                                 .what = "table holds " + std::to_string(read.count / 4) + " whole entries (" +
                                         std::to_string(read.count) + " bytes); a full " + std::string(parameter.key) +
                                         " table holds " + std::to_string(parameter.entryCount) + " (" +
                                         std::to_string(parameter.tableBytes()) + " bytes)"};
    }
    return result;
}

ToolOutcome dumpTable(const TuningParameter& parameter, const std::filesystem::path& tableFile,
                      const std::filesystem::path& textFile)
{
    const TableBytes table = readFullTable(parameter, tableFile);
    if (table.error)
        return {.error = table.error};
    const std::string text = *formatTableDump(parameter, table.bytes);
    return writeWhole(textFile, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

namespace {

const TuningParameter& aero()
{
    return *findParameter("aero");
}

}  // namespace

ToolOutcome BuildAeroTable(const std::filesystem::path& toolFolder)
{
    return buildTable(aero(), toolFolder, findInFolder(toolFolder, aero().tableFile).path);
}

ToolOutcome DumpAeroTable(const std::filesystem::path& toolFolder)
{
    if (auto error = requireFolder(toolFolder))
        return {.error = std::move(error)};
    return dumpTable(aero(), findInFolder(toolFolder, aero().tableFile).path,
                     findInFolder(toolFolder, std::string(aero().key) + ".txt").path);
}

}  // namespace zelvaro
