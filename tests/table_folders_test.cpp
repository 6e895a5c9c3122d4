/*
 * Checks where signature tables are searched for and which file is taken when several folders or
 * names could supply it, through the library calls and through the command-line program. The first
 * tests feed a made-up environment to the folder search and compare the ordered list. The others
 * share a fixture of three temporary folders, where a known code sits at a chosen table entry, so
 * the decoded value tells which file was read. Where the search is tested through the program, a
 * copy of it runs from a temporary folder and inherits variables set for the test.
 */
#include <gtest/gtest.h>

#include <map>

#include "decoder/found_name.h"
#include "decoder/signature_table.h"
#include "decoder/table_folders.h"
#include "demo/demo_data.h"
#include "program/program.h"
#include "support/environment.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tools/table_tools.h"

namespace zelvaro {
namespace {

using testing::TempDir;

// The result is dereferenced as it stands, so the name has to be one that findParameter knows. The
// fixture's writeEngine relies on this table having 101 entries.
const TuningParameter& engine = *findParameter("engine");

// ---- which folders are searched ------------------------------------------

struct FoldersCase {
    const char* name;
    // Variables left out of the map count as unset; the real environment of the test run is not
    // consulted.
    std::map<std::string, std::string> environment;
    // The program's own folder, handed to standardTableFolders as it is written here.
    const char* program;
    std::vector<std::string> folders;  // first first
    // The expected folder for the player's own tables, empty where the environment gives no usable
    // one.
    const char* player;
};

#ifdef _WIN32
// The program's folder is where the system says the program lies; a path the
// system cut at its buffer's end is no folder, and the path the program was
// started by stands in for it.
TEST(ProgramFolderTest, ACutPathIsNotTaken)
{
    // A reference to the replaceable system call, so assigning to it changes what programFolder
    // sees. The original is kept in `system` and has to be put back at the end, or later code in
    // this process would go on using the fake.
    auto& call = moduleFileNameCall();
    const auto system = call;
    const std::wstring whole = L"C:\\Games\\Zelvaro\\zelvaro.exe";
    // Behaves like a call whose buffer is big enough: the path has 28 characters, and a returned
    // length below `size` means that nothing was cut.
    call = [&](wchar_t* buffer, unsigned long size) {
        whole.copy(buffer, size);
        return static_cast<unsigned long>(std::min<std::size_t>(whole.size(), size));
    };
    EXPECT_EQ(programFolder("C:\\Started\\zelvaro.exe"), std::filesystem::path(L"C:\\Games\\Zelvaro"));
    call = [](wchar_t* buffer, unsigned long size) {
        // Three characters of drive and separator plus size - 3 of filler make exactly `size`
        // characters. A returned length equal to the buffer's size is the sign of a cut path, so
        // the folder has to come from the argument instead.
        const std::wstring cut = L"C:\\" + std::wstring(size - 3, L'x');  // as long as the buffer, no end
        cut.copy(buffer, size);
        return size;
    };
    EXPECT_EQ(programFolder("C:\\Started\\zelvaro.exe"), std::filesystem::path(L"C:\\Started"));
    call = system;
}
#endif

TEST(StandardTableFoldersTest, FollowTheEnvironment)
{
#ifdef _WIN32
    const FoldersCase cases[] = {
        {"roaming folder first",
         {{"APPDATA", "C:\\Users\\p\\AppData\\Roaming"}},
         "C:\\Zelvaro",
         {"C:\\Users\\p\\AppData\\Roaming\\Zelvaro", "C:\\Zelvaro"},
         "C:\\Users\\p\\AppData\\Roaming\\Zelvaro"},
        {"no roaming folder", {}, "C:\\Zelvaro", {"C:\\Zelvaro"}, ""},
        {"a relative roaming folder is none", {{"APPDATA", "AppData\\Roaming"}}, "C:\\Zelvaro", {"C:\\Zelvaro"}, ""},
    };
#else
    // The relative case splits "/a::share:/b/" at the colons into "/a", an empty entry, "share"
    // and "/b/"; just the two absolute ones survive, each with "zelvaro" added. Where the
    // program's folder equals a data folder, it keeps its earlier place, right after the player's,
    // and is not listed again.
    const FoldersCase cases[] = {
        {"defaults",
         {{"HOME", "/home/p"}},
         "/opt/z",
         {"/home/p/.local/share/zelvaro", "/opt/z", "/usr/local/share/zelvaro", "/usr/share/zelvaro"},
         "/home/p/.local/share/zelvaro"},
        {"XDG_DATA_HOME wins over HOME",
         {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/data"}},
         "/opt/z",
         {"/data/zelvaro", "/opt/z", "/usr/local/share/zelvaro", "/usr/share/zelvaro"},
         "/data/zelvaro"},
        {"relative entries are ignored",
         {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "data"}, {"XDG_DATA_DIRS", "/a::share:/b/"}},
         "/opt/z",
         {"/home/p/.local/share/zelvaro", "/opt/z", "/a/zelvaro", "/b/zelvaro"},
         "/home/p/.local/share/zelvaro"},
        {"a program installed for everybody is searched once",
         {{"HOME", "/home/p"}, {"XDG_DATA_DIRS", "/usr/share"}},
         "/usr/share/zelvaro",
         {"/home/p/.local/share/zelvaro", "/usr/share/zelvaro"},
         "/home/p/.local/share/zelvaro"},
        {"no home", {}, "/opt/z", {"/opt/z", "/usr/local/share/zelvaro", "/usr/share/zelvaro"}, ""},
        {"empty data folders mean the default",
         {{"HOME", "/home/p"}, {"XDG_DATA_DIRS", ""}},
         "/opt/z",
         {"/home/p/.local/share/zelvaro", "/opt/z", "/usr/local/share/zelvaro", "/usr/share/zelvaro"},
         "/home/p/.local/share/zelvaro"},
        {"a folder named with and without a trailing slash is searched once",
         {{"HOME", "/home/p"}, {"XDG_DATA_DIRS", "/a/:/a"}},
         "/a/zelvaro/",
         {"/home/p/.local/share/zelvaro", "/a/zelvaro"},
         "/home/p/.local/share/zelvaro"},
    };
#endif
    for (const auto& c : cases) {
        // Stands in for reading the environment: a name that is not in the case's map gives
        // nullopt, which is how an unset variable looks to the search.
        const auto lookup = [&c](const char* name) -> std::optional<std::filesystem::path> {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? std::nullopt : std::optional(pathFromUtf8(it->second));
        };
        const TableFolders found = standardTableFolders(c.program, lookup);
        std::vector<std::string> folders;
        // Normalised before comparing, so that different spellings of one path do not fail a case;
        // the number and order of the folders still have to match exactly.
        for (const auto& f : found.folders)
            folders.push_back(pathText(f.lexically_normal()));
        // Trailing separators are the environment's, not ours to keep or drop.
        for (auto& f : folders)
            if (f.size() > 1 && (f.back() == '/' || f.back() == '\\'))
                f.pop_back();
        EXPECT_EQ(folders, c.folders) << c.name;
        EXPECT_EQ(pathText(found.playerFolder), c.player) << c.name;
    }
}

// ---- which table is used ---------------------------------------------------

// Three folders searched in order: the player's, the program's, the system's.
class TableSearchTest : public ::testing::Test {
protected:
    // Builds the search list by hand, so these tests depend on the order given here and not on the
    // environment.
    TableFolders folders() const
    {
        TableFolders f;
        f.folders = {player.path(), program.path(), system.path()};
        f.playerFolder = player.path();
        return f;
    }

    // Writes the engine table as `name` in `folder`, `code` at `entry` (so that the value says
    // which table was read), cut to `bytes`.
    void writeEngine(const std::filesystem::path& folder, const std::string& name, int entry,
                     std::size_t bytes = 404) const
    {
        // Entries are four bytes and counted from 1, so entry 1 starts at byte 0 and entry 101 at
        // byte 400, the last of the 404 bytes. In the engine table a code at entry 1 reads as
        // -100, at 51 as 0 and at 101 as 100. The code is copied in before the cut, since an entry
        // past the cut would otherwise be written outside the vector.
        demo::Bytes table = set.of(engine);
        std::copy(code.begin(), code.end(), table.begin() + 4 * (entry - 1));
        table.resize(bytes);
        demo::writeFile(folder / name, table);
    }

    // Declared before `code`, which is made from it. The tests count on that code being found just
    // where writeEngine puts it, as a second match elsewhere would blur which table was read.
    demo::TableSet set = demo::makeTables(5);
    TuningCode code = demo::makeForeignCode(set, 3);
    TempDir player;
    TempDir program;
    TempDir system;
};

TEST_F(TableSearchTest, TheFirstFolderHoldingATableWins)
{
    struct Case {
        const char* name;
        // List the expected winner first: the path check below compares with the front of this
        // list.
        std::vector<std::pair<const TempDir*, int>> tables;  // folder, entry that holds the code there
        std::optional<SettingValue> value;
    };
    const Case cases[] = {
        {"only the system's", {{&system, 101}}, 100},
        {"the program's over the system's", {{&program, 1}, {&system, 101}}, -100},
        {"the player's over the others", {{&player, 51}, {&program, 1}, {&system, 101}}, 0},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so each starts with no engine table in any of the folders.
        // Removing a file that is not there is no error.
        for (const auto* d : {&player, &program, &system})
            std::filesystem::remove(*d / "engine.sig");
        for (const auto& [folder, entry] : c.tables)
            writeEngine(folder->path(), "engine.sig", entry);
        const TableLoad load = loadSignatureTable(engine, folders());
        // Path and value are checked apart: the path says which file was chosen, the value that
        // its content was the one judged.
        EXPECT_EQ(load.path, c.tables.front().first->path() / "engine.sig") << c.name;
        EXPECT_EQ(judgeCode(code, load).value, c.value) << c.name;
    }
}

TEST_F(TableSearchTest, ADamagedTableFoundFirstIsReportedNotPassedOver)
{
    // An intact table further down, holding the code at entry 1. If the search moved on past the
    // damaged one, the outcome would be a found value and not an error.
    writeEngine(program.path(), "engine.sig", 1);
    // 100 bytes are 25 whole entries, while the code was put at byte 400; hence "25 of 101" in the
    // message.
    writeEngine(player.path(), "engine.sig", 101, 4 * 25);  // short: the code's entry is cut off
    const SettingOutcome shortOne = LookUpSetting(engine, code, folders());
    EXPECT_EQ(shortOne.status, SettingStatus::notInShortTable);
    EXPECT_EQ(describeMissing(engine, shortOne), "not found in engine.sig, which holds 25 of 101 entries");

    std::filesystem::remove(player / "engine.sig");
    // A folder bearing the table's name exists but cannot be read as a table. That has to count as
    // unreadable, not as missing, and the error has to name the player's path although the
    // program's table is still intact.
    std::filesystem::create_directory(player / "engine.sig");
    const SettingOutcome folder = LookUpSetting(engine, code, folders());
    EXPECT_EQ(folder.status, SettingStatus::tableUnreadable);
    EXPECT_EQ(folder.tableError->path, player / "engine.sig");
}

TEST_F(TableSearchTest, AMissingTableNamesTheFoldersAndWhereToPutIt)
{
    // No table was written in this test, so all three folders are searched in vain and all three
    // are named, in search order.
    const SettingOutcome outcome = LookUpSetting(engine, code, folders());
    EXPECT_EQ(outcome.status, SettingStatus::tableMissing);
    EXPECT_EQ(describeMissing(engine, outcome), "table engine.sig is missing: engine.sig is not in " +
                                                    pathText(player.path()) + ", " + pathText(program.path()) + " or " +
                                                    pathText(system.path()) + "; put the tables in " +
                                                    pathText(player.path()));
    // One folder alone (a --tables DIR) says only that folder.
    EXPECT_EQ(describeMissing(engine, LookUpSetting(engine, code, program.path())),
              "table engine.sig is missing from " + pathText(program.path()));
}

TEST_F(TableSearchTest, NamesThatDifferOnlyInCase)
{
#ifdef _WIN32
    GTEST_SKIP() << "names that differ only in case are one name here";
#endif
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> files;  // in the player's folder: name, entry of the code
        std::string used;
        std::optional<SettingValue> value;
        bool warned;
    };
    // In byte order capitals come before small letters: "ENGINE.SIG" beats "Engine.Sig" at the
    // second letter and "engine.SIG" at the first. The last case lists it last, so being written
    // first cannot be what makes it win.
    const Case cases[] = {
        {"a variant stands for the name", {{"ENGINE.SIG", 1}}, "ENGINE.SIG", -100, false},
        {"the exact name wins", {{"Engine.sig", 1}, {"engine.sig", 101}}, "engine.sig", 100, false},
        {"of several variants the first in byte order, with a warning",
         {{"engine.SIG", 101}, {"Engine.Sig", 51}, {"ENGINE.SIG", 1}},
         "ENGINE.SIG",
         -100,
         true},
    };
    for (const auto& c : cases) {
        // Empties the folder whatever the names are, since removing "engine.sig" alone would leave
        // the other spellings of the previous case behind.
        for (const auto& entry : std::filesystem::directory_iterator(player.path()))
            std::filesystem::remove(entry.path());
        for (const auto& [name, entry] : c.files)
            writeEngine(player.path(), name, entry);
        // Entry 51 reads as 0, a value no case expects, so falling through to this folder would
        // show in the value as well as in the path.
        writeEngine(program.path(), "engine.sig", 51);  // never reached: the player's folder holds one
        const TableLoad load = loadSignatureTable(engine, folders());
        EXPECT_EQ(load.path, player / c.used) << c.name;
        EXPECT_EQ(judgeCode(code, load).value, c.value) << c.name;
        // An exact name beside a variant is no ambiguity and has to stay silent; a warning is due
        // just where a choice between variants was made.
        EXPECT_EQ(!load.warning.empty(), c.warned) << c.name << ": " << load.warning;
        if (c.warned) {
            EXPECT_NE(load.warning.find("took ENGINE.SIG"), std::string::npos) << load.warning;
        }
    }
}

TEST_F(TableSearchTest, SamplesAndTablesCopiedFromWindowsAreFound)
{
#ifdef _WIN32
    GTEST_SKIP() << "names that differ only in case are one name here";
#endif
    const TuningParameter& aero = *findParameter("aero");
    demo::writeSamples(player.path(), set, aero);
    // Renames while iterating, so a file may turn up again under its new name. Its upper-case form
    // is then the name it already has, and the rename changes nothing.
    for (const auto& entry : std::filesystem::directory_iterator(player.path())) {
        std::string upper = entry.path().filename().string();
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        std::filesystem::rename(entry.path(), player / upper);
    }
    // A table of full size but all zeros, so the byte comparison below fails unless the build
    // really replaced its content.
    demo::writeFile(player / "AERO.SIG", demo::Bytes(404, 0));
    const ToolOutcome outcome = BuildAeroTable(player.path());
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    // The table already there, whatever its case, is the one replaced: no second table beside it.
    EXPECT_EQ(outcome.written, player / "AERO.SIG");
    EXPECT_FALSE(std::filesystem::exists(player / "aero.sig"));
    EXPECT_EQ(testing::readBytes(player / "AERO.SIG"), set.of(aero));

    // And its text: "AERO.TXT" there is the one written.
    demo::writeFile(player / "AERO.TXT", demo::Bytes(3, 'x'));
    // Reads the AERO.SIG built just above, so this step depends on the build having succeeded.
    const ToolOutcome dumped = DumpAeroTable(player.path());
    ASSERT_FALSE(dumped.error) << dumped.error->message();
    EXPECT_EQ(dumped.written, player / "AERO.TXT");
    EXPECT_FALSE(std::filesystem::exists(player / "aero.txt"));
    EXPECT_EQ(testing::readText(player / "AERO.TXT"), *formatTableDump(aero, set.of(aero)));

    // The command line's build-table the same: ENGINE.SIG is replaced, not joined by engine.sig.
    demo::writeSamples(program.path(), set, engine);
    // The samples keep their own names here; only the table already present is in capitals.
    demo::writeFile(program / "ENGINE.SIG", demo::Bytes(404, 0));
    const auto built = testing::runProgram(testing::cliProgram(), {"build-table", "engine", pathText(program.path())});
    EXPECT_EQ(built.exitCode, 0) << built.err;
    EXPECT_FALSE(std::filesystem::exists(program / "engine.sig"));
    EXPECT_EQ(testing::readBytes(program / "ENGINE.SIG"), set.of(engine));
}

// ---- the command line --------------------------------------------------------

// What cannot hold a table hides none further down: a folder the search
// cannot enter is told once, a dangling link is named as one.
TEST_F(TableSearchTest, UnsearchableFoldersAndDanglingLinksArePassedOver)
{
    const std::string tooLong(300, 'x');  // longer than any file system takes as one name
    // Only the copy `f` has the unusable folder in front. Later calls to folders() search the real
    // player's folder again.
    TableFolders f = folders();
    f.folders.front() = player / tooLong;
    f.playerFolder = f.folders.front();
    writeEngine(system.path(), "engine.sig", 101);
    const TableLoad load = loadSignatureTable(engine, f);
    ASSERT_FALSE(load.error) << load.error->message();
    EXPECT_EQ(load.path, system / "engine.sig");
#ifndef _WIN32  // where the system says "not found" of such a name, there is nothing to tell
    ASSERT_EQ(load.unsearchable.size(), 1u);
    EXPECT_NE(load.unsearchable.front().find("cannot search " + pathText(player / tooLong)), std::string::npos)
        << load.unsearchable.front();
#endif

    if (testing::symlinksWork()) {
        // "gone.sig" is never created, so the link dangles: the name is present in the folder, but
        // there is no file behind it.
        std::filesystem::create_symlink(player / "gone.sig", player / "engine.sig");
        const TableLoad passed = loadSignatureTable(engine, folders());
        EXPECT_EQ(passed.path, system / "engine.sig");
        EXPECT_EQ(passed.warning, pathText(player / "engine.sig") + ": a link to a missing file, passed over");
#ifndef _WIN32
        // Taking this variant would give the player's path. The dangling exact name still blocks
        // it, and the search goes on to the system's folder.
        writeEngine(player.path(), "ENGINE.SIG", 1);  // a variant is no stand-in for a name that is there
        EXPECT_EQ(loadSignatureTable(engine, folders()).path, system / "engine.sig");
        std::filesystem::remove(player / "ENGINE.SIG");
#endif
        // With the last readable table gone the outcome turns into tableMissing, and the message
        // still has to mention the link, which explains why a name seen in the folder did not
        // help.
        std::filesystem::remove(system / "engine.sig");
        const SettingOutcome missing = LookUpSetting(engine, code, folders());
        EXPECT_EQ(missing.status, SettingStatus::tableMissing);
        EXPECT_NE(describeMissing(engine, missing).find(pathText(player / "engine.sig") + ": a link to a missing file"),
                  std::string::npos)
            << describeMissing(engine, missing);
    }

#ifndef _WIN32
    // The command line tells the folder once, whatever number of tables it hid.
    std::filesystem::copy_file(testing::cliProgram(), program / testing::cliProgram().filename());
    // The tables go into a "zelvaro" folder because the search adds that name to each entry of
    // XDG_DATA_DIRS.
    demo::writeTables(system / "shared" / "zelvaro", set);
    const testing::ScopedEnvironment environment(
        {{"XDG_DATA_HOME", pathText(player / tooLong)}, {"XDG_DATA_DIRS", pathText(system / "shared")}});
    const auto tables = testing::runProgram(program / testing::cliProgram().filename(), {"tables"});
    EXPECT_EQ(tables.exitCode, 0) << tables.out << tables.err;
    EXPECT_NE(tables.out.find("engine.sig: " + pathText(system / "shared" / "zelvaro" / "engine.sig")),
              std::string::npos)
        << tables.out;
    const auto told = tables.out.find("cannot search");
    // Has to stop the test on failure: npos + 1 wraps round to 0, and the next search would start
    // over from the beginning.
    ASSERT_NE(told, std::string::npos) << tables.out;
    EXPECT_EQ(tables.out.find("cannot search", told + 1), std::string::npos) << tables.out;
    // Named alone (--tables), such a folder holds no table that could be read: none is called missing.
    const auto only = testing::runProgram(program / testing::cliProgram().filename(),
                                          {"tables", "--tables", pathText(player / tooLong)});
    EXPECT_EQ(only.exitCode, 1);
    EXPECT_NE(only.out.find("engine.sig: cannot be read (" + pathText(player / tooLong / "engine.sig")),
              std::string::npos)
        << only.out;
    EXPECT_EQ(only.out.find("missing"), std::string::npos) << only.out;
#endif
}

TEST_F(TableSearchTest, CommandLineSearchesThePlayersFolderThenItsOwn)
{
    TempDir games;
    demo::writeDemoGames(games.path(), set);
    // The program searches the folder it lies in, so running a copy makes the fixture's temporary
    // folder its own and keeps tables beside the built program out of the result.
    std::filesystem::copy_file(testing::cliProgram(), program / testing::cliProgram().filename());
    const auto cli = program / testing::cliProgram().filename();
#ifdef _WIN32
    const testing::ScopedEnvironment environment({{"APPDATA", pathText(system.path())}});
    const auto playerFolder = system / "Zelvaro";
#else
    const testing::ScopedEnvironment environment(
        {{"XDG_DATA_HOME", pathText(system.path())}, {"XDG_DATA_DIRS", pathText(system / "shared")}});
    // In this test the fixture's `system` folder plays the user's data folder, and the player's
    // tables lie in a subfolder of it.
    const auto playerFolder = system / "zelvaro";
#endif
    // Six tables the player added, one beside the program.
    demo::writeTables(playerFolder, set);
    // Moved, not copied: decoding the tires now works only if the search goes on from the player's
    // folder to the program's.
    std::filesystem::rename(playerFolder / "tires.sig", program / "tires.sig");
    const auto run = testing::runProgram(cli, {"decode", "--json", pathText(games / "Street race.rp3")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"tires\":100"), std::string::npos) << run.out;
#ifndef _WIN32
    // What the search passed over or chose between, decode says.
    if (testing::symlinksWork()) {
        // The link takes the place of the moved table, so the program's copy is still the one read
        // and decoding succeeds with a warning.
        std::filesystem::create_symlink(playerFolder / "gone.sig", playerFolder / "tires.sig");
        // Leaves two variants and no exact name, which calls for the warning; "AERO.SIG" comes
        // first in byte order.
        std::filesystem::rename(playerFolder / "aero.sig", playerFolder / "AERO.SIG");
        std::filesystem::copy_file(playerFolder / "AERO.SIG", playerFolder / "Aero.sig");
        const auto warned = testing::runProgram(cli, {"decode", "--json", pathText(games / "Street race.rp3")});
        EXPECT_EQ(warned.exitCode, 0) << warned.err;
        EXPECT_NE(warned.err.find("zelvaro-cli: warning: " + pathText(playerFolder / "tires.sig") +
                                  ": a link to a missing file, passed over\n"),
                  std::string::npos)
            << warned.err;
        EXPECT_NE(warned.err.find("zelvaro-cli: warning: several names in " + pathText(playerFolder) +
                                  " stand for aero.sig: AERO.SIG Aero.sig; took AERO.SIG\n"),
                  std::string::npos)
            << warned.err;
        // Puts the player's folder back as it was, since the listings below expect a plain
        // aero.sig there and no link for tires.
        std::filesystem::remove(playerFolder / "tires.sig");
        std::filesystem::remove(playerFolder / "Aero.sig");
        std::filesystem::rename(playerFolder / "AERO.SIG", playerFolder / "aero.sig");
    }
#endif

    const auto tables = testing::runProgram(cli, {"tables"});
    EXPECT_EQ(tables.exitCode, 0) << tables.out << tables.err;
    EXPECT_NE(tables.out.find("engine.sig: " + pathText(playerFolder / "engine.sig") + ", 101 of 101 entries\n"),
              std::string::npos)
        << tables.out;
    EXPECT_NE(tables.out.find("tires.sig: " + pathText(program / "tires.sig") + ", 11 of 11 entries\n"),
              std::string::npos)
        << tables.out;
    EXPECT_NE(tables.out.find("Put tables in " + pathText(playerFolder) + "\n"), std::string::npos) << tables.out;
    EXPECT_EQ(tables.out.find("build-tables"), std::string::npos) << "all seven are there: " << tables.out;
    // One missing: the way to make them is named.
    std::filesystem::remove(program / "tires.sig");
    // A missing table makes the listing exit with 1, and the advice that was absent while all
    // seven were there now appears.
    const auto missing = testing::runProgram(cli, {"tables"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("No tables? Make all seven from 101 of your own saves: zelvaro-cli build-tables "
                               "SAMPLE_FOLDER, or \"Make tables from saves...\" in the window (Ctrl+Shift+T)\n"),
              std::string::npos)
        << missing.out;
#ifndef _WIN32
    // Started through a link elsewhere, it is still the program's own folder that is searched.
    if (testing::symlinksWork()) {
        TempDir elsewhere;
        // The link's folder must not turn up in the output at all: the program has to follow the
        // link to the folder where it really lies.
        std::filesystem::create_symlink(cli, elsewhere / cli.filename());
        const auto linked = testing::runProgram(elsewhere / cli.filename(), {"tables"});
        EXPECT_NE(linked.out.find("\n  " + pathText(program.path()) + "\n"), std::string::npos) << linked.out;
        EXPECT_EQ(linked.out.find(pathText(elsewhere.path())), std::string::npos) << linked.out;
    }
#endif
    // One folder a line, as a name may hold spaces.
    EXPECT_NE(tables.out.find("Searched, in this order:\n  " + pathText(playerFolder) + "\n  " +
                              pathText(program.path()) + "\n"),
              std::string::npos)
        << tables.out;

    // A damaged table alone makes the listing fail; with a missing one too, it says why for each.
    demo::writeFile(program / "tires.sig", set.of(*findParameter("tires")));
    // 100 bytes again make 25 of 101 entries. With tires.sig just put back, this short table is
    // the only reason left for the exit code of 1.
    demo::writeFile(playerFolder / "aero.sig", demo::Bytes(100, 0));
    const auto shortOnly = testing::runProgram(cli, {"tables"});
    EXPECT_EQ(shortOnly.exitCode, 1) << shortOnly.out;
    std::filesystem::remove(program / "tires.sig");
    const auto bad = testing::runProgram(cli, {"tables"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(
        bad.out.find("aero.sig: " + pathText(playerFolder / "aero.sig") + ", 25 of 101 entries (damaged: too short)"),
        std::string::npos)
        << bad.out;
    const auto missingLine = bad.out.find("tires.sig: missing (tires.sig is not in " + pathText(playerFolder));
    // Needed before the substr below, which throws if its start is npos.
    ASSERT_NE(missingLine, std::string::npos) << bad.out;
    // Cuts out the one line to look in, because the program's folder also stands in the list of
    // searched folders and would be found there in any case.
    EXPECT_NE(bad.out.substr(missingLine, bad.out.find('\n', missingLine) - missingLine).find(pathText(program.path())),
              std::string::npos)
        << bad.out;
    // --tables DIR is that folder alone.
    const auto only = testing::runProgram(cli, {"tables", "--tables", pathText(program.path())});
    EXPECT_EQ(only.exitCode, 1);
    EXPECT_NE(only.out.find("engine.sig: missing (" + pathText(program / "engine.sig")), std::string::npos) << only.out;
}

}  // namespace
}  // namespace zelvaro
