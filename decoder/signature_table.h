#pragma once

// Signature table file ("<key>.sig"), one per tuning parameter:
//
//   offset 4*(k-1), 4 bytes: TuningCode of entry k (k = 1 ... entry count)
//
// No header, trailer or count. Entry k stands for the parameter's setting
// valueOfEntry(k). A full table is entryCount * 4 bytes (404, or 44 for
// tires); bytes beyond that are never read, and an entry not wholly present
// in a short file matches nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "decoder/entry_index.h"
#include "decoder/file_io.h"
#include "decoder/table_folders.h"
#include "decoder/tuning_parameter.h"

namespace zelvaro {

// Four raw bytes standing for one setting, compared byte for byte. The
// lookup reads them as one word only to hash it (EntryIndex); no code is
// ever taken for a setting's value.
using TuningCode = std::array<std::uint8_t, 4>;

class SignatureTable {
public:
    SignatureTable() = default;

    // The entries wholly present in `bytes`, at most the parameter's entry count.
    static SignatureTable parse(const TuningParameter& parameter, std::span<const std::uint8_t> bytes);

    // The setting of the first entry equal to `code`, or none.
    std::optional<SettingValue> lookUp(const TuningCode& code) const;

    // Entries wholly present (at most the parameter's entry count).
    int entryCount() const { return count_; }
    const TuningCode& entry(int k) const { return entries_[static_cast<std::size_t>(k - 1)]; }
    const TuningParameter* parameter() const { return parameter_; }

private:
    const TuningParameter* parameter_ = nullptr;
    std::array<TuningCode, kMaxEntryCount> entries_{};
    EntryIndex<kMaxEntryCount> index_;
    int count_ = 0;
};

// Why a row has no value, or that it has one.
enum class SettingStatus {
    decoded,
    notInTable,       // no entry of the table holds the code
    notInShortTable,  // no entry holds it, and the table holds fewer entries than it should
    tableMissing,     // the table file does not exist
    tableUnreadable,  // the table exists but could not be read
    codeIncomplete,   // the game file ends before the row's code is wholly present
};

struct SettingOutcome {
    SettingStatus status = SettingStatus::codeIncomplete;
    std::optional<SettingValue> value;    // set exactly when decoded
    std::optional<FileError> tableError;  // the table that failed: missing, unreadable or short (too_short)
    int tableEntries = 0;                 // entries a short table holds
};

// One table as read from its folder, for judging many codes against it.
struct TableLoad {
    std::filesystem::path path;
    std::optional<FileError> error;           // set when the table could not be read
    SignatureTable table;                     // its wholly present entries; empty on error
    std::string warning{};                    // how it was found, where that is worth telling (case variants)
    std::vector<std::string> unsearchable{};  // folders passed over, the same for every table (TableLocation)
};

// Reads the parameter's table from the first of `folders` that holds it, in
// one read of at most tableBytes().
TableLoad loadSignatureTable(const TuningParameter& parameter, const TableFolders& folders);

// Whether the outcome tells of a table that is missing, unreadable or damaged
// (short), rather than of the game file.
bool isTableFault(const SettingOutcome& outcome);

// The outcome of `code` against an already loaded table; a missing code is codeIncomplete.
SettingOutcome judgeCode(const std::optional<TuningCode>& code, const TableLoad& load);

// Opens the parameter's table (from the first of `folders` that holds it) afresh, finds the first entry equal to
// `code`, closes the table. Nothing is cached and no file is created or changed.
SettingOutcome LookUpSetting(const TuningParameter& parameter, const TuningCode& code, const TableFolders& folders);

// Why a row has no value, for people: "not found in engine.sig",
// "not found in aero.sig, which holds 25 of 101 entries",
// "table engine.sig is missing from /srv/tables", or, where several folders
// were searched, "table engine.sig is missing: engine.sig is not in A or B;
// put the tables in A". Empty when decoded.
std::string describeMissing(const TuningParameter& parameter, const SettingOutcome& outcome);

}  // namespace zelvaro
