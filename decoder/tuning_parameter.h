#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelvaro {

// A decoded setting. Every value a table can yield lies in -100 ... +100.
using SettingValue = std::int16_t;

// One of the tuning parameters a game file holds. The table below is
// the only place these facts live; everything else reads them from here.
struct TuningParameter {
    int order;                   // 1, 2, ...: code position in the block, decode order, window row
    std::string_view key;        // base name of the signature table
    std::string_view caption;    // caption of the window row
    std::uint32_t codeOffset;    // byte offset of the four-byte code in a game file
    std::string_view tableFile;  // key + ".sig", in the table folder
    int entryCount;              // entries the table holds and the lookup searches
    SettingValue firstValue;     // setting of entry 1
    SettingValue step;           // difference between neighbouring entries

    // Setting of entry k (1-based, 1 ... entryCount).
    constexpr SettingValue valueOfEntry(int k) const { return static_cast<SettingValue>(firstValue + step * (k - 1)); }
    // The entry of setting `value`, one of the parameter's steps.
    constexpr int entryOfValue(SettingValue value) const { return (value - firstValue) / step + 1; }
    // Place in arrays kept in row order (0-based).
    constexpr std::size_t index() const { return static_cast<std::size_t>(order - 1); }
    // Bytes of a full table; bytes beyond are never read.
    constexpr std::size_t tableBytes() const { return static_cast<std::size_t>(entryCount) * 4; }
};

inline constexpr auto kTuningParameters = std::to_array<TuningParameter>({
    {1, "engine", "Engine tuning:", 6700, "engine.sig", 101, -100, 2},
    {2, "brakes", "Brake balance:", 6704, "brakes.sig", 101, -100, 2},
    {3, "steering", "Steering speed:", 6708, "steering.sig", 101, -100, 2},
    {4, "gears", "Gear ratios:", 6712, "gears.sig", 101, -100, 2},
    {5, "suspen", "Suspension:", 6716, "suspen.sig", 101, -100, 2},
    {6, "aero", "Aerodynamics:", 6720, "aero.sig", 101, -100, 2},
    {7, "tires", "Tires:", 6724, "tires.sig", 11, -100, 20},
});

inline constexpr std::size_t kParameterCount = kTuningParameters.size();

// The largest entry count of any table: room enough for every table in memory.
inline constexpr int kMaxEntryCount = [] {
    int most = 0;
    for (const auto& p : kTuningParameters)
        most = p.entryCount > most ? p.entryCount : most;
    return most;
}();

// Rows are numbered from 1 in table order and their codes lie side by side;
// the table must say so.
static_assert([] {
    for (std::size_t i = 0; i < kTuningParameters.size(); ++i) {
        const auto& p = kTuningParameters[i];
        if (p.order != static_cast<int>(i) + 1)
            return false;
        if (p.codeOffset != kTuningParameters[0].codeOffset + 4u * static_cast<unsigned>(p.order - 1))
            return false;
        if (p.tableFile.substr(0, p.key.size()) != p.key || p.tableFile.substr(p.key.size()) != ".sig")
            return false;
        if (p.valueOfEntry(1) != -100 || p.valueOfEntry(p.entryCount) != 100)
            return false;
    }
    return true;
}());

// The parameter of `order` (1 ... kParameterCount).
const TuningParameter& parameterOfOrder(int order);

// The parameter whose key is `key`, or nullptr.
const TuningParameter* findParameter(std::string_view key);

// The parameter whose table file is `name` (a bare file name) in any ASCII
// case ("ENGINE.SIG"), or nullptr.
const TuningParameter* findParameterOfTable(const std::filesystem::path& name);

// The setting as the window shows it: "-38 %", "0 %", "100 %".
std::string formatSetting(SettingValue value);

}  // namespace zelvaro
