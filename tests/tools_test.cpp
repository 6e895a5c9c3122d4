/*
 * Checks building a signature table from numbered sample files, dumping a table as text, and the
 * command line program that does both. The library tests write generated samples or raw table
 * bytes into a temporary folder, run one tool there, then compare the resulting files byte for
 * byte with the generated tables. The failure tests snapshot the folder before the call and expect
 * an equal snapshot after it, so a failed tool must change nothing. The command line tests repeat
 * this through a child process, judged by exit code, standard output, standard error and the files
 * it leaves. The sizes follow from four bytes per entry: 101 aero entries make 404 bytes and 11
 * tires entries make 44.
 */
#include <gtest/gtest.h>

#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "decoder/signature_table.h"
#include "demo/demo_data.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tools/sample_names.h"
#include "tools/table_tools.h"

namespace zelvaro {
namespace {

using demo::Bytes;
using testing::readBytes;
using testing::snapshot;
using testing::TempDir;

// Both references are bound before the tests run and shared by them. The pointer from
// findParameter is dereferenced unchecked, so these names must stay known to it.
const TuningParameter& aero = *findParameter("aero");
const TuningParameter& tires = *findParameter("tires");

// Splits at each CR LF and drops the terminators. For "a\r\nb\r\n" the start moves 0, 3, 6, and 6
// is the text's size, so nothing is left over. An unterminated tail is not returned but fails the
// check, while a lone LF stays inside its line and shows up in the caller's comparison.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text must end in CR LF";
    return out;
}

TEST(SampleNamesTest, TwoDigitsAtLeast)
{
    // The width is a minimum: 9 is padded to two digits, while 100 and 101 simply grow to three.
    const std::pair<int, const char*> cases[] = {{1, "01.rp3"},  {9, "09.rp3"},    {10, "10.rp3"},
                                                 {99, "99.rp3"}, {100, "100.rp3"}, {101, "101.rp3"}};
    for (const auto& [k, name] : cases)
        EXPECT_EQ(sampleFileName(k), name);
}

// Gives each test a fresh folder already holding the aero samples, made from the same table set
// the results are compared with. Both members exist before SetUp runs, which uses them.
class BuildTableTest : public ::testing::Test {
protected:
    void SetUp() override { demo::writeSamples(folder.path(), set, aero); }

    demo::TableSet set = demo::makeTables(21);
    TempDir folder;
};

TEST_F(BuildTableTest, EverySampleDecodesToItsOwnSetting)
{
    const ToolOutcome outcome = BuildAeroTable(folder.path());
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    EXPECT_EQ(outcome.written, folder / "aero.sig");
    EXPECT_EQ(readBytes(folder / "aero.sig"), set.of(aero));
    // The table in a table folder decodes every sample's aero code to the sample's setting.
    for (int k = 1; k <= aero.entryCount; ++k) {
        // Takes the four code bytes straight from the sample file, so the new table is checked
        // against what the samples hold and not just against the generated table.
        const Bytes sample = readBytes(folder / sampleFileName(k));
        TuningCode code;
        std::copy_n(sample.begin() + aero.codeOffset, 4, code.begin());
        EXPECT_EQ(LookUpSetting(aero, code, folder.path()).value, aero.valueOfEntry(k)) << k;
    }
}

TEST_F(BuildTableTest, TiresTableFromElevenSamples)
{
    TempDir tireSamples;
    demo::writeSamples(tireSamples.path(), set, tires);
    // Tires has 11 entries, so sample 12 is absent here; a build that read on past the eleventh
    // sample would fail.
    EXPECT_FALSE(std::filesystem::exists(tireSamples / "12.rp3"));
    const ToolOutcome outcome = buildTable(tires, tireSamples.path(), tireSamples / "tires.sig");
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    EXPECT_EQ(readBytes(tireSamples / "tires.sig"), set.of(tires));
    EXPECT_EQ(LookUpSetting(tires, set.code(tires, 3), tireSamples.path()).value, SettingValue{-60});
}

TEST_F(BuildTableTest, BytesOfALongerOldTableBeyondTheEntriesAreKept)
{
    Bytes old(500);
    // A varied pattern makes a shifted or refilled tail visible: byte 404, the first one to be
    // kept, is 5252 mod 256 = 132.
    for (std::size_t i = 0; i < old.size(); ++i)
        old[i] = static_cast<std::uint8_t>(i * 13);
    demo::writeFile(folder / "aero.sig", old);
    const ToolOutcome outcome = BuildAeroTable(folder.path());
    ASSERT_FALSE(outcome.error);
    // The old 500 bytes less the 404 that the entries take.
    EXPECT_EQ(outcome.keptBytes, 96u);
    const Bytes now = readBytes(folder / "aero.sig");
    ASSERT_EQ(now.size(), 500u);
    EXPECT_TRUE(std::equal(now.begin(), now.begin() + 404, set.of(aero).begin()));
    EXPECT_TRUE(std::equal(now.begin() + 404, now.end(), old.begin() + 404));
}

TEST_F(BuildTableTest, FailuresLeaveEveryFileAsItWas)
{
    // One way to spoil a good sample folder, with the error it must lead to. The spoil member is a
    // plain function pointer, so its lambdas cannot capture and get the folder as an argument.
    struct Case {
        const char* name;
        void (*spoil)(const TempDir&);
        const char* namedFile;  // in the error
        const char* reason;
        std::error_code code;
    };
    const auto noFile = std::make_error_code(std::errc::no_such_file_or_directory);
    // Hides the fixture's folder of the same name for the rest of this test; the cases work in
    // their own folders instead.
    const auto folder = std::make_error_code(std::errc::is_a_directory);
    const Case cases[] = {
        {"missing sample", [](const TempDir& d) { std::filesystem::remove(d / "57.rp3"); }, "57.rp3",
         "No such file or directory", noFile},
        {"last sample missing", [](const TempDir& d) { std::filesystem::remove(d / "101.rp3"); }, "101.rp3",
         "No such file or directory", noFile},
        {"short sample", [](const TempDir& d) { std::filesystem::resize_file(d / "09.rp3", 6722); }, "09.rp3",
         "6722 bytes", FileErrc::too_short},
        {"sample is a folder",
         [](const TempDir& d) {
             // The file has to go first, since a directory cannot be created under a name a file
             // still holds.
             std::filesystem::remove(d / "33.rp3");
             std::filesystem::create_directory(d / "33.rp3");
         },
         "33.rp3", "Is a directory", folder},
        {"table is a folder", [](const TempDir& d) { std::filesystem::create_directory(d / "aero.sig"); }, "aero.sig",
         "", folder},
    };
    for (const auto& c : cases) {
        TempDir d;
        demo::writeSamples(d.path(), set, aero);
        c.spoil(d);
        // Puts an old table there so that a failed build has something to lose. The case that made
        // aero.sig a folder already has that name taken.
        if (!std::filesystem::exists(d / "aero.sig"))
            demo::writeFile(d / "aero.sig", Bytes(404, 0xAB));
        // Taken after the spoiling, so only the build itself can make a difference.
        const auto before = snapshot(d.path());
        const ToolOutcome outcome = BuildAeroTable(d.path());
        ASSERT_TRUE(outcome.error) << c.name;
        EXPECT_EQ(outcome.error->path.filename(), c.namedFile) << c.name;
        EXPECT_NE(outcome.error->message().find(c.reason), std::string::npos)
            << c.name << ": " << outcome.error->message();
        EXPECT_EQ(outcome.error->code, c.code) << c.name;
        EXPECT_EQ(snapshot(d.path()), before) << c.name;
    }
}

TEST_F(BuildTableTest, MissingToolFolderIsNamedAndNotCreated)
{
    const auto missing = folder / "zelvaro";
    // Both calls finish while the list is being built, before the first check, so the existence
    // check after the loop covers the build and the dump alike.
    for (const ToolOutcome& outcome : {BuildAeroTable(missing), DumpAeroTable(missing)}) {
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->path, missing);
        EXPECT_EQ(outcome.error->reason(), "folder does not exist");
        EXPECT_EQ(outcome.error->code, std::errc::no_such_file_or_directory);
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(BuildTableTest, ReadOnlyOutputFolder)
{
    if (!testing::permissionsApply())
        GTEST_SKIP() << "running as root: permission bits do not stop writes";
    demo::writeFile(folder / "aero.sig", Bytes(404, 1));
    const auto before = snapshot(folder.path());
    // Without write permission the folder can be read but no entry in it created, renamed or
    // removed. The old table file keeps its own permissions, so a build that overwrote it in place
    // would succeed and fail this test.
    std::filesystem::permissions(folder.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const ToolOutcome outcome = BuildAeroTable(folder.path());
    // Restored before the first ASSERT, which would leave the test at once and the folder
    // read-only.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, std::errc::permission_denied);
    EXPECT_NE(outcome.error->reason().find("Permission denied"), std::string::npos);
    EXPECT_EQ(snapshot(folder.path()), before);
}

// Starts from an empty folder, as a dump reads only a table and needs no samples.
class DumpTableTest : public ::testing::Test {
protected:
    TempDir folder;
};

TEST_F(DumpTableTest, LinesAreExactlyOnePerByte)
{
    Bytes table(404);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint8_t>(i % 256);
    // Covers one, two and three digits, and values above 127, which would print as negative if the
    // bytes were taken as signed. Entry 3 starts at byte (3 - 1) * 4 = 8.
    const std::uint8_t entry3[] = {0, 17, 200, 255};
    std::copy(std::begin(entry3), std::end(entry3), table.begin() + 8);
    demo::writeFile(folder / "aero.sig", table);

    const ToolOutcome outcome = DumpAeroTable(folder.path());
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    const auto text = lines(testing::readText(folder / "aero.txt"));
    ASSERT_EQ(text.size(), 404u);
    EXPECT_EQ(text[0], "aero(1,1)=0");
    EXPECT_EQ(text[8], "aero(3,1)=0");
    EXPECT_EQ(text[9], "aero(3,2)=17");
    EXPECT_EQ(text[10], "aero(3,3)=200");
    EXPECT_EQ(text[11], "aero(3,4)=255");
    EXPECT_EQ(text[32], "aero(9,1)=32");
    // Byte 403 is in entry 403 / 4 + 1 = 101, at place 403 % 4 + 1 = 4, and holds 403 - 256 = 147.
    EXPECT_EQ(text[403], "aero(101,4)=147");
}

TEST_F(DumpTableTest, ZeroTableAndOtherParameters)
{
    const auto zero = lines(*formatTableDump(aero, Bytes(404, 0)));
    ASSERT_EQ(zero.size(), 404u);
    for (const auto& line : zero)
        EXPECT_EQ(line.substr(line.size() - 2), "=0") << line;
    const auto t = lines(*formatTableDump(tires, Bytes(44, 200)));
    ASSERT_EQ(t.size(), 44u);
    EXPECT_EQ(t.back(), "tires(11,4)=200");
    // One byte short of the 44 that 11 entries need gives no text at all, not a dump of the ten
    // whole entries.
    EXPECT_EQ(formatTableDump(tires, Bytes(43, 200)), std::nullopt);
}

TEST_F(DumpTableTest, BadTablesAreErrorsAndTheTextFileIsKept)
{
    struct Case {
        const char* name;
        // No value and 0 are different cases: the first writes no file, the second an empty one.
        std::optional<std::size_t> tableSize;  // none: no table
        const char* reason;
        std::error_code code;
    };
    // The reason counts whole entries: 403 bytes are 100 entries with 3 bytes left over, one entry
    // fewer than aero needs.
    const Case cases[] = {
        {"missing table", std::nullopt, "table does not exist",
         std::make_error_code(std::errc::no_such_file_or_directory)},
        {"empty table", 0, "holds 0 whole entries (0 bytes)", FileErrc::too_short},
        {"one byte short", 403, "holds 100 whole entries (403 bytes)", FileErrc::too_short},
    };
    for (const auto& c : cases) {
        TempDir d;
        if (c.tableSize)
            demo::writeFile(d / "aero.sig", Bytes(*c.tableSize, 9));
        // An earlier dump is in place, so a tool that opened its output before checking the table
        // would show up in the snapshot.
        testing::writeText(d / "aero.txt", "an older dump\r\n");
        const auto before = snapshot(d.path());
        const ToolOutcome outcome = DumpAeroTable(d.path());
        ASSERT_TRUE(outcome.error) << c.name;
        EXPECT_EQ(outcome.error->path, d / "aero.sig") << c.name;
        EXPECT_NE(outcome.error->reason().find(c.reason), std::string::npos)
            << c.name << ": " << outcome.error->reason();
        EXPECT_EQ(outcome.error->code, c.code) << c.name;
        EXPECT_EQ(snapshot(d.path()), before) << c.name;
    }
}

TEST_F(DumpTableTest, LongerTableDumpsItsEntriesOnly)
{
    // 500 bytes would make 125 entries, but the dump must stop at aero's 101.
    demo::writeFile(folder / "aero.sig", Bytes(500, 3));
    // An older, longer dump there: the text is written from scratch, nothing of it stays.
    testing::writeText(folder / "aero.txt", std::string(100000, 'x'));
    ASSERT_FALSE(DumpAeroTable(folder.path()).error);
    const std::string text = testing::readText(folder / "aero.txt");
    EXPECT_EQ(lines(text).size(), 404u);
    EXPECT_EQ(text.find('x'), std::string::npos);
    EXPECT_TRUE(text.ends_with("aero(101,4)=3\r\n")) << text.substr(text.size() - 40);
}

// ---- the command line --------------------------------------------------

TEST(CliTableTest, BuildThenDumpAnyParameter)
{
    const auto set = demo::makeTables(5);
    TempDir d;
    demo::writeSamples(d.path(), set, tires);
    auto run = testing::runProgram(testing::cliProgram(), {"build-table", "tires", d.path().string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find((d / "tires.sig").string()), std::string::npos) << run.out;
    EXPECT_EQ(readBytes(d / "tires.sig"), set.of(tires));
    // Built again over a longer table, it says what it kept of the old one.
    Bytes longer = set.of(tires);
    // 44 bytes of the right table plus 96 others. As the first part equals what the build writes,
    // the whole file must come out unchanged.
    longer.resize(longer.size() + 96, 0x5A);
    demo::writeFile(d / "tires.sig", longer);
    run = testing::runProgram(testing::cliProgram(), {"build-table", "tires", d.path().string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(", and kept the 96 bytes beyond them\n"), std::string::npos) << run.out;
    EXPECT_EQ(readBytes(d / "tires.sig"), longer);

    // With no --out the dump goes to standard output, and must match the library's text exactly,
    // CR LF included.
    run = testing::runProgram(testing::cliProgram(), {"dump-table", "tires", (d / "tires.sig").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, *formatTableDump(tires, set.of(tires)));

    run = testing::runProgram(testing::cliProgram(),
                              {"dump-table", "tires", (d / "tires.sig").string(), "--out", (d / "t.txt").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testing::readText(d / "t.txt"), *formatTableDump(tires, set.of(tires)));

    // The folder holds only the 11 tires samples, so an engine build gets through 01 to 11 and
    // stops at 12.rp3. Exit code 1 marks work that failed, against 2 for a wrong command line.
    run = testing::runProgram(testing::cliProgram(),
                              {"build-table", "engine", d.path().string(), "--out", (d / "e.sig").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("12.rp3"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(d / "e.sig"));
}

// "-", and any name of the process's own standard output, is standard
// output; any other FIFO or device is not a file to replace.
TEST(CliTableTest, StandardOutputAndOtherSpecialOutputs)
{
    const auto set = demo::makeTables(5);
    TempDir d;
    demo::writeSamples(d.path(), set, aero);
    std::vector<std::string> names{"-"};
#ifndef _WIN32
    // The test reads standard output through a pipe: these name that pipe.
    names.insert(names.end(), {"/dev/stdout", "/proc/self/fd/1"});
#endif
    for (const auto& out : names) {
        const auto built =
            testing::runProgram(testing::cliProgram(), {"build-table", "aero", d.path().string(), "--out", out});
        EXPECT_EQ(built.exitCode, 0) << out << ": " << built.err;
        // Standard output must hold the table's bytes and nothing else, so any message mixed into
        // it would fail here.
        EXPECT_EQ(Bytes(built.out.begin(), built.out.end()), set.of(aero)) << out;
        EXPECT_FALSE(std::filesystem::exists(d / "aero.sig")) << out;
    }
    // Without its samples it prints nothing, not a table of zeros.
    const TempDir none;
    const auto missing =
        testing::runProgram(testing::cliProgram(), {"build-table", "aero", none.path().string(), "--out", "-"});
    EXPECT_EQ(missing.exitCode, 1) << missing.err;
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("01.rp3"), std::string::npos) << missing.err;

    // Written only now, because the loop above checks that building to standard output leaves no
    // aero.sig in the folder.
    demo::writeFile(d / "aero.sig", set.of(aero));
    const std::string dumped = *formatTableDump(aero, set.of(aero));
    for (const auto& out : names) {
        const auto run =
            testing::runProgram(testing::cliProgram(), {"dump-table", "aero", (d / "aero.sig").string(), "--out", out});
        EXPECT_EQ(run.exitCode, 0) << out << ": " << run.err;
        EXPECT_EQ(run.out, dumped) << out;
    }
#ifndef _WIN32
    // Standard output a pipe (the capture above is a file, which a replacement could reach by name too).
    const auto piped = testing::runProgram("/bin/sh", {"-c", "\"$0\" dump-table aero \"$1\" --out /dev/stdout | cat",
                                                       testing::cliProgram().string(), (d / "aero.sig").string()});
    // The shell reports the status of the last command in a pipe, here cat, so it is the output
    // comparison that shows the dump worked.
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, dumped);
    // Standard output another file of the same file system: --out FILE, an old table there, is that file.
    demo::writeFile(d / "out.sig", Bytes(404, 7));
    // The shell takes the words after the script as $0 onwards: the program, the sample folder,
    // the --out file and the file that standard output is sent to.
    const auto toFile = testing::runProgram("/bin/sh", {"-c", "\"$0\" build-table aero \"$1\" --out \"$2\" > \"$3\"",
                                                        testing::cliProgram().string(), d.path().string(),
                                                        (d / "out.sig").string(), (d / "stdout.txt").string()});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_EQ(testing::readBytes(d / "out.sig"), set.of(aero));
    EXPECT_EQ(testing::readText(d / "stdout.txt").find("wrote"), 0u);  // what it did, not the table's bytes
    // Nothing reads from this FIFO, so a program that opened it for writing in the usual blocking
    // way would hang; it has to be refused by its type first.
    ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
    for (const auto& out : {(d / "fifo").string(), std::string("/dev/null")}) {
        const auto run =
            testing::runProgram(testing::cliProgram(), {"dump-table", "aero", (d / "aero.sig").string(), "--out", out});
        EXPECT_EQ(run.exitCode, 1) << out;
        EXPECT_EQ(run.err, "zelvaro-cli: " + out + ": not a regular file\n") << out;
    }
#endif
}

TEST(CliTableTest, UsageErrors)
{
    // In turn: no arguments after the command, an unknown parameter, no table file, and --out
    // without its value.
    const std::vector<std::string> cases[] = {
        {"build-table"},
        {"build-table", "suspension", "/tmp"},
        {"dump-table", "aero"},
        {"dump-table", "aero", "a.sig", "--out"},
    };
    for (const auto& args : cases) {
        const auto run = testing::runProgram(testing::cliProgram(), args);
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace zelvaro
