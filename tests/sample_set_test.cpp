// All seven tables from one set of 101 saves: what the player is told to set,
// the checks that keep a mistake from becoming a table, and the command line.
#include <gtest/gtest.h>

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
        // Only a part of the message has to match, so a case can pin just the file name, as the
        // folder case does.
        std::string said;
    };
    // Some cases damage one file, others write the set again with a single slip in it. The lambdas
    // hold the table set by reference, so it has to be declared before this array and outlive it.
    const Case cases[] = {
        {"a missing sample", [](const auto& f) { std::filesystem::remove(f / "50.rp3"); }, "50.rp3: sample is missing"},
        {"a short sample", [](const auto& f) { std::filesystem::resize_file(f / "60.rp3", 6710); },
         "60.rp3: sample is 6710 bytes, too short to hold the settings (they end at byte 6728)"},
        {"a folder for a sample",
         [](const auto& f) {
             std::filesystem::remove(f / "70.rp3");
             // The name still exists after this, so a test for existence alone would not catch it.
             std::filesystem::create_directory(f / "70.rp3");
         },
         "70.rp3"},
        {"a slider left unmoved",
         [&set](const auto& f) { demo::writeSampleSet(f, set, {.parameter = &brakes, .sample = 38}); },
         "Brake balance: 37.rp3 and 38.rp3 hold the same code; was the slider moved to -26 for 38.rp3?"},
        {"tires moved a save early",
         [&set](const auto& f) {
             // Sample 10 is the last save with tires at -100. Giving it -80, the value due at
             // sample 11, breaks the rule that the code stays the same within a run of ten.
             demo::Settings settings = demo::sampleSetSettings(10);
             settings[tires.index()] = SettingValue{-80};
             demo::writeFile(f / "10.rp3", demo::makeGameFile(set, settings, 7));
         },
         "Tires: 10.rp3 holds another code than 09.rp3; was the slider left at -100 for 10.rp3?"},
        {"tires not moved at its step",
         [&set](const auto& f) { demo::writeSampleSet(f, set, {.parameter = &tires, .sample = 11}); },
         "Tires: 10.rp3 and 11.rp3 hold the same code; was the slider moved to -80 for 11.rp3?"},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case keeps one mistake from showing up in the next.
        TempDir d;
        demo::writeSampleSet(d / "samples", set);
        c.spoil(d / "samples");
        const SampleSetOutcome outcome = buildTables(d / "samples", d / "tables", false);
        ASSERT_TRUE(outcome.error) << c.what;
        EXPECT_NE(outcome.error->message().find(c.said), std::string::npos)
            << c.what << ": " << outcome.error->message();
        // Not even the output folder may exist, so the samples must be checked before it is
        // created.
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
    // The same good sample 37 is compared with both versions of 38, so the outcome depends on the
    // suspension slip alone.
    const SampleCodes s37 = readSample(d / "good" / "37.rp3").codes;
    EXPECT_EQ(checkNextSample(s37, readSample(d / "good" / "38.rp3").codes, 38), std::nullopt);
    EXPECT_EQ(checkNextSample(s37, readSample(d / "bad" / "38.rp3").codes, 38),
              "Suspension is the same as in sample 37: set it to -26 % and save again");
    // Tires stays for ten saves and then moves.
    const SampleCodes s10 = readSample(d / "good" / "10.rp3").codes;
    EXPECT_EQ(checkNextSample(s10, readSample(d / "good" / "11.rp3").codes, 11), std::nullopt);
    EXPECT_EQ(checkNextSample(readSample(d / "good" / "11.rp3").codes, readSample(d / "good" / "12.rp3").codes, 12),
              std::nullopt);
    // Sample 12 passes as sample 11: the check sees only whether codes changed, not which value
    // they stand for.
    EXPECT_EQ(checkNextSample(s10, readSample(d / "good" / "12.rp3").codes, 11), std::nullopt);
    // Sample 10 saved twice leaves all seven sliders unmoved, tires included since 11 is one of
    // its steps. Each gets its own line, with no line break after the last.
    EXPECT_EQ(*checkNextSample(s10, readSample(d / "good" / "10.rp3").codes, 11),
              "Engine tuning is the same as in sample 10: set it to -80 % and save again\n"
              "Brake balance is the same as in sample 10: set it to -80 % and save again\n"
              "Steering speed is the same as in sample 10: set it to -80 % and save again\n"
              "Gear ratios is the same as in sample 10: set it to -80 % and save again\n"
              "Suspension is the same as in sample 10: set it to -80 % and save again\n"
              "Aerodynamics is the same as in sample 10: set it to -80 % and save again\n"
              "Tires is the same as in sample 10: set it to -80 % and save again");
    // Taken as sample 10, the same change is wrong for tires alone, as the other six are meant to
    // move at each save.
    EXPECT_EQ(*checkNextSample(s10, readSample(d / "good" / "11.rp3").codes, 10),
              "Tires changed since sample 9: leave it at -100 % and save again");
}

// The command line: build-tables, and tables already there replaced only with --replace.
TEST(SampleSetTest, CommandLineReplacesOnlyWhenAsked)
{
    TempDir d;
    const auto set = demo::makeTables(6);
    demo::writeSampleSet(d / "samples", set);
    // Both forms of the command come from one place, so the refused and the accepted run differ
    // only in the flag.
    const auto args = [&d](bool replace) {
        std::vector<std::string> a{"build-tables", (d / "samples").string(), "--out", (d / "tables").string()};
        if (replace)
            a.push_back("--replace");
        return a;
    };
    const auto made = testing::runProgram(testing::cliProgram(), args(false));
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // Tires has 11 entries of 4 bytes, hence 44.
    EXPECT_NE(made.out.find("tires.sig: 44 bytes"), std::string::npos) << made.out;

    // As long as a full table of 101 entries of 4 bytes, but with other contents, so the bytes
    // show whether the file was kept or replaced.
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

    // A table with two entries alike (as one made by hand from such saves would be) is told of.
    Bytes twice = set.of(brakes);
    // Copies entry 37, which starts at byte 4 * 36 = 144, over entry 38 at byte 148. The length
    // stays the same, so the listing still counts 101 of 101 entries.
    std::copy_n(twice.begin() + 4 * 36, 4, twice.begin() + 4 * 37);
    demo::writeFile(d / "tables" / "brakes.sig", twice);
    const auto listed = testing::runProgram(testing::cliProgram(), {"tables", "--tables", (d / "tables").string()});
    // The line break at the end of the expected text makes sure that no further pair is named
    // after this one.
    EXPECT_NE(listed.out.find("brakes.sig, 101 of 101 entries; warning: entries 37 and 38 hold the same code\n"),
              std::string::npos)
        << listed.out;
}

}  // namespace
}  // namespace zelvaro
