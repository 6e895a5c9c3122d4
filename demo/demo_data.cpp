/*
 * Makes signature tables and game files for demonstration from seeds, and writes them to folders.
 * Tables come first, since each game file takes its codes from them; a setting left empty gets a
 * code that no table holds. The same seeds and settings give the same bytes, so changing a seed or
 * the order of draws changes the data. Folders are created as needed, and files already there are
 * overwritten.
 */
#include "demo/demo_data.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <unordered_set>

#include "decoder/file_io.h"
#include "tools/sample_names.h"
#include "tools/sample_set.h"

namespace zelvaro::demo {

namespace {

// mt19937's output is fixed by the standard, so the data is the same everywhere.
TuningCode codeFrom(std::uint32_t bits)
{
    // Shifts put the lowest byte first whatever the machine's byte order: 0x04030201 becomes 01 02
    // 03 04.
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

void putCode(Bytes& bytes, std::size_t at, const TuningCode& code)
{
    // Bytes past the end are dropped, so a short game file can end inside a code: at size 6702
    // only two bytes of the engine code are placed.
    for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        bytes[at + i] = code[i];
}

}  // namespace

TuningCode TableSet::code(const TuningParameter& p, int entry) const
{
    TuningCode c;
    // Entries count from 1, so entry 3 starts at byte 8. The entry is not checked here; codeOf
    // gets it from entryOfValue, which does.
    std::copy_n(of(p).begin() + 4 * (entry - 1), 4, c.begin());
    return c;
}

TuningCode TableSet::codeOf(const TuningParameter& p, SettingValue value) const
{
    return code(p, entryOfValue(p, value));
}

bool TableSet::holds(const TuningCode& code) const
{
    for (const auto& p : kTuningParameters)
        if (SignatureTable::parse(p, of(p)).lookUp(code))
            return true;
    return false;
}

TableSet makeTables(std::uint32_t seed)
{
    std::mt19937 random(seed);
    // Shared by all the tables, so a code stands for one entry of one table only; a number drawn
    // before is drawn again.
    std::unordered_set<std::uint32_t> used;
    TableSet set;
    for (const auto& p : kTuningParameters) {
        Bytes& table = set.tables[p.index()];
        table.resize(p.tableBytes());
        for (int k = 1; k <= p.entryCount; ++k) {
            std::uint32_t bits;
            do
                bits = random();
            while (!used.insert(bits).second);
            putCode(table, static_cast<std::size_t>(4 * (k - 1)), codeFrom(bits));
        }
    }
    return set;
}

TuningCode makeForeignCode(const TableSet& tables, std::uint32_t seed)
{
    // The seed is altered so that a seed also given to makeTables does not replay the very numbers
    // its codes were made from.
    std::mt19937 random(seed ^ 0x5eedf00du);
    TuningCode code;
    // A code found in any table is refused, not only one from the row's own table, so the result
    // is foreign to every row.
    do
        code = codeFrom(random());
    while (tables.holds(code));
    return code;
}

int entryOfValue(const TuningParameter& p, SettingValue value)
{
    // The division rounds, so the entry is turned back into a setting to check it: for engine, -99
    // gives entry 1, which stands for -100, and is refused.
    const int k = p.entryOfValue(value);
    if (k < 1 || k > p.entryCount || p.valueOfEntry(k) != value)
        throw std::invalid_argument("no entry of " + std::string(p.tableFile) + " stands for " + std::to_string(value));
    return k;
}

Bytes makeGameFile(const TableSet& tables, const Settings& settings, std::uint32_t seed, std::size_t size)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    // The whole file is filled before the codes are laid over it; the other way round the filler
    // would erase them.
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random() >> 24);
    for (const auto& p : kTuningParameters) {
        const auto& setting = settings[p.index()];
        // Adding the row's order gives each empty row a seed of its own, so several empty rows do
        // not simply repeat one code.
        putCode(bytes, p.codeOffset,
                setting ? tables.codeOf(p, *setting)
                        : makeForeignCode(tables, seed + static_cast<std::uint32_t>(p.order)));
    }
    return bytes;
}

void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the test after it also catches a write that fails
    // only then, as well as a failed open.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + pathText(path));
}

void writeTables(const std::filesystem::path& folder, const TableSet& tables)
{
    std::filesystem::create_directories(folder);
    for (const auto& p : kTuningParameters)
        writeFile(folder / p.tableFile, tables.of(p));
}

void writeSamples(const std::filesystem::path& folder, const TableSet& tables, const TuningParameter& p)
{
    std::filesystem::create_directories(folder);
    for (int k = 1; k <= p.entryCount; ++k) {
        Settings settings;
        // The other rows rest at 0, which every table can express: entry 51 of the long ones,
        // entry 6 of tires. Only the row under study changes from sample to sample.
        for (const auto& other : kTuningParameters)
            settings[other.index()] = SettingValue{0};
        settings[p.index()] = p.valueOfEntry(k);
        writeFile(folder / sampleFileName(k), makeGameFile(tables, settings, 1000u + static_cast<std::uint32_t>(k)));
    }
}

Settings sampleSetSettings(int k)
{
    Settings settings;
    for (const auto& p : kTuningParameters)
        settings[p.index()] = sampleSetValue(p, k);
    return settings;
}

Bytes makeSetSample(const TableSet& tables, int k)
{
    // The seed must match the one in writeSampleSet, so that this gives the same bytes as the file
    // written there for sample k, unless that sample was left unmoved.
    return makeGameFile(tables, sampleSetSettings(k), 2000u + static_cast<std::uint32_t>(k));
}

void writeSampleSet(const std::filesystem::path& folder, const TableSet& tables, Unmoved unmoved)
{
    std::filesystem::create_directories(folder);
    for (int k = 1; k <= kSampleSetSize; ++k) {
        Settings settings = sampleSetSettings(k);
        // The chosen sample repeats the value of the one before it in this single row, while its
        // other rows move on as usual.
        if (unmoved.parameter && k == unmoved.sample)
            settings[unmoved.parameter->index()] = sampleSetValue(*unmoved.parameter, k - 1);
        writeFile(folder / sampleFileName(k), makeGameFile(tables, settings, 2000u + static_cast<std::uint32_t>(k)));
    }
}

Settings sameSettings(SettingValue value)
{
    Settings settings;
    settings.fill(value);
    return settings;
}

std::vector<DemoGame> demoGames()
{
    constexpr auto none = std::nullopt;
    // Values stand in row order and must be steps of their tables, even numbers for the first six
    // and multiples of 20 for tires; makeGameFile throws on others.
    return {
        {"Baseline.rp3", sameSettings(0)},
        {"Monza qualifying.rp3", rowSettings(-38, 12, 6, 2, -100, 100, -60)},
        {"Rally stage 3.rp3", rowSettings(40, -24, 70, -56, 88, -12, 20)},
        {"Street race.rp3", sameSettings(100)},
        {"Soft setup.rp3", sameSettings(-100)},
        {"WET RACE.RP3", rowSettings(-10, 30, -44, 8, 64, 36, -80)},
        {"Damaged save.rp3", rowSettings(22, none, -6, none, 14, 50, none)},
    };
}

void writeDemoGames(const std::filesystem::path& folder, const TableSet& tables)
{
    std::filesystem::create_directories(folder);
    std::uint32_t seed = 5000;
    // Seeds follow the position in the list, so a game inserted in the middle changes the filler
    // bytes of those after it.
    for (const auto& game : demoGames())
        writeFile(folder / game.name, makeGameFile(tables, game.settings, seed++));
    const std::string notes = "Only .rp3 files are game files; this one is not listed.\n";
    writeFile(folder / "notes.txt", std::span(reinterpret_cast<const std::uint8_t*>(notes.data()), notes.size()));
}

}  // namespace zelvaro::demo
