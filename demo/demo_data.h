#pragma once

// Deterministic synthetic data: signature tables, game files and table
// samples, made from a seed. The demo set, the tests, the benchmarks and the
// fuzz corpus all come from here; no data comes from elsewhere.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "decoder/signature_table.h"
#include "decoder/tuning_parameter.h"

namespace zelvaro::demo {

using Bytes = std::vector<std::uint8_t>;
using Settings = std::array<std::optional<SettingValue>, kParameterCount>;

// One setting per parameter, in row order (std::nullopt: a code no table
// holds). A list of another length does not compile, so a new parameter
// cannot be left out by accident, as a braced list would leave it.
template <typename... V>
requires(sizeof...(V) == kParameterCount) Settings rowSettings(V... values)
{
    return Settings{std::optional<SettingValue>(values)...};
}

// The same setting for every parameter.
Settings sameSettings(SettingValue value);

// Size of a generated game file; the code block lies well inside it.
inline constexpr std::size_t kGameFileSize = 24576;

// Seven full tables; every code is distinct from every other in the set.
struct TableSet {
    std::array<Bytes, kParameterCount> tables;

    const Bytes& of(const TuningParameter& p) const { return tables[p.index()]; }
    TuningCode code(const TuningParameter& p, int entry) const;
    // The code of `value` in p's table; value must be one the table lists.
    TuningCode codeOf(const TuningParameter& p, SettingValue value) const;
    bool holds(const TuningCode& code) const;
};

TableSet makeTables(std::uint32_t seed = 1);

// A code that no table of `tables` holds.
TuningCode makeForeignCode(const TableSet& tables, std::uint32_t seed);

// `size` random bytes with the code block set to `settings`; an empty setting
// gets a code no table holds. Bytes beyond `size` are cut, so a short file
// holds only the codes wholly inside it.
Bytes makeGameFile(const TableSet& tables, const Settings& settings, std::uint32_t seed,
                   std::size_t size = kGameFileSize);

// Entry number of `value` in p's table (1-based).
int entryOfValue(const TuningParameter& p, SettingValue value);

// Writes `bytes` to `path`, replacing it; throws std::runtime_error naming the file on failure.
void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The seven "<key>.sig" files in `folder` (created when missing).
void writeTables(const std::filesystem::path& folder, const TableSet& tables);

// p's samples "01.rp3" ... in `folder`: sample k holds entry k's code for p,
// and the middle setting for every other parameter.
void writeSamples(const std::filesystem::path& folder, const TableSet& tables, const TuningParameter& p);

// The settings the player saves sample k of a whole set with (see tools/sample_set.h).
Settings sampleSetSettings(int k);

// Sample k of a whole set as the game would save it.
Bytes makeSetSample(const TableSet& tables, int k);

// A whole set of 101 samples "01.rp3" ... "101.rp3" in `folder`; with
// `unmoved` (a parameter and a sample k > 1), that slider left as it was
// in sample k - 1, as a player who forgot it would save.
struct Unmoved {
    const TuningParameter* parameter = nullptr;
    int sample = 0;
};
void writeSampleSet(const std::filesystem::path& folder, const TableSet& tables, Unmoved unmoved = {});

struct DemoGame {
    std::string name;
    Settings settings;
};

// A handful of named game files with varied settings, for the demo folder.
std::vector<DemoGame> demoGames();

// Writes demoGames() and a non-game file into `folder`.
void writeDemoGames(const std::filesystem::path& folder, const TableSet& tables);

}  // namespace zelvaro::demo
