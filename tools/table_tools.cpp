/*
 * Builds, dumps and installs the table of one tuning parameter, a run of four-byte codes in entry
 * order. Building goes from readSamples() to a file, dumping from readFullTable() through
 * formatTableDump() to a text file, and installing puts bytes already in memory into a folder. All
 * three write through writeWhole(), which hands the bytes to replaceFile(). Errors travel as
 * values in the results, and a failed read ends the work before anything is written.
 */
#include "tools/table_tools.h"

#include "decoder/file_io.h"
#include "decoder/found_name.h"
#include "decoder/signature_table.h"
#include "tools/replace_file.h"
#include "tools/sample_names.h"

namespace zelvaro {

namespace {

// Tells a missing folder from a path that is something else, so that the user learns which it is
// before single files in it are reported missing.
std::optional<FileError> requireFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return std::nullopt;
    // Other failures, such as denied access, keep their own code; a missing path goes on to the
    // clearer text at the end.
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

FileError shortTable(const TuningParameter& parameter, const std::filesystem::path& file, std::size_t count)
{
    // Integer division drops a torn last entry: 403 bytes count as 100 whole entries.
    return {.path = file,
            .code = FileErrc::too_short,
            .what = "table holds " + std::to_string(count / 4) + " whole entries (" + std::to_string(count) +
                    " bytes); a full " + std::string(parameter.key) + " table holds " +
                    std::to_string(parameter.entryCount) + " (" + std::to_string(parameter.tableBytes()) + " bytes)"};
}

ToolOutcome writeWhole(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                       ReplaceOptions options = {})
{
    ReplaceOutcome replaced = replaceFile(file, bytes, systemReplaceCalls(), options);
    // Worked out before `replaced` is moved into the result. It includes bytes kept from an older
    // file, so it can exceed what the caller passed.
    const std::size_t size = bytes.size() + replaced.keptBytes;
    return {std::move(replaced), file, size};
}

}  // namespace

// Here sample k is entry k for any parameter, so an 11-entry table reads samples 1 to 11. This
// differs from the shared set of 101 saves, where one entry can cover ten samples.
TableRead readSamples(const TuningParameter& parameter, const std::filesystem::path& sampleFolder)
{
    TableRead result;
    if (auto error = requireFolder(sampleFolder)) {
        result.error = std::move(error);
        return result;
    }
    auto& table = result.bytes;
    // Sized once before the loop, because each `entry` span points into this buffer and a later
    // resize could leave it dangling.
    table.assign(parameter.tableBytes(), 0);
    for (int k = 1; k <= parameter.entryCount; ++k) {
        auto sample = joinInFolder(sampleFolder, sampleFileName(k));
        // Entry k starts at byte 4 * (k - 1), so sample 3 is read straight into bytes 8 to 11.
        const std::span<std::uint8_t> entry(table.data() + std::size_t{4} * static_cast<std::size_t>(k - 1), 4);
        ReadResult read = readAt(sample, parameter.codeOffset, entry);
        if (read.error == std::errc::no_such_file_or_directory) {
            if (auto other = sampleInAnotherCase(sampleFolder, k)) {
                sample = std::move(*other);
                read = readAt(sample, parameter.codeOffset, entry);
            }
        }
        if (read.error) {
            result.error =
                FileError{.path = sample, .code = read.error, .what = "cannot read sample: " + read.error.message()};
            return result;
        }
        // A file that ends early gives a short count rather than an error, so it needs a test of
        // its own; otherwise the zeros from assign() would pass for a code.
        if (read.count < entry.size()) {
            std::error_code ignored;
            const auto size = std::filesystem::file_size(sample, ignored);
            result.error = FileError{.path = sample,
                                     .code = FileErrc::too_short,
                                     .what = "sample is " + std::to_string(size) + " bytes, too short to hold its " +
                                             std::string(parameter.key) + " code at offset " +
                                             std::to_string(parameter.codeOffset)};
            return result;
        }
    }
    return result;
}

ToolOutcome buildTable(const TuningParameter& parameter, const std::filesystem::path& sampleFolder,
                       const std::filesystem::path& tableFile)
{
    TableRead table = readSamples(parameter, sampleFolder);
    if (table.error)
        return ToolOutcome::failed(std::move(*table.error));

    // An older, longer table's bytes beyond the entries stay, copied in bounded blocks.
    return writeWhole(tableFile, table.bytes, {.keepTail = true});
}

// Writes one line per byte as key(entry,byte)=value, both numbers 1-based. A table too short gives
// none, while bytes past the full size are left out.
std::optional<std::string> formatTableDump(const TuningParameter& parameter, std::span<const std::uint8_t> table)
{
    if (table.size() < parameter.tableBytes())
        return std::nullopt;
    std::string text;
    // Only an estimate of 16 characters per line, to save reallocations; the string still grows
    // when lines run longer.
    text.reserve(parameter.tableBytes() * 16);
    const std::string key(parameter.key);
    for (int k = 1; k <= parameter.entryCount; ++k)
        for (int i = 1; i <= 4; ++i) {
            // Back to a 0-based offset: entry 2, byte 3 is 4 + 2 = 6.
            const auto at = static_cast<std::size_t>(k - 1) * 4 + static_cast<std::size_t>(i - 1);
            text += key + '(' + std::to_string(k) + ',' + std::to_string(i) + ")=" + std::to_string(table[at]) + "\r\n";
        }
    return text;
}

TableRead readFullTable(const TuningParameter& parameter, const std::filesystem::path& tableFile)
{
    TableRead result;
    result.bytes.resize(parameter.tableBytes());
    // Asks for exactly one full table, so a longer file is accepted and its extra bytes stay
    // unread.
    const ReadResult read = readAt(tableFile, 0, result.bytes);
    if (read.error) {
        result.error = FileError{.path = tableFile,
                                 .code = read.error,
                                 .what = read.error == std::errc::no_such_file_or_directory
                                             ? "table does not exist"
                                             : "cannot read table: " + read.error.message()};
    } else if (read.count < result.bytes.size()) {
        result.error = shortTable(parameter, tableFile, read.count);
    }
    return result;
}

ToolOutcome dumpTable(const TuningParameter& parameter, const std::filesystem::path& tableFile,
                      const std::filesystem::path& textFile)
{
    const TableRead table = readFullTable(parameter, tableFile);
    if (table.error)
        return ToolOutcome::failed(*table.error);
    // Can be dereferenced because readFullTable() sizes its bytes to tableBytes(), the least
    // formatTableDump() accepts. The text is a named variable so that it outlives the span passed
    // on below.
    const std::string text = *formatTableDump(parameter, table.bytes);
    return writeWhole(textFile, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TableRead readTableToInstall(const TuningParameter& parameter, const std::filesystem::path& file)
{
    TableRead result;
    // One byte beyond the bound tells a file too large without reading it.
    result.bytes.resize(kMaxTableFileBytes + 1);
    const ReadResult read = readAt(file, 0, result.bytes);
    // Cut to what was read, so a table longer than the full size but within the bound keeps its
    // extra bytes.
    result.bytes.resize(read.count);
    if (read.error) {
        result.error = FileError{.path = file, .code = read.error};
    } else if (read.count > kMaxTableFileBytes) {
        // The size serves only the message; when it cannot be had, the text falls back to "more
        // than" the bound.
        std::error_code unknown;
        const auto size = std::filesystem::file_size(file, unknown);
        result.error =
            FileError{.path = file,
                      .code = std::make_error_code(std::errc::file_too_large),
                      .what = (unknown ? "more than " + std::to_string(kMaxTableFileBytes) : std::to_string(size)) +
                              " bytes, too large for a table (a full " + std::string(parameter.key) + " table is " +
                              std::to_string(parameter.tableBytes()) + " bytes)"};
    } else if (read.count < parameter.tableBytes()) {
        result.error = shortTable(parameter, file, read.count);
    }
    // A refused file leaves no bytes behind that could be installed by mistake.
    if (result.error)
        result.bytes.clear();
    return result;
}

// The length of `table` is not checked here, so the caller passes a table it has already checked.
// Unlike buildTable(), this does not ask for an older file's tail to be kept.
ToolOutcome installTable(const TuningParameter& parameter, std::span<const std::uint8_t> table,
                         const std::filesystem::path& folder)
{
    if (auto error = makeFolders(folder))
        return ToolOutcome::failed(std::move(*error));
    return writeWhole(findInFolder(folder, parameter.tableFile).path, table);
}

namespace {

const TuningParameter& aero()
{
    // Dereferenced directly, so the parameter list must contain the key "aero".
    return *findParameter("aero");
}

}  // namespace

// Samples and table share one folder; readSamples() is what reports it when that folder is
// missing.
ToolOutcome BuildAeroTable(const std::filesystem::path& toolFolder)
{
    return buildTable(aero(), toolFolder, findInFolder(toolFolder, aero().tableFile).path);
}

ToolOutcome DumpAeroTable(const std::filesystem::path& toolFolder)
{
    // Checked here because readFullTable() would otherwise blame a missing table when the folder
    // itself is not there.
    if (auto error = requireFolder(toolFolder))
        return ToolOutcome::failed(std::move(*error));
    return dumpTable(aero(), findInFolder(toolFolder, aero().tableFile).path,
                     findInFolder(toolFolder, std::string(aero().key) + ".txt").path);
}

}  // namespace zelvaro
