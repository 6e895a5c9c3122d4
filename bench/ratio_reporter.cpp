#include "ratio_reporter.h"

#include <cstdio>
#include <thread>

namespace zelvaro::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const auto& run : runs)
        if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            seconds_[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\nfigures (%u cores):\n", std::thread::hardware_concurrency());
    for (const auto& f : figures_) {
        const auto s = seconds_.find(f.subject), fl = seconds_.find(f.floor);
        if (s == seconds_.end() || fl == seconds_.end() || s->second <= 0 || fl->second <= 0)
            continue;
        const double ratio = f.speed ? fl->second / s->second : s->second / fl->second;
        std::printf("%-44s %6.2f  (aim %s; %s %.3g ms, %s %.3g ms)\n", f.name.c_str(), ratio, f.aim.c_str(),
                    f.subject.c_str(), s->second * 1e3, f.floor.c_str(), fl->second * 1e3);
    }
    std::fflush(stdout);
}

int runWithFigures(int argc, char** argv, std::vector<Figure> figures)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(figures));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace zelvaro::bench
