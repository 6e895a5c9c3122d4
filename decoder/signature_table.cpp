/*
 * Reads a parameter's table into memory and judges codes against it. Loading locates the file,
 * reads it once and parses what came; judging turns a code and that load into a status, and the
 * wording for people is made from the status alone with its error. One load can serve many codes,
 * while LookUpSetting loads afresh for a single one. A parsed table keeps a pointer to its
 * parameter, which must outlive it.
 */
#include "decoder/signature_table.h"

#include <algorithm>

#include "decoder/file_io.h"

namespace zelvaro {

SignatureTable SignatureTable::parse(const TuningParameter& parameter, std::span<const std::uint8_t> bytes)
{
    SignatureTable table;
    table.parameter_ = &parameter;
    // The division drops a trailing partial entry and the minimum drops surplus ones: 102 bytes
    // give 25 entries, 500 bytes give 101 for engine.
    const std::size_t whole = std::min(bytes.size() / 4, static_cast<std::size_t>(parameter.entryCount));
    for (std::size_t i = 0; i < whole; ++i)
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(4 * i), 4, table.entries_[i].begin());
    // Only the whole entries are indexed. The rest of the array stays zero and must not match a
    // code of four zero bytes, so lookUp searches the same first count_ entries.
    table.index_.build(std::span(table.entries_).first(whole));
    table.count_ = static_cast<int>(whole);
    return table;
}

std::optional<SettingValue> SignatureTable::lookUp(const TuningCode& code) const
{
    // The index answers with a 1-based entry number, as valueOfEntry expects, and 0 stands for no
    // match.
    if (const int k = index_.find(code, std::span(entries_).first(static_cast<std::size_t>(count_))))
        return parameter_->valueOfEntry(k);
    return std::nullopt;
}

TableLoad loadSignatureTable(const TuningParameter& parameter, const TableFolders& folders)
{
    TableLoad load;
    TableLocation location = locateTable(parameter, folders);
    load.path = std::move(location.path);
    load.warning = std::move(location.warning);
    load.unsearchable = std::move(location.unsearchable);
    std::string passedOver;
    for (const auto& what : location.passedOver)
        passedOver += (passedOver.empty() ? "" : "; ") + what;
    if (!location.found) {
        load.error = FileError{.path = load.path, .code = std::make_error_code(std::errc::no_such_file_or_directory)};
        // The longer reason is given only when several folders were searched; describeMissing
        // picks its wording by whether this text is empty.
        if (folders.folders.size() > 1)
            load.error->what = missingTableReason(parameter, folders) + (passedOver.empty() ? "" : "; " + passedOver);
        return load;
    }
    if (!passedOver.empty())
        load.warning = passedOver + ", passed over" + (load.warning.empty() ? "" : "; " + load.warning);
    std::array<std::uint8_t, static_cast<std::size_t>(kMaxEntryCount) * 4> bytes;
    // The buffer is sized for the largest table, so tableBytes() of any parameter fits, and a
    // longer file is read no further than that.
    const ReadResult read = readAt(load.path, 0, std::span(bytes).first(parameter.tableBytes()));
    if (read.error)
        load.error = FileError{.path = load.path, .code = read.error};
    // After a failed read the bytes that did arrive are dropped, yet parsing the empty span still
    // gives the table its parameter.
    load.table = SignatureTable::parse(parameter, read.error ? std::span<const std::uint8_t>()
                                                             : std::span<const std::uint8_t>(bytes).first(read.count));
    return load;
}

SettingOutcome judgeCode(const std::optional<TuningCode>& code, const TableLoad& load)
{
    SettingOutcome outcome;
    // The order of these tests decides the blame: a code cut off by the end of the game file is
    // reported as such even when the table is missing too.
    if (!code) {
        outcome.status = SettingStatus::codeIncomplete;
    } else if (load.error) {
        outcome.status = load.error->code == std::errc::no_such_file_or_directory ? SettingStatus::tableMissing
                                                                                  : SettingStatus::tableUnreadable;
        // Set for missing and unreadable alike, because describeMissing dereferences it for both
        // without checking.
        outcome.tableError = load.error;
    } else if ((outcome.value = load.table.lookUp(*code))) {
        outcome.status = SettingStatus::decoded;
    } else if (load.table.parameter() && load.table.entryCount() < load.table.parameter()->entryCount) {
        // A short table's entries still count; that it could not say is worth telling.
        outcome.status = SettingStatus::notInShortTable;
        outcome.tableEntries = load.table.entryCount();
        outcome.tableError = FileError{.path = load.path,
                                       .code = FileErrc::too_short,
                                       .what = "holds " + std::to_string(outcome.tableEntries) + " of " +
                                               std::to_string(load.table.parameter()->entryCount) + " entries"};
    } else {
        outcome.status = SettingStatus::notInTable;
    }
    return outcome;
}

bool isTableFault(const SettingOutcome& outcome)
{
    // judgeCode fills tableError for a missing, unreadable or short table and leaves it empty
    // otherwise, so its presence is the whole test.
    return outcome.tableError.has_value();
}

SettingOutcome LookUpSetting(const TuningParameter& parameter, const TuningCode& code, const TableFolders& folders)
{
    return judgeCode(code, loadSignatureTable(parameter, folders));
}

std::string describeMissing(const TuningParameter& parameter, const SettingOutcome& outcome)
{
    const std::string table(parameter.tableFile);
    switch (outcome.status) {
    case SettingStatus::decoded:
        return {};
    case SettingStatus::notInTable:
        return "not found in " + table;
    case SettingStatus::notInShortTable:
        return "not found in " + table + ", which holds " + std::to_string(outcome.tableEntries) + " of " +
               std::to_string(parameter.entryCount) + " entries";
    case SettingStatus::tableMissing:
        if (!outcome.tableError->what.empty())
            return "table " + table + " is missing: " + outcome.tableError->what;
        return "table " + table + " is missing from " + pathText(outcome.tableError->path.parent_path());
    case SettingStatus::tableUnreadable:
        return "table " + table + " in " + pathText(outcome.tableError->path.parent_path()) +
               " could not be read: " + outcome.tableError->reason();
    case SettingStatus::codeIncomplete:
        return "the game file ends before this code (offset " + std::to_string(parameter.codeOffset) + ")";
    }
    return {};
}

}  // namespace zelvaro
