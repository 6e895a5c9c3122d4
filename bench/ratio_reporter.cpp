/*
 * Collects the time and counters of each benchmark repetition while the library runs, then prints
 * ratios against floors. ReportRuns() fills seconds_ and counters_ under the benchmark's function
 * name, and Finalize() reads them once the runs are over, so a figure's subject and floor must
 * match those names. runWithFigures() drives it all and measures the paired figures last.
 */
#include "ratio_reporter.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace zelvaro::bench {

RatioReporter::RatioReporter(std::vector<Figure> figures)
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), figures_(std::move(figures))
{
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const auto& run : runs)
        if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
            // The accumulated time covers all iterations: 0.5 s over 1000 gives 0.0005 s, printed
            // later as 0.5 ms.
            seconds_[run.run_name.function_name].push_back(run.real_accumulated_time /
                                                           static_cast<double>(run.iterations));
            for (const auto& [name, counter] : run.counters)
                counters_[run.run_name.function_name][name].push_back(counter.value);
        }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\nfigures (%u cores):\n", std::thread::hardware_concurrency());
    for (const auto& f : figures_) {
        // An unknown benchmark or counter gives an empty list, hence a median of 0 and an n/a
        // line.
        const auto valuesOf = [&](const std::string& bench) -> std::vector<double> {
            if (f.counter.empty()) {
                const auto it = seconds_.find(bench);
                return it == seconds_.end() ? std::vector<double>{} : it->second;
            }
            const auto it = counters_.find(bench);
            return it == counters_.end() || !it->second.count(f.counter) ? std::vector<double>{}
                                                                         : it->second.at(f.counter);
        };
        const std::vector<double> subjects = valuesOf(f.subject);
        // A fixed floor is repeated once per subject value, so the pairing by index below works
        // for it too.
        const std::vector<double> floors =
            f.floor.empty() ? std::vector<double>(subjects.size(), f.floorValue) : valuesOf(f.floor);
        const double subject = median(subjects);
        const double floor = median(floors);
        if (subject <= 0 || floor <= 0) {
            std::printf("%-48s    n/a  (not measured)\n", f.name.c_str());
            continue;
        }
        const auto ratioOf = [&f](double s, double fl) { return f.speed ? fl / s : s / fl; };
        const double ratio = ratioOf(subject, floor);
        // Repetition i of the subject against repetition i of its floor.
        std::vector<double> ratios;
        // The lists may differ in length, so only repetitions present in both are paired.
        for (std::size_t i = 0; i < std::min(subjects.size(), floors.size()); ++i)
            if (subjects[i] > 0 && floors[i] > 0)
                ratios.push_back(ratioOf(subjects[i], floors[i]));
        // With no usable pair these are end iterators, so the printing below tests ratios.empty()
        // before it dereferences them.
        const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
        const char* unit = f.counter.empty() ? "ms" : f.counter.c_str();
        const double scale = f.counter.empty() ? 1e3 : 1;
        std::printf("%-48s %6.3f  (min %.3f, max %.3f; aim %s; %s %.4g %s, floor %s %.4g %s; medians of %zu)\n",
                    f.name.c_str(), ratio, ratios.empty() ? ratio : *least, ratios.empty() ? ratio : *most,
                    f.aim.c_str(), f.subject.c_str(), subject * scale, unit,
                    f.floor.empty() ? "ideal" : f.floor.c_str(), floor * scale, unit, subjects.size());
    }
    std::fflush(stdout);
}

int runWithFigures(int argc, char** argv, std::vector<Figure> figures, std::vector<Pair> pairs,
                   std::vector<PairedFigure> pairedFigures)
{
    benchmark::Initialize(&argc, argv);
    // Initialize() has removed the flags it knows; anything left over stops the program before a
    // measurement starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(figures));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The figures from Finalize() are already out here, and the pairs run after the registered
    // benchmarks, not among them.
    printPairedFigures(pairs, pairedFigures);
    return 0;
}

}  // namespace zelvaro::bench
