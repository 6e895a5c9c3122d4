// Writes Zelvaro's synthetic demo data set.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "decoder/file_io.h"
#include "decoder/tuning_parameter.h"
#include "demo/demo_data.h"
#include "program/program.h"

// Turns the command line into one run of the generator: a single table set is made from the seed
// and handed to each writer whose folder option was given, so everything written in a run uses the
// same codes. A folder option left out stays an empty string and its writer is skipped. The exit
// code is 2 for an unknown parameter or a bad --unmoved, 1 when a writer throws, and CLI11's own
// when parsing ends the run.
int main(int argc, char** argv)
{
    CLI::App app("Writes Zelvaro's synthetic demo data: signature tables, game files and table samples.");
    std::string tables, games, samples, parameter = "aero";
    std::uint32_t seed = 1;
    app.add_option("--tables", tables, "Folder for the seven .sig tables");
    app.add_option("--games", games, "Folder for a few demo game files");
    app.add_option("--samples", samples, "Folder for the samples of one parameter (01.rp3 ...)");
    app.add_option("--parameter", parameter, "Parameter of the samples")->capture_default_str();
    app.add_option("--seed", seed, "Seed of the random codes")->capture_default_str();
    std::string sampleSet, unmoved;
    app.add_option("--sample-set", sampleSet,
                   "Folder for one set of 101 samples that teaches all seven tables (zelvaro-cli build-tables)");
    app.add_option("--unmoved", unmoved,
                   "PARAMETER:K: in the sample set, that slider left unmoved in sample K (a mistake, for tests)");
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> args = zelvaro::programArguments(argc, argv);
        std::reverse(args.begin(), args.end());
        app.parse(args);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help, so this prints either the help text, with code 0, or the
        // parse error.
        return app.exit(e);
    }

    // Looked up even without --samples, so a wrong name ends the run before anything is written.
    const auto* p = zelvaro::findParameter(parameter);
    if (!p) {
        std::cerr << "unknown parameter: " << parameter << '\n';
        return 2;
    }
    try {
        const auto set = zelvaro::demo::makeTables(seed);
        if (!tables.empty())
            zelvaro::demo::writeTables(zelvaro::pathFromUtf8(tables), set);
        if (!games.empty())
            zelvaro::demo::writeDemoGames(zelvaro::pathFromUtf8(games), set);
        if (!samples.empty())
            zelvaro::demo::writeSamples(zelvaro::pathFromUtf8(samples), set, *p);
        if (!sampleSet.empty()) {
            zelvaro::demo::Unmoved mistake;
            // "gears:50" has its colon at 5, which gives the key "gears" and sample 50. Text
            // without a number becomes 0, which the range check below refuses.
            if (const auto colon = unmoved.find(':'); colon != std::string::npos) {
                mistake.parameter = zelvaro::findParameter(unmoved.substr(0, colon));
                mistake.sample = std::atoi(unmoved.c_str() + colon + 1);
            }
            // Without a colon the parameter is still null, so that is refused here too. K starts
            // at 2 because sample 1 has no earlier sample to keep a slider from.
            if (!unmoved.empty() && (!mistake.parameter || mistake.sample < 2 || mistake.sample > 101)) {
                std::cerr << "zelvaro-demo: --unmoved takes PARAMETER:K with K from 2 to 101\n";
                return 2;
            }
            zelvaro::demo::writeSampleSet(zelvaro::pathFromUtf8(sampleSet), set, mistake);
        }
    } catch (const std::exception& e) {
        std::cerr << "zelvaro-demo: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
