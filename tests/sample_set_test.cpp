// All seven tables from one set of 101 saves: what the player is told to set,
// the checks that keep a mistake from becoming a table, and the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "decoder/signature_table.h"
#include "demo/demo_data.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tools/sample_names.h"
#include "tools/sample_set.h"

namespace zelvaro {
namespace {

using demo::Bytes;
using testing::readBytes;
using testing::snapshot;
using testing::TempDir;

// The two parameters stand for the two kinds of slider in a set. Brakes takes a new value at each
// of the 101 saves, in steps of 2 from -100, while tires moves only at every tenth save, in steps
// of 20.
const TuningParameter& brakes = *findParameter("brakes");
const TuningParameter& tires = *findParameter("tires");

TEST(SampleSetTest, WhatToSetForEachSample)
{
    // Tires is named apart because its value lags behind the others: at sample 3 they are at -100
    // + 2 * 2 = -96, and tires is still at -100.
    EXPECT_EQ(sampleInstruction(3), "Set Engine tuning, Brake balance, Steering speed, Gear ratios, Suspension and "
                                    "Aerodynamics to -96 %, and Tires to -100 %, then save in the game");
    // At the last sample both values are 100, yet the sentence keeps its two parts.
    EXPECT_EQ(sampleInstruction(101), "Set Engine tuning, Brake balance, Steering speed, Gear ratios, Suspension "
                                      "and Aerodynamics to 100 %, and Tires to 100 %, then save in the game");
    // The rows sit at the edges of the tires steps. Samples 1 to 10 share -100, sample 11 is the
    // first at -80, sample 100 is the last at 80, and sample 101 alone gives 100.
    const std::tuple<int, SettingValue, SettingValue> cases[] = {{1, -100, -100}, {10, -82, -100}, {11, -80, -80},
                                                                 {51, 0, 0},      {100, 98, 80},   {101, 100, 100}};
    for (const auto& [k, brake, tire] : cases) {
        EXPECT_EQ(sampleSetValue(brakes, k), brake) << k;
        EXPECT_EQ(sampleSetValue(tires, k), tire) << k;
    }
    // Entries count from 1, and a tires entry is read from the first save at its value: entry 2
    // comes from sample (2 - 1) * 10 + 1 = 11. For brakes, entry and sample numbers are the same.
    EXPECT_EQ(sampleOfEntry(tires, 2), 11);
    EXPECT_EQ(sampleOfEntry(brakes, 38), 38);
}

// The seven tables of the demo's own set, byte for byte, from its 101 samples.
TEST(SampleSetTest, TheDemoSetGivesTheDemoTables)
{
    TempDir d;
    const auto set = demo::makeTables(6);
    demo::writeSampleSet(d / "samples", set);
    const SampleSetOutcome outcome = buildTables(d / "samples", d / "tables", false);
    // Stops here on an error, so that the message is shown instead of seven failed comparisons.
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    for (const auto& p : kTuningParameters)
        EXPECT_EQ(readBytes(d / "tables" / std::string(p.tableFile)), set.of(p)) << p.key;
}

// Each mistake a player can make is named, and nothing at all is written.
TEST(SampleSetTest, MistakesAreNamedAndWriteNothing)
{
    const auto set = demo::makeTables(6);
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> spoil;
        std::string said;
    };
    const Case cases[] = {
        {"a missing sample", [](const auto& f) { std::filesystem::remove(f / "50.rp3"); }, "50.rp3: sample is missing"},
        {"a short sample", [](const auto& f) { std::filesystem::resize_file(f / "60.rp3", 6710); },
         "60.rp3: sample is 6710 bytes, too short to hold the settings (they end at byte 6728)"},
        {"a folder for a sample",
         [](const auto& f) {
             std::filesystem::remove(f / "70.rp3");
             std::filesystem::create_directory(f / "70.rp3");
         },
         "70.rp3"},
        {"a slider left unmoved",
         [&set](const auto& f) { demo::writeSampleSet(f, set, {.parameter = &brakes, .sample = 38}); },
         "Brake balance: 37.rp3 and 38.rp3 hold the same code; was the slider moved to -26 for 38.rp3?"},
        {"tires moved a save early",
         [&set](const auto& f) {
             demo::Settings settings = demo::sampleSetSettings(10);
             settings[tires.index()] = SettingValue{-80};
             demo::writeFile(f / "10.rp3", demo::makeGameFile(set, settings, 7));
         },
         "Tires: 10.rp3 holds another code than 09.rp3; was the slider left at -100 for 10.rp3?"},
        {"a slider moved back to an earlier sample's value",
         [&set](const auto& f) {
             demo::Settings settings = demo::sampleSetSettings(40);
             settings[brakes.index()] = sampleSetValue(brakes, 30);
             demo::writeFile(f / "40.rp3", demo::makeGameFile(set, settings, 7));
         },
         "Brake balance: 30.rp3 and 40.rp3 hold the same code; was the slider moved to -22 for 40.rp3?"},
        {"tires not moved at its step",
         [&set](const auto& f) { demo::writeSampleSet(f, set, {.parameter = &tires, .sample = 11}); },
         "Tires: 10.rp3 and 11.rp3 hold the same code; was the slider moved to -80 for 11.rp3?"},
    };
    for (const auto& c : cases) {
        TempDir d;
        demo::writeSampleSet(d / "samples", set);
        c.spoil(d / "samples");
        const SampleSetOutcome outcome = buildTables(d / "samples", d / "tables", false);
        ASSERT_TRUE(outcome.error) << c.what;
        EXPECT_NE(outcome.error->message().find(c.said), std::string::npos)
            << c.what << ": " << outcome.error->message();
        EXPECT_FALSE(std::filesystem::exists(d / "tables")) << c.what;
    }
}

// Sample by sample, as the window takes them: which slider was not moved.
TEST(SampleSetTest, EachSampleIsCheckedAgainstTheOneBefore)
{
    TempDir d;
    const auto set = demo::makeTables(6);
    demo::writeSampleSet(d / "good", set);
    demo::writeSampleSet(d / "bad", set, {.parameter = findParameter("suspen"), .sample = 38});
    const SampleCodes s37 = readSample(d / "good" / "37.rp3").codes;
    EXPECT_EQ(checkNextSample(s37, readSample(d / "good" / "38.rp3").codes, 38), std::nullopt);
    // The slider not moved, or moved for sample 37 already: both are said, with what to do for each.
    EXPECT_EQ(checkNextSample(s37, readSample(d / "bad" / "38.rp3").codes, 38),
              "Suspension is the same as in sample 37. If its slider shows -26 %, sample 37 was saved at -26 %: "
              "press Back one sample and save it at -28 %; otherwise set it to -26 % and save again");
    // Tires stays for ten saves and then moves.
    const SampleCodes s10 = readSample(d / "good" / "10.rp3").codes;
    EXPECT_EQ(checkNextSample(s10, readSample(d / "good" / "11.rp3").codes, 11), std::nullopt);
    EXPECT_EQ(checkNextSample(readSample(d / "good" / "11.rp3").codes, readSample(d / "good" / "12.rp3").codes, 12),
              std::nullopt);
    EXPECT_EQ(checkNextSample(s10, readSample(d / "good" / "12.rp3").codes, 11), std::nullopt);
    // A save unchanged since the sample before: one line, not one a setting.
    EXPECT_EQ(*checkNextSample(s10, readSample(d / "good" / "10.rp3").codes, 11),
              "This save holds the same settings as sample 10: set the sliders as said and save again");
    EXPECT_EQ(*checkNextSample(s10, readSample(d / "good" / "11.rp3").codes, 10),
              "Tires changed since sample 9: leave it at -100 % and save again");
}

// The check saves: one from each fifth of the range, and beside every
// sample that needed care, it and the one before; shuffled.
TEST(SampleSetTest, CheckSavesCoverTheRangeAndTheSamplesThatNeededCare)
{
    const std::vector<int> plain = checkSamples({}, 7);
    ASSERT_EQ(plain.size(), 5u);
    for (int fifth = 0; fifth < 5; ++fifth)
        EXPECT_EQ(
            std::ranges::count_if(plain, [fifth](int k) { return (k - 1) / 20 == fifth || (fifth == 4 && k == 101); }),
            1)
            << "fifth " << fifth;
    const std::vector<int> careful = checkSamples({1, 31, 101}, 7);
    for (const int k : {1, 30, 31, 100, 101})
        EXPECT_EQ(std::ranges::count(careful, k), 1) << k;
    EXPECT_FALSE(std::ranges::is_sorted(careful));
    EXPECT_TRUE(std::ranges::all_of(careful, [](int k) { return k >= 1 && k <= kSampleSetSize; }));
}

// A slip of one step leaves every code distinct; a check save made with the
// settings the player sets anew points at the samples to take again.
TEST(SampleSetTest, ACheckSaveFindsSamplesSavedAtEachOthersValues)
{
    const auto set = demo::makeTables(6);
    const TuningParameter& engine = *findParameter("engine");
    SampleCodeSet good(kSampleSetSize + 1);
    for (int k = 1; k <= kSampleSetSize; ++k)
        good[k] = *sampleCodesOf(demo::makeSetSample(set, k));
    const auto codesAt = [&](int k) { return good[k]; };
    struct Case {
        const char* name;
        const TuningParameter* parameter;
        std::vector<std::pair<int, int>> saved;  // sample, saved with the code of this sample instead
        int check;
        std::set<int> retake;
        const char* reason;
    };
    const Case cases[] = {
        {"a good set", &engine, {}, 30, {}, ""},
        {"an overshoot set back",
         &engine,
         {{30, 31}, {31, 30}},
         30,
         {30, 31},
         "Engine tuning: this save, set to -42 %, holds the code of sample 31 (-40 %): one of them was saved at "
         "another value"},
        {"the same, checked at the other", &engine, {{30, 31}, {31, 30}}, 31, {30, 31}, "holds the code of sample 30"},
        {"a step off, checked elsewhere", &engine, {{30, 31}, {31, 30}}, 29, {}, ""},
        {"tires' entries swapped",
         &tires,
         {{11, 21}, {20, 21}, {21, 11}, {30, 11}},
         20,
         {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30},
         "Tires: this save, set to -80 %, holds the code of samples 21 to 30 (-60 %)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleCodeSet samples = good;
        for (const auto& [k, from] : c.saved)
            samples[k][c.parameter->index()] = good[from][c.parameter->index()];
        // Tires moves once in ten samples: a run of them shares its code.
        if (c.parameter == &tires)
            for (int k = 1; k <= kSampleSetSize; ++k)
                samples[k][tires.index()] = samples[(k - 1) / 10 * 10 + 1][tires.index()];
        const auto found = checkSave(samples, c.check, codesAt(c.check));
        if (c.retake.empty()) {
            EXPECT_EQ(found, std::nullopt);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->retake, c.retake);
        EXPECT_NE(found->reason.find(c.reason), std::string::npos) << c.name << ": " << found->reason;
    }
    // A code no sample holds: the sample or the check was saved at another value.
    SampleCodes stray = good[40];
    stray[engine.index()] = {9, 9, 9, 9};
    const auto found = checkSave(good, 40, stray);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->retake, std::set<int>{40});
    EXPECT_EQ(
        found->reason,
        "Engine tuning: this save, set to -22 %, holds a code no sample holds: sample 40 or this save was made at "
        "another value");
}

// A file is a save once its code block is there and not all zeros.
TEST(SampleSetTest, AFileIsASaveOnceItsSettingsAreWritten)
{
    const auto set = demo::makeTables(6);
    Bytes whole = demo::makeSetSample(set, 5);
    EXPECT_TRUE(sampleCodesOf(whole));
    EXPECT_FALSE(sampleCodesOf(std::span(whole).first(kCodeBlockOffset + kCodeBlockSize - 1)));
    Bytes zeros(whole.size(), 0);
    EXPECT_FALSE(sampleCodesOf(zeros));
    std::copy_n(whole.begin() + kCodeBlockOffset, 4, zeros.begin() + kCodeBlockOffset);  // only engine's so far
    EXPECT_TRUE(sampleCodesOf(zeros));
}

// The command line: build-tables, and tables already there replaced only with --replace.
TEST(SampleSetTest, CommandLineReplacesOnlyWhenAsked)
{
    TempDir d;
    const auto set = demo::makeTables(6);
    demo::writeSampleSet(d / "samples", set);
    const auto args = [&d](bool replace) {
        std::vector<std::string> a{"build-tables", (d / "samples").string(), "--out", (d / "tables").string()};
        if (replace)
            a.push_back("--replace");
        return a;
    };
    const auto made = testing::runProgram(testing::cliProgram(), args(false));
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_NE(made.out.find("tires.sig: 44 bytes"), std::string::npos) << made.out;
    EXPECT_NE(made.out.find("a slider saved one step off and set back for the next sample leaves no trace"),
              std::string::npos)
        << made.out;

    const Bytes older(404, 9);
    demo::writeFile(d / "tables" / "engine.sig", older);
    const auto refused = testing::runProgram(testing::cliProgram(), args(false));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("--replace"), std::string::npos) << refused.err;
    EXPECT_EQ(readBytes(d / "tables" / "engine.sig"), older);

    const auto replaced = testing::runProgram(testing::cliProgram(), args(true));
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(readBytes(d / "tables" / "engine.sig"), set.of(*findParameter("engine")));
    EXPECT_EQ(snapshot(d / "tables").size(), 7u) << "no copy or temporary is left";

    // One table alone, named in another case (copied from Windows), is a table there too.
    std::filesystem::remove_all(d / "tables");
    std::filesystem::create_directory(d / "tables");
    demo::writeFile(d / "tables" / "ENGINE.SIG", older);
    const auto refusedAgain = testing::runProgram(testing::cliProgram(), args(false));
    EXPECT_EQ(refusedAgain.exitCode, 1);
    EXPECT_NE(refusedAgain.err.find("a table is already there (1 of the seven)"), std::string::npos)
        << refusedAgain.err;
    EXPECT_EQ(readBytes(d / "tables" / "ENGINE.SIG"), older);
    EXPECT_EQ(snapshot(d / "tables").size(), 1u);
    ASSERT_EQ(testing::runProgram(testing::cliProgram(), args(true)).exitCode, 0);
    EXPECT_EQ(readBytes(d / "tables" / "ENGINE.SIG"), set.of(*findParameter("engine")));
    EXPECT_EQ(snapshot(d / "tables").size(), 7u) << "ENGINE.SIG replaced, not joined by an engine.sig";

#ifndef _WIN32
    // Samples copied from Windows as "05.RP3" are the samples.
    for (const auto& entry : std::filesystem::directory_iterator(d / "samples")) {
        std::string upper = entry.path().filename().string();
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        std::filesystem::rename(entry.path(), d / "samples" / upper);
    }
    std::filesystem::remove_all(d / "tables");
    const auto copied = testing::runProgram(testing::cliProgram(), args(false));
    EXPECT_EQ(copied.exitCode, 0) << copied.err;
    EXPECT_EQ(readBytes(d / "tables" / "engine.sig"), set.of(*findParameter("engine")));
#endif

    // A table with two entries alike (as one made by hand from such saves would be) is told of.
    Bytes twice = set.of(brakes);
    std::copy_n(twice.begin() + 4 * 36, 4, twice.begin() + 4 * 37);
    demo::writeFile(d / "tables" / "brakes.sig", twice);
    const auto listed = testing::runProgram(testing::cliProgram(), {"tables", "--tables", (d / "tables").string()});
    EXPECT_NE(listed.out.find("brakes.sig, 101 of 101 entries; warning: entries 37 and 38 hold the same code\n"),
              std::string::npos)
        << listed.out;
}

// A sample missing: the naming rule, and the game files found instead.
TEST(SampleSetTest, AMissingSampleNamesTheRuleAndWhatIsThere)
{
    TempDir d;
    const auto set = demo::makeTables(6);
    demo::writeSampleSet(d / "samples", set);
    std::filesystem::rename(d / "samples" / "05.rp3", d / "samples" / "5.rp3");
    const auto run = testing::runProgram(testing::cliProgram(),
                                         {"build-tables", (d / "samples").string(), "--out", (d / "tables").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("05.rp3: sample is missing"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("samples are named 01.rp3 ... 99.rp3, 100.rp3, 101.rp3"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("101 game files there: 01.rp3, 02.rp3, 03.rp3, 04.rp3, 06.rp3, ..."), std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(d / "tables"));
}

#ifndef _WIN32
// A samples folder that cannot be read is said to be so, not to lack samples.
TEST(SampleSetTest, AnUnreadableSampleFolderPermission)
{
    if (!testing::permissionsApply())
        GTEST_SKIP() << "running as root: permission bits do not stop reads";
    TempDir d;
    demo::writeSampleSet(d / "samples", demo::makeTables(6));
    std::filesystem::permissions(d / "samples", std::filesystem::perms::none);
    const auto run = testing::runProgram(testing::cliProgram(),
                                         {"build-tables", (d / "samples").string(), "--out", (d / "tables").string()});
    std::filesystem::permissions(d / "samples", std::filesystem::perms::owner_all);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("missing"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(d / "tables"));
}
#endif

// An install that cannot be whole: found before the first table where it
// can be, and otherwise said table by table.
TEST(SampleSetTest, AFailedInstallSaysWhichTablesAreNew)
{
    TempDir d;
    const auto set = demo::makeTables(6);
    const auto older = demo::makeTables(9);
    demo::writeSampleSet(d / "samples", set);
    demo::writeTables(d / "tables", older);
    std::filesystem::remove(d / "tables" / "gears.sig");
    std::filesystem::create_directory(d / "tables" / "gears.sig");
    const SampleSetOutcome folder = buildTables(d / "samples", d / "tables", true);
    ASSERT_TRUE(folder.error);
    EXPECT_EQ(folder.error->message(), pathText(d / "tables" / "gears.sig") + ": is a folder; no table was written");
    EXPECT_EQ(readBytes(d / "tables" / "engine.sig"), older.of(*findParameter("engine")));

    if (!testing::symlinksWork())
        GTEST_SKIP() << testing::kNoSymlinks;
    // A link to a folder that is not there passes every look beforehand, and fails only as it is written.
    std::filesystem::remove(d / "tables" / "gears.sig");
    std::filesystem::create_symlink(d / "gone" / "gears.sig", d / "tables" / "gears.sig");
    const SampleSetOutcome midway = buildTables(d / "samples", d / "tables", true);
    ASSERT_TRUE(midway.error);
    EXPECT_NE(midway.error->what.find("; new: engine.sig, brakes.sig, steering.sig; as they were: gears.sig, "
                                      "suspen.sig, aero.sig, tires.sig"),
              std::string::npos)
        << midway.error->what;
    EXPECT_EQ(readBytes(d / "tables" / "engine.sig"), set.of(*findParameter("engine")));
    EXPECT_EQ(readBytes(d / "tables" / "tires.sig"), older.of(tires));
    const auto run = testing::runProgram(testing::cliProgram(), {"build-tables", (d / "samples").string(), "--out",
                                                                 (d / "tables").string(), "--replace"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("as they were: gears.sig"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zelvaro
