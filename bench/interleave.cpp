/*
 * Measures child processes and callbacks, and prints how each subject compares with its floor.
 * spawn() times one child; spawnForMemory() wraps the command in /usr/bin/time and runs it through
 * spawn() to get a peak as well. Both report failure as zeros in the Sample, not as an error.
 * printPairedFigures() calls a pair's two callbacks in turn, reduces the rounds with median(),
 * which leaves zeros out, and prints n/a where a side has nothing left.
 */
#include "interleave.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zelvaro::bench {

double median(std::vector<double> values)
{
    // Zeros go first so that failed runs don't pull the result down: {4, 0, 1, 3} becomes {1, 3,
    // 4} and gives 3, while {1, 3, 4, 8} gives (3 + 4) / 2 = 3.5.
    values.erase(std::remove(values.begin(), values.end(), 0.0), values.end());
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Sample spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, bool untilOutput)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto name = entry.substr(0, entry.find('='));
        // An inherited variable that the caller also sets is dropped, so the child can't pick up
        // the old value.
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const std::string& v) { return v.substr(0, v.find('=')) == name; });
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    // These hold bare pointers into env and argsCopy, so neither may change until posix_spawn has
    // returned.
    std::vector<char*> envp, args;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argsCopy = argv;
    for (auto& a : argsCopy)
        args.push_back(a.data());
    args.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (untilOutput && pipe(pipeEnds) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // There is no PATH search here: argv[0] has to be a path.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // An end equal to start means nothing was measured; a failed pipe() or a child that exits
    // without writing leaves it so.
    auto end = start;
    if (untilOutput && pipeEnds[1] >= 0) {
        // The parent's write end must be closed before the read: while it is open, a silent
        // child's exit brings no end of file and read() would block forever.
        close(pipeEnds[1]);
        char byte = 0;
        if (spawned == 0 && read(pipeEnds[0], &byte, 1) == 1)
            end = std::chrono::steady_clock::now();
        close(pipeEnds[0]);
    }
    if (spawned != 0)
        return {};
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!untilOutput)
        end = std::chrono::steady_clock::now();
    // Exit status 1 still counts as a run; a higher status or death by a signal does not.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1 || end == start)
        return {};
    return {std::chrono::duration<double>(end - start).count(), 0};
}

Sample spawnForMemory(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
{
    char report[] = "/tmp/zelvaro-bench-peak-XXXXXX";
    const int fd = mkstemp(report);
    if (fd < 0)
        return {};
    // Only the name is needed, since time opens the report itself through -o.
    close(fd);
    std::vector<std::string> timed{"/usr/bin/time", "-f", "%M", "-o", report};
    timed.insert(timed.end(), argv.begin(), argv.end());
    Sample sample = spawn(timed, environment);
    double peakKb = 0;
    if (std::FILE* f = std::fopen(report, "r")) {
        // A report that doesn't start with a number leaves the peak at 0, a failed sample to
        // median().
        if (std::fscanf(f, "%lf", &peakKb) != 1)
            peakKb = 0;
        std::fclose(f);
    }
    std::remove(report);
    sample.peakKb = peakKb;
    return sample;
}

void printPairedFigures(const std::vector<Pair>& pairs, const std::vector<PairedFigure>& figures)
{
    struct Medians {
        Sample subject, floor;
        std::vector<Sample> subjects, floors;  // round by round
    };
    std::vector<Medians> medians;
    for (const auto& pair : pairs) {
        std::vector<double> st, sm, ft, fm;
        Medians m;
        for (int round = 0; round < pair.rounds; ++round) {
            // Both samples of a round get the same index, which the per-round ratios below rely
            // on.
            const Sample s = pair.measureSubject();
            const Sample f = pair.measureFloor();
            st.push_back(s.seconds), sm.push_back(s.peakKb), ft.push_back(f.seconds), fm.push_back(f.peakKb);
            m.subjects.push_back(s), m.floors.push_back(f);
        }
        m.subject = {median(st), median(sm)};
        m.floor = {median(ft), median(fm)};
        medians.push_back(std::move(m));
    }
    for (const auto& f : figures) {
        const auto& m = medians.at(f.pair);
        const double subject = f.memory ? m.subject.peakKb : m.subject.seconds;
        const double floor = f.memory ? m.floor.peakKb : m.floor.seconds;
        const auto& pair = pairs.at(f.pair);
        if (subject <= 0 || floor <= 0) {
            std::printf("%-48s    n/a  (not measured)\n", f.name.c_str());
            continue;
        }
        // With a subject of 2 and a floor of 4 this gives 0.5, or 2 when speed is set.
        const auto ratioOf = [&f](double s, double fl) { return f.speed ? fl / s : s / fl; };
        const double ratio = ratioOf(subject, floor);
        // The least and the most of a round's own ratio, beside the ratio of the medians.
        double least = std::numeric_limits<double>::infinity(), most = -least;
        for (std::size_t i = 0; i < m.subjects.size(); ++i) {
            const double s = f.memory ? m.subjects[i].peakKb : m.subjects[i].seconds;
            const double fl = f.memory ? m.floors[i].peakKb : m.floors[i].seconds;
            if (s <= 0 || fl <= 0)
                continue;
            least = std::min(least, ratioOf(s, fl));
            most = std::max(most, ratioOf(s, fl));
        }
        // Both medians can exist without one round in which both sides succeeded; the infinities
        // must not be printed then.
        if (least > most)
            least = most = ratio;
        const char* unit = f.memory ? "MB" : "ms";
        const double scale = f.memory ? 1.0 / 1024 : 1e3;
        std::printf("%-48s %6.3f  (min %.3f, max %.3f; aim %s; %s %.4g %s, floor %s %.4g %s; medians of %d interleaved "
                    "rounds)\n",
                    f.name.c_str(), ratio, least, most, f.aim.c_str(), pair.subject.c_str(), subject * scale, unit,
                    pair.floor.c_str(), floor * scale, unit, pair.rounds);
    }
    std::fflush(stdout);
}

}  // namespace zelvaro::bench
