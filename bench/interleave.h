#pragma once

// Figures whose subject and floor are run alternately, round by round, and
// compared by their medians: on a shared, noisy machine a slow spell then
// falls on both alike.

#include <functional>
#include <string>
#include <vector>

namespace zelvaro::bench {

struct Sample {
    double seconds = 0;
    double peakKb = 0;  // the peak resident memory of a child process, where one was run
};
using Measure = std::function<Sample()>;

// A subject and its floor, measured in `rounds` interleaved rounds.
struct Pair {
    std::string subject;  // what the lines name them
    std::string floor;
    Measure measureSubject;
    Measure measureFloor;
    int rounds = 11;
};

struct PairedFigure {
    std::string name;
    std::size_t pair;     // index into the pairs
    bool memory = false;  // compare peak memory instead of time
    bool speed = false;   // report floor/subject (a share of the floor's speed)
    std::string aim;
};

// The median of the samples measured (a zero is a sample that failed).
double median(std::vector<double> values);

// Runs every pair, then prints one line per figure: the ratio of medians, the aim and both medians.
void printPairedFigures(const std::vector<Pair>& pairs, const std::vector<PairedFigure>& figures);

// Starts `argv` with `environment` added to this process's, waits for it and
// returns its wall time. With `untilOutput`, the time runs until the child
// first writes to its standard output. Standard output goes to /dev/null
// otherwise. A child that fails gives a zero sample.
Sample spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
             bool untilOutput = false);

// Runs `argv` as spawn() does and returns its peak resident memory. The child
// is started by /usr/bin/time: a process started straight from this one
// would count this process's memory as its own (Linux carries the largest
// size of the process image that an exec replaces into ru_maxrss).
Sample spawnForMemory(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

}  // namespace zelvaro::bench
