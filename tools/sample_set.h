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
#include <filesystem>
#include <optional>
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

// What is wrong with sample k given sample k - 1 (none for k = 1): a setting
// left where it was ("Suspension is the same as in sample 37: set it to -26 %
// and save again"), or tires moved where it should stay.
std::optional<std::string> checkNextSample(const SampleCodes& previous, const SampleCodes& codes, int k);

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
// nothing is written. Every table is checked before the first is written.
struct SampleSetOutcome {
    std::optional<FileError> error;
    std::vector<ToolOutcome> written;             // one per table, in row order
    std::vector<std::filesystem::path> existing;  // tables that were there (refused without `replace`)
};
SampleSetOutcome buildTables(const std::filesystem::path& sampleFolder, const std::filesystem::path& tableFolder,
                             bool replace);

// The tables already in `folder` that buildTables() would replace.
std::vector<std::filesystem::path> existingTables(const std::filesystem::path& folder);

}  // namespace zelvaro
