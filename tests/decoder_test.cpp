/*
 * Exercises the way from four-byte codes in a game file, through signature tables, to settings in
 * percent. The early tests work in memory on the parameter table, on parsed tables and on the code
 * block; the later ones write tables and game files to temporary folders and decode them there.
 * Between the two stand the tests of path joining, name order, folder listing and the packed name
 * list. Expected values come from hand-written tables, from a plain scan or from a standard
 * container put through the same steps. The disk tests also require that one bad table spoils just
 * its own row, and that reading leaves files as they were.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <map>

#include <algorithm>

#include "decoder/file_io.h"
#include "decoder/game_file.h"
#include "decoder/game_folder.h"
#include "decoder/signature_table.h"
#include "decoder/tuning_parameter.h"
#include "demo/demo_data.h"
#include "support/temp_dir.h"

namespace zelvaro {
namespace {

using demo::Bytes;
using testing::TempDir;

// Dereferences the lookup unchecked: findParameter gives nullptr for an unknown key, so pass a key
// from the table.
const TuningParameter& param(std::string_view key)
{
    return *findParameter(key);
}

// Copies without a bounds check, so at least four bytes must follow `at`. Entry k of a table
// starts at 4 * (k - 1).
TuningCode codeAt(const Bytes& bytes, std::size_t at)
{
    TuningCode c;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 4, c.begin());
    return c;
}

// ---- the parameter table ------------------------------------------------

struct EntryCase {
    const char* key;
    int entry;
    SettingValue value;
};

TEST(TuningParameterTest, EntryValues)
{
    // Entries count from 1. With 101 entries the step is 2, so entry 52 is -100 + 2 * 51 = 2; the
    // 11 tires entries step by 20, so entry 3 is -100 + 20 * 2 = -60.
    const EntryCase cases[] = {
        {"engine", 1, -100}, {"engine", 101, 100}, {"aero", 51, 0}, {"gears", 50, -2},  {"gears", 52, 2},
        {"tires", 1, -100},  {"tires", 3, -60},    {"tires", 6, 0}, {"tires", 11, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(param(c.key).valueOfEntry(c.entry), c.value) << c.key << " entry " << c.entry;
}

// The parameters as the file format and the window give them, written out by hand.
TEST(TuningParameterTest, KnownParameters)
{
    struct Known {
        int order;
        const char* key;
        const char* caption;
        std::uint32_t codeOffset;
        const char* tableFile;
        std::size_t tableBytes;
        SettingValue secondValue;
    };
    // Table sizes follow from four bytes an entry: 101 * 4 = 404, and 11 * 4 = 44 for the tires.
    // Entry 2 shows the step, -98 or -80.
    const Known known[] = {
        {1, "engine", "Engine tuning:", 6700, "engine.sig", 404, -98},
        {2, "brakes", "Brake balance:", 6704, "brakes.sig", 404, -98},
        {3, "steering", "Steering speed:", 6708, "steering.sig", 404, -98},
        {4, "gears", "Gear ratios:", 6712, "gears.sig", 404, -98},
        {5, "suspen", "Suspension:", 6716, "suspen.sig", 404, -98},
        {6, "aero", "Aerodynamics:", 6720, "aero.sig", 404, -98},
        {7, "tires", "Tires:", 6724, "tires.sig", 44, -80},
    };
    // A parameter added to the program without a row here stops the test at this point, before the
    // rows are compared.
    ASSERT_EQ(kParameterCount, std::size(known));
    for (const auto& k : known) {
        const TuningParameter& p = parameterOfOrder(k.order);
        EXPECT_EQ(p.order, k.order);
        EXPECT_EQ(p.key, k.key);
        // Compares addresses: the lookups by key and by order must lead to the same object, not to
        // equal copies.
        EXPECT_EQ(findParameter(k.key), &p);
        EXPECT_EQ(p.caption, k.caption);
        EXPECT_EQ(p.codeOffset, k.codeOffset);
        EXPECT_EQ(p.tableFile, k.tableFile);
        EXPECT_EQ(p.tableBytes(), k.tableBytes);
        EXPECT_EQ(p.valueOfEntry(2), k.secondValue) << k.key;
    }
    EXPECT_EQ(kCodeBlockOffset, 6700u);
    // Seven codes of four bytes: the block runs from 6700 up to, but not including, 6728.
    EXPECT_EQ(kCodeBlockSize, 28u);
    // The key is "suspen"; a longer word that merely begins with a key must not match.
    EXPECT_EQ(findParameter("suspension"), nullptr);
}

TEST(TuningParameterTest, FormatSetting)
{
    // Positive values carry no plus sign, and a space stands before the percent sign.
    const std::pair<SettingValue, const char*> cases[] = {{-100, "-100 %"},
                                                          {-38, "-38 %"},
                                                          {0, "0 %"},
                                                          {6, "6 %"},
                                                          {100, "100 %"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(formatSetting(value), text);
}

// ---- tables in memory ----------------------------------------------------

class SignatureTableTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test. Tests that alter a table still work on a
    // copy, so that set.code goes on describing the original.
    demo::TableSet set = demo::makeTables(3);
};

TEST_F(SignatureTableTest, EveryEntryYieldsItsValue)
{
    // Because the first match wins, this also needs the generated codes of a table to differ from
    // one another: a repeated code would yield the value of its earlier entry.
    for (const auto& p : kTuningParameters) {
        const auto table = SignatureTable::parse(p, set.of(p));
        ASSERT_EQ(table.entryCount(), p.entryCount);
        for (int k = 1; k <= p.entryCount; ++k)
            EXPECT_EQ(table.lookUp(set.code(p, k)), p.valueOfEntry(k)) << p.key << " entry " << k;
    }
}

TEST_F(SignatureTableTest, FirstMatchWins)
{
    const auto& p = param("engine");
    Bytes bytes = set.of(p);
    // Entry 40 starts at byte 156 and entry 70 at byte 276. The shared code must give entry 40's
    // value, -100 + 2 * 39 = -22, not the 38 of entry 70.
    std::copy_n(bytes.begin() + 4 * 39, 4, bytes.begin() + 4 * 69);  // entry 70 = entry 40
    EXPECT_EQ(SignatureTable::parse(p, bytes).lookUp(codeAt(bytes, 4 * 39)), SettingValue{-22});
}

TEST_F(SignatureTableTest, LookUpAgreesWithAScanFromTheFirstEntry)
{
    // Few distinct codes over many entries: repeats, and codes that share
    // hash slots, whose first entry must still be the one found.
    const auto& p = param("aero");
    std::uint32_t state = 12345;
    // The fixed start makes every run use the same codes, and unsigned arithmetic wraps by
    // definition. Callers shift the result right because the low bits of such a generator repeat
    // after short periods.
    const auto next = [&state] { return state = state * 1103515245u + 12345u; };
    std::vector<TuningCode> distinct(40);
    for (auto& code : distinct)
        for (auto& b : code)
            b = static_cast<std::uint8_t>(next() >> 16);
    Bytes bytes;
    for (int k = 0; k < p.entryCount; ++k) {
        // With 101 entries drawn from 25 codes, repeats are certain.
        const TuningCode& code = distinct[(next() >> 8) % 25];  // the last 15 are never in the table
        bytes.insert(bytes.end(), code.begin(), code.end());
    }
    const auto table = SignatureTable::parse(p, bytes);
    for (const TuningCode& code : distinct) {
        // Stays empty for a code the table does not hold, so the comparison below covers misses as
        // well as hits. The loop stops at the first hit, which is the rule the table has to
        // reproduce.
        std::optional<SettingValue> scanned;
        for (int k = 1; k <= p.entryCount && !scanned; ++k)
            if (codeAt(bytes, 4 * static_cast<std::size_t>(k - 1)) == code)
                scanned = p.valueOfEntry(k);
        EXPECT_EQ(table.lookUp(code), scanned);
    }
}

TEST_F(SignatureTableTest, EveryByteOfTheCodeCounts)
{
    const auto& p = param("brakes");
    const auto table = SignatureTable::parse(p, set.of(p));
    for (std::size_t byte = 0; byte < 4; ++byte) {
        TuningCode code = set.code(p, 30);
        // Each pass starts from a fresh copy and flips one bit, so three bytes still agree with
        // entry 30. The result must not happen to be another entry's code, or the lookup would
        // rightly find it.
        code[byte] ^= 0x01;
        EXPECT_FALSE(table.lookUp(code)) << "byte " << byte;
    }
}

TEST_F(SignatureTableTest, TiresEntriesAfterTheEleventhAreIgnored)
{
    const auto& tires = param("tires");
    Bytes bytes = set.of(tires);
    // This code must differ from the first eleven, or the lookup would find it there and the check
    // on entry 12 would mean nothing.
    const TuningCode late = demo::makeForeignCode(set, 9);
    bytes.insert(bytes.end(), late.begin(), late.end());  // entry 12
    const auto table = SignatureTable::parse(tires, bytes);
    // The file now holds 48 bytes, twelve whole entries, yet the count stops at the parameter's
    // own eleven.
    EXPECT_EQ(table.entryCount(), 11);
    EXPECT_FALSE(table.lookUp(late));
    EXPECT_EQ(table.lookUp(set.code(tires, 11)), SettingValue{100});
}

TEST_F(SignatureTableTest, PartialEntriesMatchNothing)
{
    const auto& p = param("aero");
    const Bytes& full = set.of(p);
    // A partial last entry must not match a code that shares its present bytes
    // and has zeros (or anything) where the file ends.
    for (std::size_t cut = 1; cut < 4; ++cut) {
        // Cutting 1 to 3 bytes from 404 leaves 403 to 401: 100 whole entries and a remainder of 3
        // to 1 bytes.
        const Bytes shortTable(full.begin(), full.end() - static_cast<std::ptrdiff_t>(cut));
        const auto table = SignatureTable::parse(p, shortTable);
        EXPECT_EQ(table.entryCount(), 100);
        TuningCode tail = set.code(p, 101);
        // Keeps the bytes still present in the file and zeroes the rest. A parser that padded the
        // last entry with zeros would find this code.
        std::fill(tail.begin() + static_cast<std::ptrdiff_t>(4 - cut), tail.end(), 0);
        EXPECT_FALSE(table.lookUp(tail));
        EXPECT_FALSE(table.lookUp(set.code(p, 101)));
        EXPECT_EQ(table.lookUp(set.code(p, 100)), SettingValue{98});
    }
    EXPECT_EQ(SignatureTable::parse(p, {}).entryCount(), 0);
    // An all-zero code must not match unfilled storage when the table has no entries.
    EXPECT_FALSE(SignatureTable::parse(p, {}).lookUp(TuningCode{0, 0, 0, 0}));
}

// ---- the code block -------------------------------------------------------

TEST(CodeBlockTest, EveryTruncatedPrefixKeepsOnlyWholeCodes)
{
    // The bytes 1 to 28 are all different, so a code taken from the wrong offset shows up. The row
    // with index 2, for example, must hold 9, 10, 11, 12.
    Bytes block(kCodeBlockSize);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i + 1);
    for (std::size_t length = 0; length <= kCodeBlockSize; ++length) {
        const CodeBlock parsed = parseCodeBlock(std::span(block).first(length));
        for (std::size_t row = 0; row < kParameterCount; ++row) {
            // At length 7, row 0 is whole (4 <= 7) but row 1 is not (8 > 7), although three of its
            // bytes are there.
            const bool whole = 4 * (row + 1) <= length;
            // ASSERT rather than EXPECT, because the next check dereferences the optional.
            ASSERT_EQ(parsed.codes[row].has_value(), whole) << "length " << length << " row " << row;
            if (whole) {
                EXPECT_EQ(*parsed.codes[row], codeAt(block, 4 * row));
            }
        }
    }
}

// ---- paths -----------------------------------------------------------------

TEST(JoinInFolderTest, NoDoubledSeparator)
{
    // The folder as it should stand before the platform's own separator.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/zelvaro", "/opt/zelvaro"},
        {"/opt/zelvaro/", "/opt/zelvaro"},
        {"/opt/zelvaro//", "/opt/zelvaro"},
        {"/", "/"},
        {"", ""},
        {"tables/", "tables"},
    };
    // Compares the native strings, since path equality goes element by element and would accept a
    // doubled separator. A lone "/" is the root and keeps its slash; an empty folder gives the
    // bare file name.
    for (const auto& [folder, trimmed] : cases)
        EXPECT_EQ(joinInFolder(folder, "engine.sig").native(), (std::filesystem::path(trimmed) / "engine.sig").native())
            << "folder '" << folder << "'";
}

// Between names alike but for case, the capital comes first. "a.rp3" precedes "a2.rp3" because '.'
// sorts below '2', and bytes beyond ASCII follow the letters. The last name is written as two
// literals because b, a and d are hex digits and would otherwise be read as part of the \xff
// escape.
TEST(GameFileNameOrderTest, CaseAsideThenBytes)
{
    // Each name comes before the next.
    const char* order[] = {"A.RP3",
                           "a.rp3",
                           "a2.rp3",
                           "B.rp3",
                           "b.rp3",
                           "Basel.rp3",
                           "c.Rp3",
                           "z.rp3",
                           "\xc3\x96lring.rp3",
                           "\xff"
                           "bad.rp3"};
    const auto less = [](const char* a, const char* b) {
        return gameFileNameLess(std::filesystem::path(a), std::filesystem::path(b));
    };
    // Checks each neighbouring pair both ways, since sorting needs a strict order: if a comes
    // before b, b must not come before a.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        EXPECT_TRUE(less(order[i], order[i + 1])) << order[i] << " < " << order[i + 1];
        EXPECT_FALSE(less(order[i + 1], order[i])) << order[i + 1] << " < " << order[i];
    }
    // A strict order never puts a name before itself; std::sort relies on that.
    EXPECT_FALSE(less("a.rp3", "a.rp3"));
}

// Every ASCII letter folds (a late capital as much as an early one), and a
// name that is the start of another comes first, through a real listing:
// the listing's own shortcut (leading units packed) must agree.
TEST(GameFileNameOrderTest, EveryLetterInItsPlace)
{
    // Built in the order the listing must return: A.rp3, a.rp3, B.rp3, b.rp3 and so on.
    std::vector<std::string> expected;
    for (char c = 'a'; c <= 'z'; ++c) {
        expected.push_back(std::string(1, static_cast<char>(c - 'a' + 'A')) + ".rp3");
        expected.push_back(std::string(1, c) + ".rp3");
    }
    // After "s.rp3" ('.' folds below 'e'): a name, then longer ones that begin with it.
    const auto s = std::find(expected.begin(), expected.end(), "T.rp3");
    // Inserting before "T.rp3" puts these right after "s.rp3". The two longer names differ in the
    // case of their first letter alone, so the capital one leads.
    expected.insert(s, {"Season 1.rp3", "Season 1.rp3.rp3", "season 1.rp3.rp3"});
    TempDir dir;
    for (auto it = expected.rbegin(); it != expected.rend(); ++it)  // made in the wrong order
        demo::writeFile(dir / *it, {});
    std::vector<std::string> listed;
    for (const auto& file : listGameFolder(dir.path()).files)
        listed.push_back(file.filename().string());
#ifdef _WIN32
    // The skip returns from the test, so the comparison below is not reached: pairs such as A.rp3
    // and a.rp3 have become one file.
    GTEST_SKIP() << "names that differ only in case are one name here";
#endif
    EXPECT_EQ(listed, expected);
}

TEST(GameFileNameOrderTest, FolderListingFollowsTheOrder)
{
    // Names alike in their first units, alike but for case, shorter than the
    // units a comparison looks at first, and not ASCII.
    const std::vector<std::string> names{"Season 2026 race 10.rp3",
                                         "season 2026 Race 1.rp3",
                                         "Season 2026 race 2.rp3",
                                         "SEASON 2026 RACE 1.rp3",
                                         "a.rp3",
                                         "A.rp3",
                                         "ab.rp3",
                                         "abcdefgh.rp3",
                                         "abcdefgH.rp3",
                                         "abcdefghi.rp3",
                                         "ABCDEFGHI.RP3",
                                         "abcdefg.rp3",
                                         "b.rp3",
                                         "\xc3\x96lring.rp3",
                                         "\xc3\x96Lring.rp3",
                                         "\xff.rp3",
                                         "~.rp3",
                                         "0.rp3"};
    TempDir dir;
    for (const auto& name : names)
        demo::writeFile(dir / name, {});
    const auto listing = listGameFolder(dir.path());
    ASSERT_FALSE(listing.error);
    std::vector<std::string> listed;
    for (const auto& file : listing.files)
        listed.push_back(file.filename().string());
    // Sorting what was listed checks the order alone; that no name was lost is a separate check on
    // the count. std::sort is not stable, so the comparison also relies on no two different names
    // being equal in this order.
    std::vector<std::string> sorted = listed;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return gameFileNameLess(std::filesystem::path(a), std::filesystem::path(b));
    });
    EXPECT_EQ(listed, sorted);
#ifndef _WIN32
    EXPECT_EQ(listed.size(), names.size());  // Windows folds case in names: one file per spelling
#endif

    // A name is found at its row, and only among the rows asked for (a
    // window shows a listing's rows as they come).
    {
        const GameFolder folder(dir.path());
        const NameList& listedNames = folder.names();
        ASSERT_EQ(listedNames.size(), listed.size());
        for (std::size_t i = 0; i < listedNames.size(); ++i) {
            EXPECT_EQ(std::filesystem::path(Name(listedNames[i])).string(), listed[i]);
            EXPECT_EQ(findName(listedNames, listedNames[i], listedNames.size()), static_cast<int>(i)) << listed[i];
            // With a limit of i, rows 0 to i - 1 are searched, which just leaves out the row that
            // holds the name.
            EXPECT_EQ(findName(listedNames, listedNames[i], i), -1) << listed[i] << " beyond the first " << i;
        }
        // An absent name gives -1 even with all the rows searched.
        EXPECT_EQ(findName(listedNames, std::filesystem::path("c.rp3").native(), listedNames.size()), -1);
    }
}

// A big folder's names, sharing a start and some alike but for case, come in
// gameFileNameLess's order, each with its mark.
TEST(GameFileNameOrderTest, ABigListingIsInOrderWithItsMarks)
{
    NameList names;
    std::map<std::string, bool> marks;
    for (int i = 0; i < 100003; ++i) {
        // A shared start, then numbers in an order that is not the names'.
        const auto n = static_cast<std::uint64_t>(i) * 2654435761u % 1000003u;  // one n an i
        const std::string name =
            (i % 7 == 0 ? "MONZA lap " : "Monza lap ") + std::to_string(n) + (i % 3 ? ".rp3" : ".RP3");
        // The mark follows i, not the name, so after sorting it is right only if it moved together
        // with its name.
        names.push_back(std::filesystem::path(name).native(), i % 2 == 0);
        marks[name] = i % 2 == 0;
    }
    sortByName(names);
    // The map holds one entry for each distinct name, so equal sizes show that the names are all
    // different and that sorting dropped none.
    ASSERT_EQ(names.size(), marks.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            ASSERT_TRUE(gameFileNameLess(names[i - 1], names[i])) << "at " << i;
        }
        // Narrowing unit by unit is enough here because these names are pure ASCII, even where a
        // unit is a wide character.
        const std::string name(names[i].begin(), names[i].end());
        ASSERT_EQ(names.marked(i), marks.at(name)) << name;
    }
}

TEST(NameListTest, NamesOfEveryLengthComeBackExactly)
{
    // Lengths about where one unit of length no longer holds them, up to the
    // longest a block takes; enough of them that names meet blocks' ends.
    using Char = NameList::Char;
    // Twelve lengths over twelve rounds make 144 names.
    const std::vector<std::size_t> lengths{0, 1, 2, 253, 254, 255, 256, 257, 511, 4096, 32000, 32765};
    std::vector<Name> names;
    for (int round = 0; round < 12; ++round)
        for (const std::size_t length : lengths) {
            // The letter changes from one name to the next, so a read that strays into a neighbour
            // gives a visible difference.
            Name name(length, Char('a' + names.size() % 26));
            // Leaves out length 0, where length - 1 would wrap around, as well as names of one
            // unit.
            if (length > 1)
                name[length - 1] = Char(0x80 + names.size() % 64);  // a unit that reads as negative
            names.push_back(name);
        }
    // Every third name marked.
    NameList list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list.push_back(names[i], i % 3 == 0);
    ASSERT_EQ(list.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(Name(list[i]), names[i]) << "name " << i << ", " << names[i].size() << " units";
        EXPECT_EQ(list.marked(i), i % 3 == 0) << "name " << i;
    }

    // Kept with their marks through insertion, erasure and sorting.
    std::vector<std::pair<Name, bool>> kept;
    for (std::size_t i = 0; i < names.size(); ++i)
        kept.emplace_back(names[i], i % 3 == 0);
    // names[7] was added unmarked, since 7 % 3 is 1. Its marked copy gives the list two equal
    // names with different marks, the case in which a mark could stay behind during sorting.
    list.insert(3, names[7], true);
    kept.insert(kept.begin() + 3, {names[7], true});
    // Removes the empty first name, so the copy inserted at row 3 moves up to row 2.
    list.erase(0);
    kept.erase(kept.begin());
    // Length decides first and the text settles ties, so just identical names count as equal.
    const auto longerFirst = [](NameView a, NameView b) { return a.size() != b.size() ? a.size() > b.size() : a < b; };
    list.sort(longerFirst);
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const auto& a, const auto& b) { return longerFirst(a.first, b.first); });
    ASSERT_EQ(list.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(Name(list[i]), kept[i].first) << "name " << i << " after the changes";
        // Equal names may trade places; their marks go with them.
        const auto same = std::equal_range(kept.begin(), kept.end(), kept[i],
                                           [&](const auto& a, const auto& b) { return longerFirst(a.first, b.first); });
        EXPECT_EQ(std::count(same.first, same.second, std::pair{Name(list[i]), list.marked(i)}) > 0, true)
            << "name " << i << " lost its mark";
    }

    EXPECT_THROW(list.push_back(Name(32768, Char('x'))), std::length_error);  // more than a block with its length
    // The insertion and the erasure cancel out, so the count is 144 again; the refused name must
    // not have raised it.
    EXPECT_EQ(list.size(), names.size());
}

// ---- tables and game files on disk ----------------------------------------

class DecodeFilesTest : public ::testing::Test {
protected:
    // Every test starts with a full set of tables on disk, matching the codes in `set`, and then
    // damages just what it needs.
    void SetUp() override { demo::writeTables(tables.path(), set); }

    // A size below the end of the code block gives a file with codes cut off. Using a name again
    // replaces the earlier file.
    std::filesystem::path writeGame(const std::string& name, const demo::Settings& settings, std::uint32_t seed = 5,
                                    std::size_t size = demo::kGameFileSize)
    {
        const auto path = games / name;
        demo::writeFile(path, demo::makeGameFile(set, settings, seed, size));
        return path;
    }

    // Gathers the rows into the form that rowSettings and sameSettings give, so a whole result
    // compares at once. An empty element is a row without a value.
    static std::array<std::optional<SettingValue>, kParameterCount> values(const DecodeResult& result)
    {
        std::array<std::optional<SettingValue>, kParameterCount> v;
        for (std::size_t i = 0; i < kParameterCount; ++i)
            v[i] = result.reading.rows[i].value;
        return v;
    }

    demo::TableSet set = demo::makeTables(11);
    TempDir tables;
    TempDir games;
};

TEST_F(DecodeFilesTest, DecodesTheSettingsAFileWasMadeWith)
{
    // Each value must be one that a table entry stands for: steps of 2 for the first six
    // parameters, steps of 20 for the tires, which come last.
    const demo::Settings cases[] = {
        demo::sameSettings(0),
        demo::rowSettings(-100, 100, -2, 2, -98, 98, -60),
        demo::rowSettings(-38, 12, 6, 2, -100, 100, 100),
        demo::rowSettings(100, -100, 100, -100, 100, -100, -100),
    };
    std::uint32_t seed = 1;
    for (const auto& settings : cases) {
        const auto file = writeGame("case.rp3", settings, seed++);
        const DecodeResult result = DecodeGameFile(file, tables.path());
        ASSERT_FALSE(result.error);
        EXPECT_EQ(values(result), settings);
        for (const auto& row : result.reading.rows)
            EXPECT_EQ(row.status, SettingStatus::decoded);
    }
}

TEST_F(DecodeFilesTest, ReceiverHearsEachRowBeforeTheNextTableIsOpened)
{
    // The empty steering setting yields a code that its table does not hold, so row 3 ends without
    // a value though its table is sound.
    const auto file = writeGame("a.rp3", demo::rowSettings(-20, 40, std::nullopt, 60, -80, 0, 20));
    std::vector<std::pair<int, SettingValue>> heard;
    // Removing the next row's table from inside the receiver shows that the
    // table had not been opened yet when the receiver was told.
    const DecodeResult result = DecodeGameFile(file, tables.path(), [&](int order, SettingValue value) {
        heard.emplace_back(order, value);
        if (order == 4)
            std::filesystem::remove(tables / "suspen.sig");
    });
    ASSERT_FALSE(result.error);
    // Orders 3 and 5 are absent because the receiver is told of decoded rows alone. It gets orders
    // from 1, while rows are indexed from 0: order 5 is rows[4].
    const std::vector<std::pair<int, SettingValue>> expected{{1, -20}, {2, 40}, {4, 60}, {6, 0}, {7, 20}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(result.reading.rows[2].status, SettingStatus::notInTable);
    EXPECT_EQ(result.reading.rows[4].status, SettingStatus::tableMissing);
}

TEST_F(DecodeFilesTest, FailingTablesDoNotStopLaterRows)
{
    const auto file = writeGame("a.rp3", demo::rowSettings(2, 4, 6, 8, 10, 12, 20));
    std::filesystem::remove(tables / "engine.sig");
    std::filesystem::remove(tables / "gears.sig");
    // A directory under the table's name exists but cannot be read as a file, which must be told
    // apart from a table that is missing.
    std::filesystem::create_directory(tables / "gears.sig");
    demo::writeFile(tables / "aero.sig", {});  // empty: holds nothing

    const auto before = testing::snapshot(tables.path());
    const DecodeResult result = DecodeGameFile(file, tables.path());
    ASSERT_FALSE(result.error);
    const auto& rows = result.reading.rows;
    EXPECT_EQ(rows[0].status, SettingStatus::tableMissing);
    EXPECT_EQ(rows[0].tableError->path, tables / "engine.sig");
    EXPECT_EQ(rows[3].status, SettingStatus::tableUnreadable);
    EXPECT_EQ(rows[3].tableError->code, std::errc::is_a_directory);
    // An empty table is opened without trouble, so the fault is its length. The status differs
    // from notInTable because the code might have stood in the part that is absent.
    EXPECT_EQ(rows[5].status, SettingStatus::notInShortTable);
    EXPECT_EQ(rows[5].tableError->code, FileErrc::too_short);
    EXPECT_TRUE(isTableFault(rows[5]));
    // The rows between the three failures keep their values, so each table is handled on its own.
    EXPECT_EQ(values(result), (demo::rowSettings(std::nullopt, 4, 6, std::nullopt, 10, std::nullopt, 20)));
    EXPECT_EQ(testing::snapshot(tables.path()), before) << "a missing table must not be created";

    EXPECT_EQ(describeMissing(param("engine"), rows[0]), "table engine.sig is missing from " + tables.path().string());
    EXPECT_EQ(describeMissing(param("aero"), rows[5]), "not found in aero.sig, which holds 0 of 101 entries");
    // Looks for the system's own wording inside the message rather than comparing the whole text.
    EXPECT_NE(describeMissing(param("gears"), rows[3]).find("Is a directory"), std::string::npos);

    // What a report names: the three tables, each with its reason, and no fault of the game file.
    const ReadingFaults faults = faultsOf(result.reading);
    ASSERT_EQ(faults.tables.size(), 3u);
    const std::string keys[] = {"engine", "gears", "aero"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(faults.tables[i].parameter->key, keys[i]);
        // The list holds faults alone, so its positions are not row numbers; index() leads back
        // from the parameter to its row.
        EXPECT_EQ(faults.tables[i].status, rows[faults.tables[i].parameter->index()].status);
        EXPECT_EQ(faults.tables[i].reason,
                  describeMissing(*faults.tables[i].parameter, rows[faults.tables[i].parameter->index()]));
    }
    EXPECT_FALSE(faults.fileEndsEarly);
}

TEST_F(DecodeFilesTest, UnreadableTablePermissions)
{
    // Root reads files whatever their permission bits say, so the expected failures would not
    // occur.
    if (!testing::permissionsApply())
        GTEST_SKIP() << "running as root: permission bits do not stop reads";
    const auto file = writeGame("a.rp3", demo::sameSettings(0));
    std::filesystem::permissions(tables / "brakes.sig", std::filesystem::perms::none);
    const DecodeResult result = DecodeGameFile(file, tables.path());
    EXPECT_EQ(result.reading.rows[1].status, SettingStatus::tableUnreadable);
    EXPECT_EQ(result.reading.rows[1].tableError->code, std::errc::permission_denied);
    // The steering row after the locked table still decodes.
    EXPECT_EQ(result.reading.rows[2].value, SettingValue{0});

    // A game file that may not be read is an error naming it.
    std::filesystem::permissions(file, std::filesystem::perms::none);
    const DecodeResult locked = DecodeGameFile(file, tables.path());
    ASSERT_TRUE(locked.error);
    EXPECT_EQ(locked.error->path, file);
    EXPECT_EQ(locked.error->code, std::errc::permission_denied);
}

TEST_F(DecodeFilesTest, ShortGameFilesLeaveIncompleteCodesUndecoded)
{
    const demo::Settings settings = demo::rowSettings(-100, -80, -60, -40, -20, 0, 100);
    // Pairs of file size and whole codes. A file of 6718 bytes holds 18 bytes of the block: four
    // codes and half of a fifth. At 6727 the tires code lacks one byte, and at 6728 all seven are
    // there.
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 0},    {6700, 0}, {6703, 0}, {6704, 1},
                                                         {6718, 4}, {6724, 6}, {6727, 6}, {6728, 7}};
    for (const auto& [size, decoded] : cases) {
        const auto file = writeGame("short.rp3", settings, 3, size);
        const DecodeResult result = DecodeGameFile(file, tables.path());
        // A short file, even an empty one, is not an error of the read; the loss appears row by
        // row as codeIncomplete.
        ASSERT_FALSE(result.error) << size;
        for (std::size_t row = 0; row < kParameterCount; ++row) {
            const auto& outcome = result.reading.rows[static_cast<std::size_t>(row)];
            if (row < decoded) {
                EXPECT_EQ(outcome.value, settings[static_cast<std::size_t>(row)]) << size << " row " << row;
            } else {
                EXPECT_EQ(outcome.status, SettingStatus::codeIncomplete) << size << " row " << row;
            }
        }
        const ReadingFaults faults = faultsOf(result.reading);
        EXPECT_TRUE(faults.tables.empty()) << size;
        EXPECT_EQ(faults.fileEndsEarly, decoded < kParameterCount) << size;
    }
}

TEST_F(DecodeFilesTest, NoEarlierReadIsComparedAgain)
{
    // Engine decodes from a full table; brakes.sig is then cut so that the code
    // of the game file would match if bytes of an earlier read were reused.
    const auto& brakes = param("brakes");
    Bytes bytes = demo::makeGameFile(set, demo::sameSettings(0), 4);
    const TuningCode engineLast = set.code(param("engine"), 101);
    // Puts engine's last code where the brakes code belongs, so that the brakes lookup searches
    // for bytes that stand at the end of engine.sig.
    std::copy(engineLast.begin(), engineLast.end(), bytes.begin() + brakes.codeOffset);
    demo::writeFile(games / "a.rp3", bytes);
    Bytes brakesTable = set.of(brakes);
    std::copy(engineLast.begin(), engineLast.end(), brakesTable.begin() + 400);  // entry 101
    // Leaves two of the four bytes of entry 101. The other two would still be in a buffer last
    // filled from the 404 bytes of engine.sig, and would complete the match.
    brakesTable.resize(402);
    demo::writeFile(tables / "brakes.sig", brakesTable);

    const DecodeResult result = DecodeGameFile(games / "a.rp3", tables.path());
    EXPECT_EQ(result.reading.rows[0].value, SettingValue{0});
    EXPECT_EQ(result.reading.rows[1].status, SettingStatus::notInShortTable);
    // 402 bytes hold 100 whole entries; the two bytes left over do not count.
    EXPECT_EQ(result.reading.rows[1].tableEntries, 100);
}

TEST_F(DecodeFilesTest, BytesOutsideTheBlockAreIgnored)
{
    const demo::Settings settings = demo::rowSettings(10, 20, 30, 40, 50, 60, 80);
    const auto a = writeGame("a.rp3", settings, 1);
    Bytes other = demo::makeGameFile(set, settings, 99, demo::kGameFileSize + 1000);
    const Bytes first = testing::readBytes(a);
    // With the block copied over, the files differ just in the bytes around it and in their
    // length.
    std::copy_n(first.begin() + kCodeBlockOffset, kCodeBlockSize, other.begin() + kCodeBlockOffset);
    demo::writeFile(games / "b.rp3", other);
    EXPECT_EQ(values(DecodeGameFile(a, tables.path())), values(DecodeGameFile(games / "b.rp3", tables.path())));
}

TEST_F(DecodeFilesTest, UnreadableGameFilesAreErrorsNamingThePath)
{
    std::filesystem::create_directory(games / "folder.rp3");
    if (testing::symlinksWork())  // else the name is merely missing
        std::filesystem::create_symlink(games / "gone.rp3", games / "dangling.rp3");
    // Where symbolic links cannot be made, the dangling name does not exist at all, and the
    // expected code is the same.
    const std::pair<std::filesystem::path, std::errc> cases[] = {
        {games / "missing.rp3", std::errc::no_such_file_or_directory},
        {games / "folder.rp3", std::errc::is_a_directory},
        {games.path(), std::errc::is_a_directory},
        {games / "dangling.rp3", std::errc::no_such_file_or_directory},
    };
    const auto before = testing::snapshot(games.path());
    for (const auto& [path, code] : cases) {
        bool heard = false;
        const DecodeResult result = DecodeGameFile(path, tables.path(), [&](int, SettingValue) { heard = true; });
        ASSERT_TRUE(result.error) << path;
        // The error names the path as it was asked for: for the dangling link, the link itself and
        // not its target.
        EXPECT_EQ(result.error->path, path);
        EXPECT_EQ(result.error->code, code) << path;
        EXPECT_NE(result.error->message().find(path.string()), std::string::npos);
        EXPECT_FALSE(heard);
        for (const auto& row : result.reading.rows)
            EXPECT_FALSE(row.value);
    }
    EXPECT_EQ(testing::snapshot(games.path()), before) << "a missing game file must not be created";
}

// A failing call that leaves errno 0 (a short write, some drivers) is
// still a failure: an I/O error, never success.
TEST(ReadAtTest, AFailureWithoutErrnoIsStillAnError)
{
    // An error_code with value 0 reads as success, so errno 0 has to be turned into a real error.
    errno = 0;
    EXPECT_EQ(lastError(), std::errc::io_error);
    errno = EACCES;
    EXPECT_EQ(lastError(), std::errc::permission_denied);
}

#ifdef _WIN32
// A reader holds a file with delete sharing, so that the game (or the
// player) may move or delete a save while it is read; the reader keeps the
// content it opened.
TEST(ReadAtTest, AFileBeingReadCanBeMovedAndDeleted)
{
    TempDir d;
    demo::writeFile(d / "a.rp3", Bytes(4, 1));
    std::error_code moved, deleted;
    // The hook runs while the reader has the file open. The error_code overloads record a failure
    // instead of throwing through readAt.
    whileFileOpen() = [&](const std::filesystem::path& path) {
        std::filesystem::rename(path, d / "a.bak", moved);
        std::filesystem::remove(d / "a.bak", deleted);
    };
    std::array<std::uint8_t, 4> buffer{};
    const ReadResult read = readAt(d / "a.rp3", 0, buffer);
    // The hook is shared and its lambda refers to locals of this test, so it is cleared before
    // they go.
    whileFileOpen() = {};
    EXPECT_FALSE(moved) << moved.message();
    EXPECT_FALSE(deleted) << deleted.message();
    EXPECT_FALSE(read.error) << read.error.message();
    EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), Bytes(4, 1));
}

// An invalid name and a file another program holds shut are said in plain
// words (no such file, permission denied), not as the system's codes.
TEST(ReadAtTest, WindowsFailuresAreSaidPlainly)
{
    TempDir d;
    // Windows does not allow '<' in a file name, so the open fails over the name itself and not
    // over an absent file.
    const CodeBlockRead invalid = ReadCodeBlock(d / "a<b.rp3");
    ASSERT_TRUE(invalid.error);
    EXPECT_EQ(invalid.error->code, std::errc::no_such_file_or_directory) << invalid.error->message();
    demo::writeFile(d / "held.rp3", Bytes(8000, 0));
    // A share mode of 0 refuses other opens until the handle is closed. The 8000 bytes reach past
    // the code block, so the file's length cannot be the cause of the error.
    const HANDLE held =
        CreateFileW((d / "held.rp3").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const CodeBlockRead locked = ReadCodeBlock(d / "held.rp3");
    // Closed before the assertions, as a failing ASSERT returns at once and would leave the file
    // held while the folder is cleaned up.
    CloseHandle(held);
    ASSERT_TRUE(locked.error);
    EXPECT_EQ(locked.error->code, std::errc::permission_denied) << locked.error->message();
}
#endif

TEST_F(DecodeFilesTest, DecodingChangesNoFile)
{
    const auto file = writeGame("a.rp3", demo::rowSettings(2, 4, 6, 8, 10, 12, 40));
    const auto tablesBefore = testing::snapshot(tables.path());
    const auto gamesBefore = testing::snapshot(games.path());
    const auto stamp = std::filesystem::last_write_time(file);
    // Passes a receiver so that the reporting path runs too; the results themselves do not matter
    // here.
    for (int i = 0; i < 3; ++i)
        DecodeGameFile(file, tables.path(), [](int, SettingValue) {});
    EXPECT_EQ(testing::snapshot(tables.path()), tablesBefore);
    EXPECT_EQ(testing::snapshot(games.path()), gamesBefore);
    EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
}

TEST_F(DecodeFilesTest, LookUpSettingReadsTheTableAfreshEachTime)
{
    const auto& tires = param("tires");
    const TuningCode code = set.code(tires, 3);
    EXPECT_EQ(LookUpSetting(tires, code, tables.path()).value, SettingValue{-60});
    Bytes changed = set.of(tires);
    // Entries 1 and 3 now share the code and the first match wins, so the value turns from -60 to
    // -100. A table kept from the first call would still answer -60.
    std::copy(code.begin(), code.end(), changed.begin());  // now entry 1 holds it too
    demo::writeFile(tables / "tires.sig", changed);
    EXPECT_EQ(LookUpSetting(tires, code, tables.path()).value, SettingValue{-100});
    // A folder path with a trailing separator names the same table.
    std::filesystem::remove(tables / "tires.sig");
    // The removed table forces an error, whose path shows how the folder and the file name were
    // joined.
    EXPECT_EQ(LookUpSetting(tires, code, std::filesystem::path(tables.path().string() + "/")).tableError->path,
              tables / "tires.sig");
}

}  // namespace
}  // namespace zelvaro
