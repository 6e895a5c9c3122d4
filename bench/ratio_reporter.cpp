#include "ratio_reporter.h"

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
            seconds_[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
            for (const auto& [name, counter] : run.counters)
                counters_[run.run_name.function_name][name] = counter.value;
        }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\nfigures (%u cores):\n", std::thread::hardware_concurrency());
    for (const auto& f : figures_) {
        const auto valueOf = [&](const std::string& bench) -> double {
            if (f.counter.empty()) {
                const auto it = seconds_.find(bench);
                return it == seconds_.end() ? 0 : it->second;
            }
            const auto it = counters_.find(bench);
            return it == counters_.end() || !it->second.count(f.counter) ? 0 : it->second.at(f.counter);
        };
        const double subject = valueOf(f.subject);
        const double floor = f.floor.empty() ? f.floorValue : valueOf(f.floor);
        if (subject <= 0 || floor <= 0) {
            std::printf("%-48s    n/a  (not measured)\n", f.name.c_str());
            continue;
        }
        const double ratio = f.speed ? floor / subject : subject / floor;
        const char* unit = f.counter.empty() ? "ms" : f.counter.c_str();
        const double scale = f.counter.empty() ? 1e3 : 1;
        std::printf("%-48s %6.3f  (aim %s; %s %.4g %s, floor %s %.4g %s)\n", f.name.c_str(), ratio, f.aim.c_str(),
                    f.subject.c_str(), subject * scale, unit, f.floor.empty() ? "ideal" : f.floor.c_str(),
                    floor * scale, unit);
    }
    std::fflush(stdout);
}

int runWithFigures(int argc, char** argv, std::vector<Figure> figures, std::vector<Pair> pairs,
                   std::vector<PairedFigure> pairedFigures)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(figures));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printPairedFigures(pairs, pairedFigures);
    return 0;
}

}  // namespace zelvaro::bench
