#pragma once

// Prints, after the usual table, each measured figure as a ratio against its
// floor measured in the same run, so figures compare across machines.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "interleave.h"

namespace zelvaro::bench {

struct Figure {
    std::string name;          // what the line says
    std::string subject;       // benchmark measured
    std::string floor;         // its floor; empty: floorValue is the floor
    bool speed = false;        // report floor/subject (a share of the floor's speed) instead of subject/floor
    std::string aim;           // e.g. "<= 1.5"
    std::string counter = {};  // compare this counter of both instead of their time
    double floorValue = 0;     // a fixed floor (seconds, or the counter's unit)
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Figure> figures);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::vector<Figure> figures_;
    // Per repetition (scripts/bench asks for several): seconds an iteration, counters.
    std::map<std::string, std::vector<double>> seconds_;
    std::map<std::string, std::map<std::string, std::vector<double>>> counters_;
};

// Runs the registered benchmarks and prints the figures, then measures and
// prints the paired figures.
int runWithFigures(int argc, char** argv, std::vector<Figure> figures, std::vector<Pair> pairs = {},
                   std::vector<PairedFigure> pairedFigures = {});

}  // namespace zelvaro::bench
