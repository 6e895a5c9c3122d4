/*
 * Checks the command-line decoder from the outside, by running the built program on generated
 * tables and game files and comparing exit status, standard output and standard error.
 * CliDecodeTest supplies the folders and the decode helper, while jsonLines, readCsv and
 * fromBase64 turn the three kinds of output back into values, so the tests compare data as a
 * consumer would read it. The two ParallelDecodeTest cases call the decoder and the batch reader
 * in process, because they need hooks and start positions that the command line does not offer.
 * Two rules run through the expectations: status 1 means something could not be read or written, 2
 * means wrong usage. Several tests change the fixture's folders before they run the program, so
 * the order of those steps matters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>
#include <sstream>

#include "batch/parallel_reader.h"
#include "batch/text_forms.h"
#include "cli/decode_command.h"
#include "decoder/file_io.h"
#include "decoder/game_folder.h"
#include "demo/demo_data.h"
#include "support/demo_folders.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "zelvaro/about.h"

namespace zelvaro {
namespace {

using testing::runProgram;
using testing::TempDir;

// Expects one complete JSON document per line. A line that is not valid JSON, a blank one
// included, makes the parser throw, which fails the calling test without a check of its own.
std::vector<nlohmann::json> jsonLines(const std::string& out)
{
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    // getline drops the line end and yields no extra empty line after the last one, so N lines of
    // output give N documents.
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The demo folders come in as a base class, so tests use tables, games and set directly.
// GoogleTest builds a new fixture object for each test.
class CliDecodeTest : public ::testing::Test, protected testing::DemoFolders {
protected:
    // Takes the arguments by value because it adds to them; a caller may go on using its own list,
    // as the exit status test does when it counts lines.
    testing::ProgramRun decode(std::vector<std::string> args)
    {
        // The subcommand and the tables folder go in front, so callers pass just options and
        // paths. A test that needs another tables folder, or none, must call runProgram itself.
        args.insert(args.begin(), {"decode", "--tables", tables.path().string()});
        return runProgram(testing::cliProgram(), args);
    }
};

TEST_F(CliDecodeTest, JsonGivesTheSettingsFilesWereMadeWith)
{
    const auto demoGames = demo::demoGames();
    std::vector<std::string> args{"--json"};
    for (const auto& game : demoGames)
        args.push_back((games / game.name).string());
    // Both folders are recorded before the run and compared at the end: decoding must leave its
    // inputs as they were.
    const auto before = testing::snapshot(tables.path());
    const auto gamesBefore = testing::snapshot(games.path());
    const auto run = decode(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto lines = jsonLines(run.out);
    // An assertion that ends the test, since the loop below indexes demoGames with the same i. It
    // also relies on output lines following the order of the arguments.
    ASSERT_EQ(lines.size(), demoGames.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& game = demoGames[i];
        EXPECT_EQ(lines[i]["file"], (games / game.name).string());
        for (const auto& p : kTuningParameters) {
            const auto& got = lines[i]["settings"][std::string(p.key)];
            // An unset value marks a setting the tables cannot supply, which must appear as a JSON
            // null and not as a number such as 0.
            const auto& want = game.settings[p.index()];
            if (want) {
                EXPECT_EQ(got, *want) << game.name << ' ' << p.key;
            } else {
                EXPECT_TRUE(got.is_null()) << game.name << ' ' << p.key;
            }
        }
    }
    // Tied to the order of demoGames: the last game has to be one whose brakes value is not in the
    // table. Reordering the demo data would break this line.
    EXPECT_EQ(lines.back()["missing"]["brakes"], "not found in brakes.sig");
    EXPECT_EQ(testing::snapshot(tables.path()), before);
    EXPECT_EQ(testing::snapshot(games.path()), gamesBefore);
}

TEST_F(CliDecodeTest, FolderStandsForItsGameFilesInNameOrder)
{
    TempDir dir;
    // The same bytes go into each file, so whether a file is listed depends on its name alone. The
    // extension is matched in any letter case, while notes.txt and a file called just rp3 stay
    // out.
    const auto bytes = demo::makeGameFile(set, demo::sameSettings(0), 1);
    // Byte order would put "Basel.rp3" before "a2.rp3".
    for (const char* name : {"b.rp3", "A.RP3", "c.Rp3", "Basel.rp3", "a2.rp3", "notes.txt", "rp3"})
        demo::writeFile(dir / name, bytes);
    // A folder whose name ends in .rp3 must be passed over, not opened as a game file. The
    // dangling link below is different: it is listed and then reported as an error.
    std::filesystem::create_directory(dir / "sub.rp3");
    const bool links = testing::symlinksWork();
    if (links)
        std::filesystem::create_symlink(dir / "gone", dir / "dangling.rp3");
    else
        std::cout << "no dangling link in the folder: " << testing::kNoSymlinks << '\n';
    const auto run = decode({"--json", dir.path().string()});
    EXPECT_EQ(run.exitCode, links ? 1 : 0) << "the dangling link cannot be read";
    std::vector<std::string> files;
    for (const auto& line : jsonLines(run.out))
        files.push_back(line["file"]);
    std::vector<std::string> expected;
    // Letter case is ignored in the order: a2 comes before b, and b.rp3 before Basel.rp3 because
    // the dot sorts before the letter a.
    for (const char* name : {"A.RP3", "a2.rp3", "b.rp3", "Basel.rp3", "c.Rp3"})
        expected.push_back((dir / name).string());
    // Added last because dangling sorts after c.Rp3, so the list stays in the expected order.
    if (links)
        expected.push_back((dir / "dangling.rp3").string());
    EXPECT_EQ(files, expected);
    if (links) {
        EXPECT_NE(run.err.find("dangling.rp3: No such file or directory"), std::string::npos) << run.err;
    }
}

TEST_F(CliDecodeTest, NamesOutsideTheCodePageArriveWhole)
{
    // Polish letters and an en dash: outside the code page of a Western
    // Windows, so they survive only as wide arguments.
    TempDir root;
    const auto folder = root / pathFromUtf8("Tabele – Łódź");
    std::filesystem::create_directory(folder);
    demo::writeTables(folder, set);
    const auto game = games / pathFromUtf8("Łódź żółć 3.rp3");
    std::filesystem::copy_file(games / "Monza qualifying.rp3", game);

    // Run directly, because both the tables folder and the game file carry the difficult names
    // here. The settings checked below show that both were really opened, not just echoed.
    auto run = runProgram(testing::cliProgram(), {"decode", "--json", "--tables", pathText(folder), pathText(game)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0]["file"], pathText(game));
    EXPECT_EQ(lines[0]["settings"]["engine"], -38);
    EXPECT_EQ(lines[0]["settings"]["tires"], -60);

    // The text format writes the path through its own route, so its first line is compared as
    // well.
    run = runProgram(testing::cliProgram(), {"decode", "--tables", pathText(folder), pathText(game)});
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), pathText(game));
}

#ifndef _WIN32
std::string fromBase64(const std::string& text)
{
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    std::uint32_t group = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=')
            break;
        // Old bits are shifted out at the top of the unsigned group without harm, since at most 12
        // bits are still needed at one time.
        group = group << 6 | static_cast<std::uint32_t>(digits.find(c));
        // The count is raised before the test and lowered inside the shift, so after a byte is
        // taken bits holds what is left over: 0, 2 or 4.
        if ((bits += 6) >= 8)
            bytes += static_cast<char>((group >> (bits -= 8)) & 0xFF);
    }
    return bytes;
}

TEST_F(CliDecodeTest, NamesThatAreNotUtf8StayExact)
{
    // The byte FF cannot occur in UTF-8. The hex escape ends before the n, which is not a hex
    // digit; a name going on with a to f would be read as part of the escape.
    const std::string name = "bad\xffname.rp3";
    std::filesystem::copy_file(games / "Monza qualifying.rp3", games / name);
    const auto run = decode({"--json", games.path().string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    bool seen = false;
    for (const auto& line : jsonLines(run.out)) {  // the parser insists on valid UTF-8
        // The demo games in the same folder have ordinary names and carry no file_bytes, so they
        // are skipped here.
        if (!line.contains("file_bytes"))
            continue;
        seen = true;
        // The readable field holds U+FFFD in place of the bad byte, so it no longer names the file
        // on disk. The bytes field beside it holds the whole path, not just the file name.
        EXPECT_EQ(line["file"], (games / "bad\uFFFDname.rp3").string()) << line;
        const std::string exact = fromBase64(line["file_bytes"]);
        EXPECT_EQ(exact, (games / name).string());
        // The round trip that gives the field its use: the decoded bytes, passed back as an
        // argument, must open the same file.
        EXPECT_EQ(decode({"--json", exact}).exitCode, 0) << "the exact name opens the file";
        EXPECT_EQ(line["settings"]["engine"], -38);
    }
    // Without this check the loop could skip each line and the test would pass having compared
    // nothing.
    EXPECT_TRUE(seen) << run.out;
    EXPECT_EQ(jsonLines(decode({"--json", (games / "Baseline.rp3").string()}).out).at(0).count("file_bytes"), 0u);
    // A control character is escaped (raw, the line would be no JSON), and a
    // name that is UTF-8 but not ASCII needs no exact bytes beside it.
    for (const char* other : {"unit\x1fsep.rp3", "\xc5\xbb\xc3\xb3\xc5\x82w.rp3"}) {
        std::filesystem::copy_file(games / "Monza qualifying.rp3", games / other);
        const auto line = jsonLines(decode({"--json", (games / other).string()}).out).at(0);
        EXPECT_EQ(line["file"], (games / other).string());
        EXPECT_EQ(line.count("file_bytes"), 0u) << line;
    }

    // Text output has no second field for the exact name, so the byte is written as three octal
    // digits: FF is 377.
    const auto text = decode({(games / name).string()});
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')), (games / "bad\\377name.rp3").string())
        << "text output escapes the byte, as ls does";
}

TEST_F(CliDecodeTest, WriteErrorsAreReported)
{
    TempDir samples;
    demo::writeSamples(samples.path(), set, *findParameter("tires"));
    // Enough files for several readers' blocks: a failed write stops them all, or the run never ends.
    TempDir many;
    // By the figures in the parallel test below, 3,000 files make 47 blocks of 64, while two
    // readers may have eight blocks waiting. The readers are therefore still busy, or blocked on a
    // full queue, when the write fails.
    for (int i = 0; i < 3000; ++i)
        std::filesystem::copy_file(games / "Monza qualifying.rp3", many / ("lap " + std::to_string(i) + ".rp3"));
    // One entry for each way of writing to standard output that is tested: text with and without
    // extra readers, JSON, the two table commands and the version line.
    const std::vector<std::string> commands[] = {
        {"decode", "--tables", tables.path().string(), games.path().string()},
        {"decode", "--jobs", "2", "--tables", tables.path().string(), many.path().string()},
        {"decode", "--json", "--tables", tables.path().string(), games.path().string()},
        {"dump-table", "aero", (tables / "aero.sig").string()},
        {"build-table", "tires", samples.path().string()},
        {"--version"},
    };
    for (const auto& args : commands) {
        const auto full = runProgram(testing::cliProgram(), args, {}, testing::StandardOutputTo::fullDevice);
        EXPECT_EQ(full.exitCode, 1) << args[0];
        // An exact match, so a failed write is reported once, however many lines were still to
        // come.
        EXPECT_EQ(full.err, "zelvaro-cli: write error: No space left on device\n") << args[0];
        // A reader that has gone ends the output, quietly.
        const auto closed = runProgram(testing::cliProgram(), args, {}, testing::StandardOutputTo::closedPipe);
        EXPECT_EQ(closed.exitCode, 0) << args[0];
        EXPECT_EQ(closed.err, "") << args[0];
    }
}
#endif

// A reader of RFC 4180 as a spreadsheet reads it: records end in CR LF,
// quoted fields may hold commas, line ends and doubled quotes.
std::vector<std::vector<std::string>> readCsv(const std::string& text)
{
    // Starts with one record holding one empty field, so the loop has a field to append to from
    // the first character.
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Fetched anew for each character, because a comma or a line end adds an element and may
        // move the earlier ones in memory.
        auto& field = records.back().back();
        if (quoted) {
            // Inside quotes a doubled quote stands for one: the field "a""b" reads as a"b. The
            // look-ahead has to come before the test for a closing quote, or the field would end
            // at the first of the pair.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Steps over the LF, since the pair is one record end. The new record starts with one
            // empty field, as the first did.
            ++i;
            records.emplace_back(1);
        } else if (c == '\r' || c == '\n') {
            // Recorded as a failure but kept in the field, so reading goes on and the later checks
            // still have records to show.
            ADD_FAILURE() << "a line break outside quotes, which spreadsheets take for a new record: " << field;
            field += c;
        } else {
            field += c;
        }
    }
    EXPECT_FALSE(quoted) << "a quoted field is not closed";
    // The final CR LF opens one more record, which must be empty: "a,b" and a CR LF give the
    // record a, b and then one with a single empty field. That one is taken off before returning,
    // so empty input gives no records.
    EXPECT_EQ(records.back(), std::vector<std::string>(1)) << "the last record ends in CR LF";
    records.pop_back();
    return records;
}

TEST_F(CliDecodeTest, CsvOpensAsAColumnPerSetting)
{
    // A comma in the name makes the program quote the cell; a reader that split on it would shift
    // the columns after it.
    std::filesystem::copy_file(games / "Damaged save.rp3", games / "Spa, wet.rp3");
#ifndef _WIN32
    // Kept off Windows, where a file name cannot contain a double quote.
    std::filesystem::copy_file(games / "Damaged save.rp3", games / "The \"best\" lap.rp3");
#endif
    auto short_table = testing::readBytes(tables / "aero.sig");
    // The messages count 25 entries in these 100 bytes, four bytes an entry. The shortened table
    // can still be used in part, but values beyond its end are not found.
    short_table.resize(100);
    demo::writeFile(tables / "aero.sig", short_table);  // its reasons hold a comma
    const auto run = decode({"--format", "csv", games.path().string(), (games / "missing.rp3").string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const auto records = readCsv(run.out);

    // Builds the expected column order: file and file_bytes, the settings, a reason column for
    // each setting, then error. With seven settings, values sit in columns 2 to 8, reasons in 9 to
    // 15 and the error in 16.
    std::vector<std::string> header{"file", "file_bytes"};
    for (const auto& p : kTuningParameters)
        header.emplace_back(p.key);
    for (const auto& p : kTuningParameters)
        header.push_back(std::string(p.key) + "_missing");
    header.emplace_back("error");
    // Stops here on empty output, since records[0] would not exist.
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0], header);

    // Keyed by the file cell so the checks do not depend on the order of rows. Lookups below use
    // at, which throws and so fails the test when a row is absent.
    std::map<std::string, std::vector<std::string>> byFile;
    for (std::size_t r = 1; r < records.size(); ++r) {
        EXPECT_EQ(records[r].size(), header.size()) << records[r][0];
        byFile[records[r][0]] = records[r];
    }
    // Written by hand from the demo files' settings: Monza -38 12 6 2 -100 100 -60, Damaged 22 - -6 - 14 50 -.
    const std::vector<std::string> monza{"-38", "12", "6", "2", "-100", "", "-60"};
    const auto& m = byFile.at((games / "Monza qualifying.rp3").string());
    EXPECT_EQ(m[1], "") << "an ordinary name has no bytes column";
    // Aerodynamics is the empty cell: the game has 100 there, but the shortened table no longer
    // reaches it.
    EXPECT_EQ(std::vector<std::string>(m.begin() + 2, m.begin() + 9), monza);
    // Column 14 is 9 plus 5, the reason for the sixth setting, aero. The reason contains a comma,
    // so it also proves the quoting.
    EXPECT_EQ(m[14], "not found in aero.sig, which holds 25 of 101 entries");
    for (const char* name : {"Damaged save.rp3", "Spa, wet.rp3"}) {
        const auto& d = byFile.at((games / name).string());
        EXPECT_EQ(std::vector<std::string>(d.begin() + 2, d.begin() + 9),
                  (std::vector<std::string>{"22", "", "-6", "", "14", "", ""}))
            << name;
        // Column 10 is 9 plus 1, the reason for brakes.
        EXPECT_EQ(d[10], "not found in brakes.sig") << name;
    }
#ifndef _WIN32
    EXPECT_TRUE(byFile.count((games / "The \"best\" lap.rp3").string()));
#endif
    const auto& missing = byFile.at((games / "missing.rp3").string());
    EXPECT_EQ(missing.back(), "No such file or directory");
    // An unreadable file still gets a full row: the 15 cells between the path and the error must
    // exist and be empty.
    EXPECT_EQ(std::vector<std::string>(missing.begin() + 1, missing.end() - 1),
              std::vector<std::string>(header.size() - 2));
}

#ifndef _WIN32
// Names with every kind of character that needs care, in each format, read
// back as their readers would: a terminal sees no control character, JSON
// parses and gives the exact name, CSV keeps one record per file, valid
// UTF-8, with formula-like names quoted as text.
TEST_F(CliDecodeTest, NamesOfEveryKindInEachFormat)
{
    struct Name {
        std::string name;
        std::string shown;  // in text output and messages
        std::string cell;   // CSV's file cell
    };
    // Each row gives the real name, its text form and its CSV cell. Text output escapes control
    // characters and bytes that are not UTF-8, and doubles a backslash so that it cannot be
    // mistaken for an escape. C2 9B is valid UTF-8 yet a control character, so text escapes it and
    // CSV keeps it. C0 AF is invalid as a pair and turns into two replacement characters.
    const std::vector<Name> names{
        {"tab\there.rp3", "tab\\there.rp3", "tab\there.rp3"},
        {"new\nline.rp3", "new\\nline.rp3", "new\nline.rp3"},
        {"cr\rx.rp3", "cr\\rx.rp3", "cr\rx.rp3"},
        {"esc\x1b[31mred.rp3", "esc\\033[31mred.rp3", "esc\x1b[31mred.rp3"},
        {"csi\xc2\x9bx.rp3", "csi\\302\\233x.rp3", "csi\xc2\x9bx.rp3"},
        {"del\x7f.rp3", "del\\177.rp3", "del\x7f.rp3"},
        {"back\\slash.rp3", "back\\\\slash.rp3", "back\\slash.rp3"},
        {"quote\"d, comma.rp3", "quote\"d, comma.rp3", "quote\"d, comma.rp3"},
        {"caf\xe9.rp3", "caf\\351.rp3", "caf\xef\xbf\xbd.rp3"},
        {"\xc0\xafoverlong.rp3", "\\300\\257overlong.rp3", "\xef\xbf\xbd\xef\xbf\xbdoverlong.rp3"},
        {"Łódź.rp3", "Łódź.rp3", "Łódź.rp3"},
    };
    // A spreadsheet may take a cell starting with =, +, - or @ as a formula. The CSV cell gets a
    // leading apostrophe; the text form stays as it is.
    const std::vector<Name> formulas{
        {"=SUM(A1).rp3", "=SUM(A1).rp3", "'=SUM(A1).rp3"},
        {"+1.rp3", "+1.rp3", "'+1.rp3"},
        {"-38.rp3", "-38.rp3", "'-38.rp3"},
        {"@cmd.rp3", "@cmd.rp3", "'@cmd.rp3"},
    };
    TempDir odd;
    for (const auto& n : names)
        std::filesystem::copy_file(games / "Monza qualifying.rp3", odd / n.name);
    TempDir spreadsheet;  // bare names, so that the cell begins with the name
    for (const auto& n : formulas)
        std::filesystem::copy_file(games / "Monza qualifying.rp3", spreadsheet / n.name);

    const auto text = decode({odd.path().string()});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // The added line end lets the first name match the same pattern as the others, which demands
    // that each name starts a line and that the settings follow directly below it.
    const std::string lines = "\n" + text.out;
    for (const auto& n : names)
        EXPECT_NE(lines.find("\n" + (odd.path().string() + "/" + n.shown) + "\n  Engine tuning"), std::string::npos)
            << n.shown << "\n"
            << text.out.substr(0, 400);
    // The cast matters where char is signed: bytes from 80 up, as in Łódź, would be negative and
    // count as control characters.
    for (char c : text.out)
        EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) << int(c);
    // Each file takes eight lines, its name and seven settings, so 11 names make 88. A line end
    // written raw from a name would raise the count.
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 8 * static_cast<long>(names.size()))
        << "no name forges a line";
    // Messages name files the same way.
    const auto missing = decode({(odd / "gone\x1b]0;x\a.rp3").string()});
    EXPECT_NE(missing.err.find("gone\\033]0;x\\a.rp3: No such file or directory"), std::string::npos) << missing.err;

    // Picks the exact name as a consumer should: the decoded bytes where they are given, otherwise
    // the plain field.
    std::set<std::string> exact;
    for (const auto& line : jsonLines(decode({"--json", odd.path().string()}).out))
        exact.insert(line.contains("file_bytes") ? fromBase64(line["file_bytes"]) : line["file"].get<std::string>());
    for (const auto& n : names)
        EXPECT_TRUE(exact.count((odd / n.name).string())) << n.shown;

    // Runs the checks shared by both CSV runs and maps each file cell to its bytes cell. Two rows
    // with the same cell would merge, which the size check below would reveal.
    const auto csvCells = [](const testing::ProgramRun& run) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(batch::isValidUtf8(run.out));
        std::map<std::string, std::string> bytesOf;  // file cell -> file_bytes cell
        const auto records = readCsv(run.out);
        for (std::size_t r = 1; r < records.size(); ++r)
            bytesOf[records[r].at(0)] = records[r].at(1);
        return bytesOf;
    };
    const auto prefix = odd.path().string() + "/";
    auto cells = csvCells(decode({"--format", "csv", odd.path().string()}));
    EXPECT_EQ(cells.size(), names.size());
    for (const auto& n : names) {
        // Checked first, because the lookup on the next line would quietly insert an empty cell
        // for an absent name.
        ASSERT_TRUE(cells.count(prefix + n.cell)) << n.shown;
        // The bytes column is filled just for names that are not valid UTF-8; for the others the
        // cell is empty and decodes to an empty string.
        EXPECT_EQ(fromBase64(cells[prefix + n.cell]), batch::isValidUtf8(n.name) ? "" : prefix + n.name) << n.shown;
    }
    // Named bare, so that the cell begins with the name.
    std::vector<std::string> args{"decode", "--format", "csv", "--tables", tables.path().string(), "--"};
    for (const auto& n : formulas)
        args.push_back(n.name);
    // Started inside the folder that holds the files, so that the bare names can be opened.
    cells = csvCells(runProgram(testing::cliProgram(), args, spreadsheet.path()));
    for (const auto& n : formulas)
        EXPECT_TRUE(cells.count(n.cell)) << n.cell;
}
#endif

// What a batch says on standard error, exactly: a damaged table once, not once a file.
TEST_F(CliDecodeTest, ADamagedTableIsNamedOnceForABatch)
{
    auto short_table = testing::readBytes(tables / "aero.sig");
    short_table.resize(100);
    demo::writeFile(tables / "aero.sig", short_table);
    const auto run = decode({"--json", "--jobs", "2", games.path().string()});
    // A damaged table alone sets the status, though the game files themselves are read.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "zelvaro-cli: table " + (tables / "aero.sig").string() + " is damaged: it holds 25 of 101 entries\n");
}

#ifndef _WIN32
// A folder that cannot be read is one error, not also "a folder with no .rp3 files".
TEST_F(CliDecodeTest, UnreadableFolderPermissionIsOneLine)
{
    // Root can list the folder whatever its permission bits say, so the expected error would not
    // occur.
    if (!testing::permissionsApply())
        GTEST_SKIP() << "running as root: permission bits do not stop reads";
    TempDir locked;
    std::filesystem::permissions(locked.path(), std::filesystem::perms::none);
    const auto run = decode({"--json", locked.path().string()});
    // Access is given back straight after the run, before the checks and before the temporary
    // folder goes out of scope, because a folder without permissions cannot be listed.
    std::filesystem::permissions(locked.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "zelvaro-cli: " + locked.path().string() + ": Permission denied\n");
}
#endif

TEST_F(CliDecodeTest, TextShowsValuesAsTheWindowDoes)
{
    const auto run = decode({(games / "Monza qualifying.rp3").string(), (games / "Damaged save.rp3").string()});
    // A value that is absent from an intact table is shown as not found but does not count as a
    // failure, unlike a missing or damaged table.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string expected = (games / "Monza qualifying.rp3").string() +
                                 "\n"
                                 "  Engine tuning:   -38 %\n"
                                 "  Brake balance:   12 %\n"
                                 "  Steering speed:  6 %\n"
                                 "  Gear ratios:     2 %\n"
                                 "  Suspension:      -100 %\n"
                                 "  Aerodynamics:    100 %\n"
                                 "  Tires:           -60 %\n" +
                                 (games / "Damaged save.rp3").string() +
                                 "\n"
                                 "  Engine tuning:   22 %\n"
                                 "  Brake balance:   not found in brakes.sig\n"
                                 "  Steering speed:  -6 %\n"
                                 "  Gear ratios:     not found in gears.sig\n"
                                 "  Suspension:      14 %\n"
                                 "  Aerodynamics:    50 %\n"
                                 "  Tires:           not found in tires.sig\n";
    EXPECT_EQ(run.out, expected);
}

TEST_F(CliDecodeTest, TextNamesWhatCouldNotBeReadAndGoesOn)
{
    const auto missing = games / "missing.rp3";
    const auto run = decode({missing.string(), (games / "Baseline.rp3").string()});
    EXPECT_EQ(run.exitCode, 1);
    std::string expected =
        missing.string() + "\n  error: No such file or directory\n" + (games / "Baseline.rp3").string() + "\n";
    // Rebuilds the column layout: captions are padded to 16 characters and one space follows, so
    // "Tires:" gets ten spaces of padding. A caption longer than 16 would make the unsigned
    // subtraction wrap round.
    for (const std::string caption : {"Engine tuning:", "Brake balance:", "Steering speed:", "Gear ratios:",
                                      "Suspension:", "Aerodynamics:", "Tires:"})
        expected += "  " + caption + std::string(16 - caption.size(), ' ') + " 0 %\n";
    EXPECT_EQ(run.out, expected);
    // The same fault appears under the file's name in the output and once more on standard error,
    // where it is seen when the output goes to a file.
    EXPECT_EQ(run.err, "zelvaro-cli: " + missing.string() + ": No such file or directory\n");
}

// Each fault sets the exit status by itself: a missing table with every game
// file read, and a missing game file with every table present.
TEST_F(CliDecodeTest, ExitStatusSaysWhetherEverythingWasRead)
{
    struct Case {
        const char* name;
        bool removeTable;
        bool missingGame;
        int exitCode;
    };
    const Case cases[] = {
        {"all read", false, false, 0},
        {"a table alone missing", true, false, 1},
        {"a game file alone missing", false, true, 1},
        {"both", true, true, 1},
    };
    for (const auto& c : cases) {
        // Written anew for each case, because an earlier case may have removed gears.sig.
        demo::writeTables(tables.path(), set);
        if (c.removeTable)
            std::filesystem::remove(tables / "gears.sig");
        std::vector<std::string> args{"--json", (games / "Baseline.rp3").string()};
        if (c.missingGame)
            args.push_back((games / "missing.rp3").string());
        const auto run = decode(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err;
        // Checks both directions: the table is named when it was removed and not mentioned when it
        // is there.
        EXPECT_EQ(run.err.find("gears.sig") != std::string::npos, c.removeTable) << c.name << ": " << run.err;
        // One line for each path, readable or not; the one argument left out of the count is
        // --json.
        EXPECT_EQ(jsonLines(run.out).size(), args.size() - 1) << c.name;
    }
}

TEST_F(CliDecodeTest, UnreadableFilesAndTablesExitOne)
{
    std::filesystem::remove(tables / "gears.sig");
    // Taken after the removal, so the comparison at the end also shows that the run did not create
    // the missing table.
    const auto before = testing::snapshot(tables.path());
    const auto missing = (games / "missing.rp3").string();
    const auto run = decode({"--json", missing, (games / "Baseline.rp3").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find((tables / "gears.sig").string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
    const auto lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    // The file that failed keeps its place, first as on the command line.
    EXPECT_EQ(lines[0]["file"], missing);
    EXPECT_EQ(lines[0]["error"], "No such file or directory");
    EXPECT_TRUE(lines[1]["settings"]["gears"].is_null());
    // One missing table empties its own setting and leaves the others decoded.
    EXPECT_EQ(lines[1]["settings"]["aero"], 0);
    EXPECT_EQ(testing::snapshot(tables.path()), before);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// Reader threads change nothing but speed: the same bytes on both streams and
// the same status, over several blocks of files of every kind.
TEST_F(CliDecodeTest, JobsGiveTheSameOutputAsOneReader)
{
    TempDir batch;
    for (int i = 0; i < 300; ++i) {
        // Even values from -100 to 100: i = 0 gives -100, i = 100 gives 100, and i = 101 starts
        // again at -100. Neighbouring files differ, so swapped results would show in the output.
        const auto v = static_cast<SettingValue>(-100 + 2 * (i % 101));
        const std::size_t size = i % 5 == 3 ? 6710 : demo::kGameFileSize;  // some end inside the block
        demo::writeFile(
            batch / ("race " + std::to_string(i) + ".rp3"),
            demo::makeGameFile(set, demo::rowSettings(v, v, v, v, v, v, 0), static_cast<std::uint32_t>(i), size));
    }
    std::filesystem::create_directory(batch / "a folder.rp3");
    std::filesystem::permissions(batch / "race 17.rp3", std::filesystem::perms::none);  // unreadable where that holds
    const bool links = testing::symlinksWork();
    if (links) {
        // The folders, links and locked file mix failures in among good files, so the order of
        // error messages is compared along with the order of results.
        std::filesystem::create_symlink(batch / "gone.rp3", batch / "race 200x.rp3");  // listed, then missing
        // Unreadable whoever runs the test, root included: opening it loops.
        std::filesystem::create_symlink("race 201x.rp3", batch / "race 201x.rp3");
    }
    // Removed so that a complaint about a table is also part of what each run must repeat exactly.
    std::filesystem::remove(tables / "aero.sig");
    const auto missing = (games / "missing.rp3").string();

    for (const char* format : {"text", "json", "csv"}) {
        const auto one = decode({"--format", format, "--jobs", "1", batch.path().string(), missing});
        // Guards the comparisons below, which two empty or nearly empty outputs would pass. Each
        // of the 300 files should account for more than 20 bytes.
        ASSERT_GT(one.out.size(), 300u * 20) << format;
        if (links) {
            EXPECT_NE(one.err.find("race 201x.rp3: Too many levels of symbolic links"), std::string::npos) << one.err;
        }
        // 16 is above the limit of eight readers, so a capped request is compared too.
        for (const char* jobs : {"2", "4", "16"}) {
            const auto many = decode({"--format", format, "--jobs", jobs, batch.path().string(), missing});
            EXPECT_EQ(many.exitCode, one.exitCode) << format << " " << jobs;
            // Compared inside EXPECT_TRUE, so that a mismatch does not print both outputs in full.
            EXPECT_TRUE(many.out == one.out) << format << " --jobs " << jobs;
            EXPECT_EQ(many.err, one.err) << format << " " << jobs;
        }
    }
    std::filesystem::permissions(batch / "race 17.rp3", std::filesystem::perms::owner_all);
}

TEST_F(CliDecodeTest, TablesDefaultToTheProgramsFolder)
{
    TempDir program;
    std::filesystem::copy_file(testing::cliProgram(), program / testing::cliProgram().filename());
    demo::writeTables(program.path(), set);
    // No --tables here, and the program starts in the games folder, so finding the tables there
    // would not explain a pass: they lie next to the copied program.
    const auto run = runProgram(program / testing::cliProgram().filename(),
                                {"decode", "--json", (games / "Street race.rp3").string()}, games.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(jsonLines(run.out).at(0)["settings"]["tires"], 100);
}

// The readers behind --jobs, one held back or many asked for: the output is
// one reader's, byte for byte, and no more than eight threads read.
TEST(ParallelDecodeTest, AHeldBackReaderKeepsItsPlaceAndAtMostEightRead)
{
    const auto set = demo::makeTables(2);
    TempDir tables, games;
    demo::writeTables(tables.path(), set);
    // 2,000 files make 32 blocks of 64, more than the four per reader that may wait.
    for (int i = 0; i < 2000; ++i) {
        const auto v = static_cast<SettingValue>(-100 + 2 * (i % 101));
        // Adding 10000 gives the numbers equal width, so name order is the same as number order.
        demo::writeFile(
            games / ("race " + std::to_string(10000 + i) + ".rp3"),
            demo::makeGameFile(set, demo::rowSettings(v, v, v, v, v, v, 0), static_cast<std::uint32_t>(i), 6800));
    }
    cli::DecodeOptions options;
    options.tables = tables.path();
    options.format = cli::OutputFormat::json;
    options.paths = {games.path()};
    // Calls the decoder in process, with string streams in place of the standard ones, because
    // beforeBlock cannot be set from the command line.
    const auto run = [](const cli::DecodeOptions& o) {
        std::ostringstream out, err;
        EXPECT_EQ(cli::runDecode(o, out, err), 0) << err.str();
        return out.str();
    };
    options.jobs = 1;
    const std::string one = run(options);
    // One JSON line a file. This settles that the reference output is complete before the other
    // runs are measured against it.
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 2000);
    // The default, which the compare window takes too, is capped as --jobs is.
    EXPECT_GE(batch::defaultReaders(), 1u);
    EXPECT_LE(batch::defaultReaders(), batch::kMaxReaders);
    EXPECT_EQ(batch::kMaxReaders, 8u);  // the help says so

    options.jobs = 2;
    // Delays reader 0 by 100 ms on any of blocks 0 to 2 that it takes, so the other reader gets
    // ahead. Finished blocks must then wait their turn, or the output order would change.
    options.beforeBlock = [](unsigned reader, std::size_t block) {
        if (reader == 0 && block < 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    EXPECT_TRUE(run(options) == one) << "a held-back reader's block was taken by another's";

    std::mutex mutex;
    std::set<unsigned> readers;
    options.jobs = 64;
    options.beforeBlock = [&](unsigned reader, std::size_t) {
        // Several readers may call the hook at the same moment, and a set does not allow unguarded
        // inserts.
        std::lock_guard lock(mutex);
        readers.insert(reader);
    };
    EXPECT_TRUE(run(options) == one);
    EXPECT_LE(readers.size(), batch::kMaxReaders);
    // The set is sorted, so its last entry is the highest reader number. Numbers must stay within
    // 0 to 7, not just be eight in count.
    EXPECT_LT(*readers.rbegin(), batch::kMaxReaders);
}

// A read taken up again at a file (a save after Stop) hands on each file from
// there once, in order, with one reader or several.
TEST(ParallelDecodeTest, AReadTakenUpAgainHandsOnEachFileOnce)
{
    TempDir games;
    // The callback ignores what was read, so eight zero bytes will do as content. Four-digit
    // numbers keep name order equal to number order.
    for (int i = 0; i < 150; ++i)
        demo::writeFile(games / ("lap " + std::to_string(1000 + i) + ".rp3"), demo::Bytes(8, 0));
    const GameFolder folder(games.path());
    ASSERT_EQ(folder.names().size(), 150u);
    // Starts at the first file, just after it, in the middle and at the last one. With blocks of
    // 64, none of 1, 70 and 149 is a multiple of the block size.
    for (const unsigned jobs : {1u, 2u, 8u})
        for (const std::size_t first : {std::size_t{0}, std::size_t{1}, std::size_t{70}, std::size_t{149}}) {
            // Filled without a lock, so the test depends on files being handed over one at a time
            // even with several readers.
            std::vector<std::size_t> handed;
            EXPECT_TRUE(batch::readInOrder(folder, {.jobs = jobs, .first = first, .beforeBlock = {}},
                                           [&](std::size_t i, const CodeBlockRead&) {
                                               handed.push_back(i);
                                               return true;
                                           }));
            // For a start at 70 this is 80 entries, 70 to 149. Comparing whole lists catches a
            // file that is skipped, repeated or out of order.
            std::vector<std::size_t> expected(150 - first);
            std::iota(expected.begin(), expected.end(), first);
            EXPECT_EQ(handed, expected) << jobs << " readers from " << first;
        }
}

#ifdef _WIN32
// cmd passes "*.rp3" on as it is; the program expands it, as Windows programs do, names in any script included.
TEST(CliUsageTest, WildcardsAreExpandedOnWindows)
{
    TempDir d;
    const auto set = demo::makeTables(3);
    demo::writeTables(d / "tables", set);
    demo::writeDemoGames(d / "games", set);
    std::filesystem::copy_file(d / "games" / "Street race.rp3", d / "games" / pathFromUtf8("Żółw ŠKODA.rp3"));
    const auto run = runProgram(testing::cliProgram(),
                                {"decode", "--tables", (d / "tables").string(), pathText(d / "games" / "*race.rp3"),
                                 pathText(d / "games" / pathFromUtf8("*ŠKODA.rp3"))});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Street race.rp3"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Żółw ŠKODA.rp3"), std::string::npos) << run.out;
    // An asterisk left in the output would mean that a pattern had been taken as a file name.
    EXPECT_EQ(run.out.find('*'), std::string::npos) << run.out;

    // "*" stands for the folder's entries, never for "." or "..".
    std::filesystem::create_directory(d / "games" / "season");
    const auto all =
        runProgram(testing::cliProgram(), {"decode", "--tables", (d / "tables").string(), pathText(d / "games" / "*")});
    EXPECT_EQ(all.err.find(".."), std::string::npos) << all.err;
    EXPECT_EQ(all.out.find(".."), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("Street race.rp3"), std::string::npos) << all.out;
    // A pattern that matches nothing is named as given, not taken for no path at all.
    const auto none = runProgram(testing::cliProgram(),
                                 {"decode", "--tables", (d / "tables").string(), pathText(d / "none" / "*.rp3")});
    // Status 1, as for a file that cannot be read, and not 2 for wrong usage: the command line
    // itself was well formed.
    EXPECT_EQ(none.exitCode, 1) << none.err;
    EXPECT_NE(none.err.find(pathText(d / "none" / "*.rp3")), std::string::npos) << none.err;
    EXPECT_EQ(none.err.find("required"), std::string::npos) << none.err;
}
#endif

TEST(CliUsageTest, ExitStatusAndUsage)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* outOrErr;  // text expected on stdout (exit 0) or stderr
    };
    // Expected texts that end in a line end show that no suggestion follows the message. The
    // suggestion limit is three edits: tab needs l, e and s to become tables, while ta needs four
    // letters.
    const Case cases[] = {
        {{}, 2, "A subcommand is required"},
        {{"decode"}, 2, "PATH"},
        {{"decode", "--frobnicate", "x.rp3"}, 2, "frobnicate"},
        {{"explode"}, 2, "unknown command 'explode'"},
        {{"tabels"}, 2, "unknown command 'tabels'; did you mean 'tables'?"},
        {{"decod", "x.rp3"}, 2, "unknown command 'decod'; did you mean 'decode'?"},
        {{"frobnicate-everything"}, 2, "unknown command 'frobnicate-everything'\n"},
        {{"tab"}, 2, "unknown command 'tab'; did you mean 'tables'?"},  // three edits away: still offered
        {{"ta"}, 2, "unknown command 'ta'\n"},                          // four: none
        {{"--help"}, 0, "decode"},
        {{"decode", "--help"}, 0, "--tables"},
        {{"decode", "--help"}, 0, "Output: text (default), json or csv"},
        {{"build-tables", "--help"}, 0, "SAMPLE_FOLDER"},
        {{"build-table", "--help"}, 0, "SAMPLE_DIR"},
        {{"--version"}, 0, "zelvaro-cli " ZELVARO_VERSION},
        {{"decode", "--jobs", "0", "x.rp3"}, 2, "--jobs must be at least 1"},
        {{"decode", "--jobs", "000", "x.rp3"}, 2, "--jobs must be at least 1"},
        {{"decode", "--jobs", "-0", "x.rp3"}, 2, "--jobs must be at least 1"},
        {{"decode", "--jobs", "+0", "x.rp3"}, 2, "--jobs must be at least 1"},
        {{"decode", "--jobs", "0x0", "x.rp3"}, 2, "--jobs must be at least 1"},
        {{"decode", "--jobs", " 0", "x.rp3"}, 2, "--jobs must be at least 1"},
        {{"decode", "--jobs", "0x2", "x.rp3"}, 2, "--jobs must be at least 1"},
        {{"decode", "--json", "--format", "csv", "x.rp3"}, 2, "excludes"},
        {{"decode", "--format", "xml", "x.rp3"}, 2, "xml"},
        // A path, also where the system's options start with a slash.
        {{"decode", "/nonexistent-zelvaro.rp3"}, 1, "nonexistent-zelvaro.rp3"},
    };
    for (const auto& c : cases) {
        const auto run = runProgram(testing::cliProgram(), c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(c.args);
        // Help and version go to standard output, complaints to standard error, so the exit status
        // tells which stream to search.
        const std::string& text = c.exitCode == 0 ? run.out : run.err;
        EXPECT_NE(text.find(c.outOrErr), std::string::npos) << ::testing::PrintToString(c.args) << ": " << text;
        // Help fits a terminal of 80 columns.
        if (c.exitCode == 0)
            for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
                // When no line end is left, find returns npos and the minimum turns it into the
                // end of the text, so a last line without one is measured too. Lengths are counted
                // in bytes.
                end = std::min(text.find('\n', at), text.size());
                EXPECT_LE(end - at, 80u) << ::testing::PrintToString(c.args) << ": " << text.substr(at, end - at);
            }
        // A usage error: what is wrong, and how to get help; two lines, not the whole help.
        if (c.exitCode == 2) {
            EXPECT_EQ(std::ranges::count(run.err, '\n'), 2) << ::testing::PrintToString(c.args) << ": " << run.err;
            EXPECT_TRUE(run.err.ends_with("\nRun 'zelvaro-cli --help' for more information.\n")) << run.err;
        }
    }
}

}  // namespace
}  // namespace zelvaro
