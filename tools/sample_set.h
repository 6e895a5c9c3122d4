#pragma once

// All seven tables from one set of saves. Each setting's code depends on that
// setting alone, so 101 saves with every slider moved together teach every
// table: sample k ("01.rp3" ... "101.rp3") holds engine, brakes, steering,
// gears, suspension and aerodynamics at the value of entry k (-100 + 2 (k - 1)),
// and tires at the value of entry floor((k - 1) / 10) + 1 of its own table
// (tires moves one step of 20 every ten saves).
//
// What to set for each sample and every check of a set live here, shared by
// the command line (build-tables) and the window's guided capture.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "decoder/file_io.h"
#include "decoder/game_file.h"
#include "decoder/tuning_parameter.h"
#include "tools/table_tools.h"

namespace zelvaro {

inline constexpr int kSampleSetSize = 101;

// The value `parameter` is saved with in sample k (1 ... kSampleSetSize).
SettingValue sampleSetValue(const TuningParameter& parameter, int k);

// The sample of the set whose code is entry `entry` of the parameter's table.
int sampleOfEntry(const TuningParameter& parameter, int entry);

// What the player sets in the game before saving sample k: "Set Engine tuning,
// Brake balance, Steering speed, Gear ratios, Suspension and Aerodynamics to
// -96 %, and Tires to -100 %, then save in the game".
std::string sampleInstruction(int k);

// The setting's caption without its colon: "Brake balance".
std::string settingName(const TuningParameter& parameter);

// The seven codes of one sample, in row order.
using SampleCodes = std::array<TuningCode, kParameterCount>;

// Sample k's codes read from `file`, or what is wrong with it (missing, not a
// regular file, too short for the code block), naming it.
struct SampleRead {
    std::optional<FileError> error;
    SampleCodes codes{};
};
SampleRead readSample(const std::filesystem::path& file);

// What is wrong with sample k given sample k - 1 (none for k = 1): a save
// with every setting as in sample k - 1, a setting left where it was (which
// also happens when sample k - 1 was saved a step too far: both are said,
// with what to do for each), or tires moved where it should stay.
std::optional<std::string> checkNextSample(const SampleCodes& previous, const SampleCodes& codes, int k);

// The samples read back: entry k is sample k (1 ... kSampleSetSize; 0 unused).
using SampleCodeSet = std::vector<SampleCodes>;

// A slip of one step (a slider set to the next value, then set back for the
// next sample) leaves every code distinct, so no check of the codes sees it;
// only saves whose settings the player makes anew can. Before tables are
// made, the player saves once more with the settings of each of these
// samples: one from each fifth of the range, and, beside every sample that
// needed care (refused, taken again, taken after Back), it and the one
// before, where a slip that the refusal came from lies. Shuffled by `seed`,
// so that the sliders jump about rather than step.
std::vector<int> checkSamples(const std::set<int>& careful, std::uint32_t seed);

// What a check save made with sample k's settings says of the set: nothing
// when it holds sample k's codes; otherwise, per setting that differs, why,
// and the samples it points at (k's, and the sample whose code it holds),
// to be taken again.
struct CheckDisagreement {
    std::set<int> retake;
    std::string reason;
};
std::optional<CheckDisagreement> checkSave(const SampleCodeSet& samples, int k, const SampleCodes& check);

// Every sample in `folder` read, or the first that cannot be (named).
struct SampleCodeSetRead {
    std::optional<FileError> error;
    SampleCodeSet samples;
    std::vector<std::filesystem::path> paths;  // as samples, the names found
};
SampleCodeSetRead readSampleCodes(const std::filesystem::path& folder);

// The codes of a game file's bytes (the whole file): none when it ends inside
// the code block, or when that block is all zeros, as a save is while the
// game makes the file at full size and fills it later.
std::optional<SampleCodes> sampleCodesOf(std::span<const std::uint8_t> file);

// The seven tables of a whole set in `folder`, after every check: each
// sample present and whole, no two entries of a table alike, tires changing
// exactly at its steps, and each sample decoded with the new tables giving
// the values it was saved with. Otherwise the first fault, named.
struct SampleSetTables {
    std::optional<FileError> error;
    std::array<std::vector<std::uint8_t>, kParameterCount> tables;
};
SampleSetTables readSampleSet(const std::filesystem::path& folder);

// The tables of readSampleSet() installed in `folder` (made when missing),
// each whole; with `replace` false, a table already there is an error and
// nothing is written. Every table is checked, and every destination found
// writable, before the first is written; where one still fails, `error`
// says which tables are new and which are as they were.
struct SampleSetOutcome {
    std::optional<FileError> error;
    std::vector<ToolOutcome> written;             // one per table written, in row order
    std::vector<std::filesystem::path> existing;  // tables that were there (refused without `replace`)
};
SampleSetOutcome buildTables(const std::filesystem::path& sampleFolder, const std::filesystem::path& tableFolder,
                             bool replace);

// The tables already in `folder` that buildTables() would replace.
std::vector<std::filesystem::path> existingTables(const std::filesystem::path& folder);

}  // namespace zelvaro
