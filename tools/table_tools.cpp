#include "tools/table_tools.h"

#include "decoder/file_io.h"
#include "decoder/signature_table.h"
#include "tools/replace_file.h"
#include "tools/sample_names.h"

namespace zelvaro {

namespace {

ToolError errorOf(const FileError& e)
{
    return {e.path, e.code.message()};
}

std::optional<ToolError> requireFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return std::nullopt;
    if (error && error != std::errc::no_such_file_or_directory)
        return ToolError{folder, error.message()};
    return ToolError{folder, std::filesystem::exists(folder, error) ? "not a folder" : "folder does not exist"};
}

// The whole of `file`, or nothing when it does not exist.
std::optional<ToolError> readOptional(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes)
{
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    if (error)
        return ToolError{file, error.message()};
    const auto size = std::filesystem::file_size(file, error);
    if (error)
        return ToolError{file, error.message()};
    bytes.resize(static_cast<std::size_t>(size));
    const ReadResult read = readAt(file, 0, bytes);
    if (read.error)
        return ToolError{file, read.error.message()};
    bytes.resize(read.count);
    return std::nullopt;
}

ToolOutcome writeWhole(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::size_t kept = 0)
{
    ToolOutcome outcome;
    if (const auto error = replaceFile(file, bytes))
        outcome.error = errorOf(*error);
    outcome.written = file;
    outcome.bytes = bytes.size();
    outcome.keptBytes = kept;
    return outcome;
}

}  // namespace

ToolOutcome buildTable(const TuningParameter& parameter, const std::filesystem::path& sampleFolder,
                       const std::filesystem::path& tableFile)
{
    if (auto error = requireFolder(sampleFolder))
        return {std::move(error), {}, 0, 0};

    std::vector<std::uint8_t> table(parameter.tableBytes());
    for (int k = 1; k <= parameter.entryCount; ++k) {
        const auto sample = joinInFolder(sampleFolder, sampleFileName(k));
        const std::span<std::uint8_t> entry(table.data() + 4 * (k - 1), 4);
        const ReadResult read = readAt(sample, parameter.codeOffset, entry);
        if (read.error)
            return {ToolError{sample, "cannot read sample: " + read.error.message()}, {}, 0, 0};
        if (read.count < entry.size()) {
            std::error_code ignored;
            const auto size = std::filesystem::file_size(sample, ignored);
            return {ToolError{sample, "sample is " + std::to_string(size) + " bytes, too short to hold its " +
                                          std::string(parameter.key) + " code at offset " +
                                          std::to_string(parameter.codeOffset)},
                    {}, 0, 0};
        }
    }

    std::vector<std::uint8_t> old;
    if (auto error = readOptional(tableFile, old))
        return {std::move(error), {}, 0, 0};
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
            text += key + '(' + std::to_string(k) + ',' + std::to_string(i) + ")=" +
                    std::to_string(table[at]) + "\r\n";
        }
    return text;
}

TableBytes readFullTable(const TuningParameter& parameter, const std::filesystem::path& tableFile)
{
    TableBytes result;
    result.bytes.resize(parameter.tableBytes());
    const ReadResult read = readAt(tableFile, 0, result.bytes);
    if (read.error) {
        result.error = ToolError{tableFile, read.error == std::errc::no_such_file_or_directory
                                                ? "table does not exist"
                                                : "cannot read table: " + read.error.message()};
    } else if (read.count < result.bytes.size()) {
        result.error = ToolError{tableFile, "table holds " + std::to_string(read.count / 4) + " whole entries (" +
                                                std::to_string(read.count) + " bytes); a full " +
                                                std::string(parameter.key) + " table holds " +
                                                std::to_string(parameter.entryCount) + " (" +
                                                std::to_string(parameter.tableBytes()) + " bytes)"};
    }
    return result;
}

ToolOutcome dumpTable(const TuningParameter& parameter, const std::filesystem::path& tableFile,
                      const std::filesystem::path& textFile)
{
    const TableBytes table = readFullTable(parameter, tableFile);
    if (table.error)
        return {table.error, {}, 0, 0};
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
    return buildTable(aero(), toolFolder, joinInFolder(toolFolder, aero().tableFile));
}

ToolOutcome DumpAeroTable(const std::filesystem::path& toolFolder)
{
    if (auto error = requireFolder(toolFolder))
        return {std::move(error), {}, 0, 0};
    return dumpTable(aero(), joinInFolder(toolFolder, aero().tableFile), joinInFolder(toolFolder, std::string(aero().key) + ".txt"));
}

}  // namespace zelvaro
