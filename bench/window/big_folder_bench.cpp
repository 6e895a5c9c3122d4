// The window on big folders, against floors from the same run: the start in
// a folder of 200,000 game files against the start in a folder of one, the
// time File1 needs for the names against `zelvaro-cli decode --jobs 1` of the
// same folder, the longest stall of the event loop while Dir1 opens a big
// folder, and how each cost grows from 1,000 to 200,000 files.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "batch/parallel_reader.h"
#include "demo/demo_data.h"
#include "interleave.h"
#include "support/own_home.h"
#include "support/temp_dir.h"
#include "window/browser/file_list.h"
#include "window/browser/folder_list.h"
#include "window/common/message_sink.h"
#include "window/compare/compare_window.h"
#include "window/from_saves/tables_from_saves.h"
#include "window/main/form1.h"

namespace {

namespace fs = std::filesystem;
using zelvaro::bench::Sample;

std::string self;

struct NoMessages final : MessageSink {
    void inform(QWidget*, const QString&, const QString&) override {}
    void warn(QWidget*, const QString&, const QString&) override {}
    bool ask(QWidget*, const QString&, const QString&) override { return false; }
};

void tell()
{
    std::fputc('x', stdout);
    std::fflush(stdout);
}

// Child: the window started in `folder` (as the program is, from its current
// folder); tells the parent at the end of the first paint, once File1 holds
// every name, or once both have happened, then ends.
enum class Until { painted, listed, listedAndPainted };

int startIn(int argc, char** argv, const char* folder, Until until)
{
    if (::chdir(folder) != 0)
        return 2;
    QApplication app(argc, argv);
    NoMessages messages;
    const fs::path tables = std::getenv("ZELVARO_BENCH_TABLES");
    Form1 form(tables, tables, folder, messages);
    auto* files = form.findChild<FileList*>("File1");
    bool listed = until == Until::painted, painted = until == Until::listed;
    const auto done = [&] {
        if (!listed || !painted)
            return;
        QTimer::singleShot(0, [] {
            tell();
            QCoreApplication::quit();
        });
    };
    struct FirstPaint : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && seen)
                std::exchange(seen, nullptr)();
            return false;
        }
    } watcher;
    if (!painted) {
        watcher.seen = [&] {
            painted = true;
            done();
        };
        form.installEventFilter(&watcher);
    }
    if (!listed) {
        const auto heard = [&] {
            listed = true;
            done();
        };
        if (!files->isListing())
            heard();
        else
            QObject::connect(files, &FileList::listed, heard);
    }
    form.show();
    return app.exec();
}

// Child: the compare window on `folder`, until every row is in; the parent
// reads its peak memory.
int compareIn(int argc, char** argv, const char* folder)
{
    QApplication app(argc, argv);
    NoMessages messages;
    CompareWindow window(fs::path(std::getenv("ZELVARO_BENCH_TABLES")), messages);
    window.show();
    window.compare(folder);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.isDecoding())
            QCoreApplication::quit();
    });
    poll.start(5);
    const int status = app.exec();
    tell();
    return status;
}

// Folders of n game files (empty: the costs measured here are of names),
// named as players name them, about 30 bytes each.
struct Folders {
    zelvaro::testing::TempDir root;
    std::map<int, fs::path> bySize;
    fs::path tables;
    fs::path games;       // 200,000 game files that hold settings
    fs::path oneGame;     // one of them alone
    fs::path subfolders;  // 50,000 folders
    static constexpr int kSubfolders = 50000;

    explicit Folders(const std::vector<int>& sizes)
    {
        for (const int n : sizes) {
            const fs::path folder = root / ("files " + std::to_string(n));
            fs::create_directory(folder);
            for (int i = 0; i < n; ++i) {
                char name[64];
                std::snprintf(name, sizeof name, "Monza qualifying lap %06d.rp3", i);
                if (std::FILE* f = std::fopen((folder / name).c_str(), "wb"))
                    std::fclose(f);
            }
            bySize[n] = folder;
        }
        tables = root / "tables";
        const auto set = zelvaro::demo::makeTables(1);
        zelvaro::demo::writeTables(tables, set);
        // The code block alone, at its place: the rest of each file is a hole.
        games = root / "games";
        fs::create_directory(games);
        std::vector<zelvaro::demo::Bytes> blocks;
        for (int v = 0; v < 16; ++v) {
            const auto value = static_cast<zelvaro::SettingValue>(-100 + 20 * (v % 11));
            const auto file = zelvaro::demo::makeGameFile(
                set, zelvaro::demo::rowSettings(value, -value, value, 0, value, -value, value),
                static_cast<std::uint32_t>(v));
            blocks.emplace_back(file.begin() + zelvaro::kCodeBlockOffset,
                                file.begin() + zelvaro::kCodeBlockOffset + zelvaro::kCodeBlockSize);
        }
        for (int i = 0; i < 200000; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "Monza qualifying lap %06d.rp3", i);
            const int fd = ::open((games / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0)
                continue;
            const auto& block = blocks[static_cast<std::size_t>(i) % blocks.size()];
            if (::pwrite(fd, block.data(), block.size(), static_cast<off_t>(zelvaro::kCodeBlockOffset)) < 0)
                std::perror("pwrite");
            ::close(fd);
        }
        oneGame = root / "one game";
        fs::create_directory(oneGame);
        fs::copy_file(games / "Monza qualifying lap 000000.rp3", oneGame / "Monza qualifying lap 000000.rp3");
        subfolders = root / "folders";
        fs::create_directory(subfolders);
        for (int i = 0; i < kSubfolders; ++i)
            fs::create_directory(subfolders / ("Season " + std::to_string(i)));
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Round by round, `figure` of the rounds' samples `a` and `b`.
std::vector<double> perRound(const std::vector<double>& a, const std::vector<double>& b,
                             const std::function<double(double, double)>& figure)
{
    std::vector<double> figures;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        figures.push_back(figure(a[i], b[i]));
    return figures;
}

std::vector<double> scaled(std::vector<double> values, double scale)
{
    for (double& v : values)
        v *= scale;
    return values;
}

// The longest gap between the ticks of a 1 ms timer since it was made: how
// long the event loop was kept from running.
class StallMeter {
public:
    StallMeter()
    {
        ticks_.setInterval(1);
        QObject::connect(&ticks_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        ticks_.start();
    }
    double longest() const { return static_cast<double>(longest_) * 1e-9; }
    double elapsed() const { return static_cast<double>(clock_.nsecsElapsed()) * 1e-9; }

private:
    QElapsedTimer clock_;
    QTimer ticks_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Runs a plain event loop (never QTest::qWait, which sleeps between its
// passes and would hide a stall in its own sleep) until `done` holds, asked
// at each pass, or `timeoutMs` has gone by; whether it held.
bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start();
    if (!done())
        loop.exec();
    return done();
}

// A plain event loop for `milliseconds`.
void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Until File1 holds every name of its folder, in a plain event loop; whether it came to.
bool untilListed(const FileList* files)
{
    return runUntil([&] { return !files->isListing(); }, 30000);
}

// An empty new save written at `save`, until File1 shows it; whether it did.
bool untilSaved(const FileList* files, const fs::path& save)
{
    const int before = files->count();
    if (std::FILE* f = std::fopen(save.c_str(), "wb"))
        std::fclose(f);
    return runUntil([&] { return files->count() == before + 1; }, 10000);
}

// In this process: the longest gap between the ticks of a 1 ms timer while
// Dir1 opens `folder` and File1 lists it.
double longestStall(const fs::path& start, const fs::path& folder)
{
    NoMessages messages;
    const fs::path tables = std::getenv("ZELVARO_BENCH_TABLES");
    Form1 form(tables, tables, start, messages);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 0;
    auto* dirs = form.findChild<FolderList*>("Dir1");
    auto* files = form.findChild<FileList*>("File1");
    StallMeter stalls;
    QTimer::singleShot(20, [&] { dirs->showFolder(folder); });
    runFor(40);
    if (!untilListed(files))
        return 0;
    runFor(20);
    return stalls.longest();
}

// The process's CPU time so far (every thread), in seconds.
double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU time of the event loop left alone for `seconds` (a plain loop, which
// sleeps only when nothing is to be done), as a share of one core.
double restingShare(double seconds)
{
    QEventLoop rest;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &rest, &QEventLoop::quit);
    const double before = cpuSeconds();
    rest.exec();
    return (cpuSeconds() - before) / seconds;
}

struct Rest {
    std::map<int, double> window;  // by folder size: the window's share of a core at rest
    double bare = 0;               // a bare dialog's, the floor
};

// In this process: the window moved between folders, into `big` and away
// and back, then into each folder of `bySize` in turn, each time given a
// new save there and left at rest; a bare dialog at rest the same time.
Rest atRest(const std::map<int, fs::path>& bySize, const fs::path& small, const fs::path& big, double seconds)
{
    Rest rest;
    {
        QDialog bare;
        bare.show();
        if (!QTest::qWaitForWindowExposed(&bare))
            return rest;
        rest.bare = restingShare(seconds);
    }
    NoMessages messages;
    const fs::path tables = std::getenv("ZELVARO_BENCH_TABLES");
    Form1 form(tables, tables, small, messages);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return rest;
    auto* dirs = form.findChild<FolderList*>("Dir1");
    auto* files = form.findChild<FileList*>("File1");
    for (const auto& folder : {big, small}) {
        dirs->showFolder(folder);
        if (!untilListed(files))
            return rest;
    }
    for (const auto& [n, folder] : bySize) {
        dirs->showFolder(folder);
        if (!untilListed(files))
            return rest;
        const int before = files->count();
        const fs::path save = folder / "Monza qualifying lap at rest.rp3";
        if (!untilSaved(files, save))
            return rest;
        runFor(2000);  // past the settle of anything the move and the save set off
        rest.window[n] = restingShare(seconds);
        fs::remove(save);
        if (!runUntil([&] { return files->count() == before; }, 10000))
            return rest;
    }
    return rest;
}

// The tables dialog on `folder`, open and then closed, while the game
// writes a line to a log there every second (another process): the
// window's share of a core at rest in each case.
struct DialogRest {
    double open = 0;
    double closed = 0;
};
DialogRest tablesDialogAtRest(const fs::path& folder, double seconds)
{
    DialogRest rest;
    const pid_t game = ::fork();
    if (game == 0) {
        for (int line = 0; ::getppid() != 1; ++line) {
            if (FILE* log = std::fopen((folder / "game.log").c_str(), "a")) {
                std::fprintf(log, "line %d\n", line);
                std::fclose(log);
            }
            ::sleep(1);
        }
        ::_exit(0);
    }
    NoMessages messages;
    const fs::path tables = std::getenv("ZELVARO_BENCH_TABLES");
    {
        Form1 form(tables, tables, folder, messages);
        form.show();
        auto* files = form.findChild<FileList*>("File1");
        if (QTest::qWaitForWindowExposed(&form) && untilListed(files)) {
            form.makeTablesFromSaves();
            auto* dialog = form.tablesFromSaves();
            if (runUntil([&] { return dialog->watching(); }, 30000)) {
                runFor(2000);
                rest.open = restingShare(seconds);
                dialog->close();
                runFor(2000);
                rest.closed = restingShare(seconds);
            }
        }
    }
    ::kill(game, SIGTERM);
    ::waitpid(game, nullptr, 0);
    fs::remove(folder / "game.log");
    return rest;
}

// The window's CPU for a new save in `big` (it appears in File1, the
// settle's wait included), against the floor: a plain readdir of the
// folder and a sort of its names, as listing it again costs at least.
struct NewSave {
    double window = 0;           // CPU seconds per save, median
    double floor = 0;            // CPU seconds of readdir and sort, median
    std::vector<double> ratios;  // per save, window against floor
};

NewSave newSaves(const fs::path& big, int rounds)
{
    NewSave result;
    NoMessages messages;
    const fs::path tables = std::getenv("ZELVARO_BENCH_TABLES");
    Form1 form(tables, tables, big, messages);
    form.show();
    auto* files = form.findChild<FileList*>("File1");
    if (!QTest::qWaitForWindowExposed(&form) || !untilListed(files))
        return result;
    runFor(1000);
    std::vector<double> window, floor;
    for (int i = 0; i < rounds; ++i) {
        const fs::path save = big / ("Monza qualifying lap new " + std::to_string(i) + ".rp3");
        const double start = cpuSeconds();
        if (!untilSaved(files, save))
            return result;
        window.push_back(cpuSeconds() - start);
        runFor(400);  // past the settle

        const double listing = cpuSeconds();
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(big.c_str())) {
            while (const dirent* entry = ::readdir(dir))
                names.emplace_back(entry->d_name);
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        floor.push_back(cpuSeconds() - listing);
    }
    for (int i = 0; i < rounds; ++i)
        fs::remove(big / ("Monza qualifying lap new " + std::to_string(i) + ".rp3"));
    result.window = median(window);
    result.floor = median(floor);
    result.ratios = perRound(window, floor, std::divides<>());
    return result;
}

struct CompareRun {
    double seconds = 0;  // compare() until every row is in
    double stall = 0;    // the longest gap between ticks of a 1 ms timer meanwhile
    double sort = 0;     // sorting every row by a setting
};

// In this process: the compare window on `folder`.
CompareRun compareRun(const fs::path& folder)
{
    NoMessages messages;
    CompareWindow window(fs::path(std::getenv("ZELVARO_BENCH_TABLES")), messages);
    window.show();
    CompareRun run;
    if (!QTest::qWaitForWindowExposed(&window))
        return run;
    StallMeter stalls;
    window.compare(folder);
    if (!runUntil([&] { return !window.isDecoding(); }, 120000))
        return run;
    run.seconds = stalls.elapsed();
    runFor(20);
    run.stall = stalls.longest();
    auto* table = window.findChild<QTableView*>("compareTable");
    QElapsedTimer sorting;
    sorting.start();
    table->sortByColumn(1, Qt::AscendingOrder);
    run.sort = static_cast<double>(sorting.nsecsElapsed()) * 1e-9;
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    self = fs::read_symlink("/proc/self/exe").string();
    if (argc == 3 && std::string(argv[1]) == "--first-paint")
        return startIn(argc, argv, argv[2], Until::painted);
    if (argc == 3 && std::string(argv[1]) == "--listed")
        return startIn(argc, argv, argv[2], Until::listed);
    if (argc == 3 && std::string(argv[1]) == "--listed-and-painted")
        return startIn(argc, argv, argv[2], Until::listedAndPainted);
    if (argc == 3 && std::string(argv[1]) == "--compare")
        return compareIn(argc, argv, argv[2]);
    // The windows measured run in a home of their own, as the tests do.
    const zelvaro::testing::OwnHome home;
    // The compare window's figures alone, for working on it.
    const bool onlyCompare = argc == 2 && std::string(argv[1]) == "--only-compare";
    // A new save's cost alone, for working on it.
    if (argc == 2 && std::string(argv[1]) == "--only-save") {
        const Folders folders({200000});
        ::setenv("ZELVARO_BENCH_TABLES", folders.tables.c_str(), 1);
        QApplication app(argc, argv);
        const NewSave save = newSaves(folders.bySize.at(200000), 9);
        std::printf("a new save in 200,000 files: window %.2f ms of CPU, readdir and sort %.1f ms: %.3f (aim <= 0.1)\n",
                    save.window * 1e3, save.floor * 1e3, save.window / save.floor);
        return 0;
    }

    // The tables dialog's share at rest alone, for working on it.
    if (argc == 2 && std::string(argv[1]) == "--only-tables-dialog") {
        const Folders folders({200000});
        ::setenv("ZELVARO_BENCH_TABLES", folders.tables.c_str(), 1);
        QApplication app(argc, argv);
        const DialogRest rest = tablesDialogAtRest(folders.bySize.at(200000), 30);
        std::printf("tables dialog in 200,000 files, a log line a second: open %.3f %%, closed %.3f %% of a core\n",
                    rest.open * 100, rest.closed * 100);
        return 0;
    }

    const bool display = qEnvironmentVariableIsSet("DISPLAY");
    const std::string platform = std::string("QT_QPA_PLATFORM=") + (display ? "xcb" : "offscreen");
    const std::vector<int> sizes = onlyCompare ? std::vector<int>{1} : std::vector<int>{1, 1000, 10000, 100000, 200000};
    std::fprintf(stderr, "making folders of 1 to 200,000 files and one of 50,000 folders...\n");
    const Folders folders(sizes);
    ::setenv("ZELVARO_BENCH_TABLES", folders.tables.c_str(), 1);

    enum Measure { paint, listed, windowPeak, cliTime, cliPeak, kMeasures };
    std::map<std::pair<int, int>, std::vector<double>> samples;  // (measure, size) -> per round
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds && !onlyCompare; ++round) {
        for (const int n : sizes) {
            const std::string dir = folders.bySize.at(n).string();
            const std::vector<std::string> cli{
                ZELVARO_CLI_PATH, "decode", "--jobs", "1", "--format", "csv", "--tables", folders.tables.string(), dir};
            samples[{paint, n}].push_back(
                zelvaro::bench::spawn({self, "--first-paint", dir}, {platform}, true).seconds);
            samples[{listed, n}].push_back(
                zelvaro::bench::spawn({self, "--listed", dir}, {"QT_QPA_PLATFORM=offscreen"}, true).seconds);
            samples[{windowPeak, n}].push_back(
                // Shown as a player sees it: a window quick to list still paints.
                zelvaro::bench::spawnForMemory({self, "--listed-and-painted", dir}, {"QT_QPA_PLATFORM=offscreen"})
                    .peakKb);
            samples[{cliTime, n}].push_back(zelvaro::bench::spawn(cli).seconds);
            samples[{cliPeak, n}].push_back(zelvaro::bench::spawnForMemory(cli).peakKb);
        }
    }
    std::map<std::pair<int, int>, double> m;
    for (const auto& [key, values] : samples)
        m[key] = median(values);

    QApplication app(argc, argv);
    std::vector<double> stalls, folderStalls;
    for (int round = 0; round < kRounds && !onlyCompare; ++round) {
        stalls.push_back(longestStall(folders.bySize.at(1), folders.bySize.at(200000)));
        folderStalls.push_back(longestStall(folders.bySize.at(1), folders.subfolders));
    }

    const NewSave save = onlyCompare ? NewSave{} : newSaves(folders.bySize.at(200000), 9);
    constexpr double kRestSeconds = 30;
    const Rest rest =
        onlyCompare ? Rest{} : atRest(folders.bySize, folders.bySize.at(1), folders.bySize.at(200000), kRestSeconds);
    const DialogRest dialogRest =
        onlyCompare ? DialogRest{} : tablesDialogAtRest(folders.bySize.at(200000), kRestSeconds);

    std::vector<double> compareTimes, compareStalls, sortTimes, cliJobs, comparePeaks, oneGamePeaks;
    const std::string readers = std::to_string(zelvaro::batch::defaultReaders());
    for (int round = 0; round < kRounds; ++round) {
        const CompareRun run = compareRun(folders.games);
        compareTimes.push_back(run.seconds);
        compareStalls.push_back(run.stall);
        sortTimes.push_back(run.sort);
        comparePeaks.push_back(
            zelvaro::bench::spawnForMemory({self, "--compare", folders.games}, {"QT_QPA_PLATFORM=offscreen"}).peakKb);
        oneGamePeaks.push_back(
            zelvaro::bench::spawnForMemory({self, "--compare", folders.oneGame}, {"QT_QPA_PLATFORM=offscreen"}).peakKb);
        cliJobs.push_back(zelvaro::bench::spawn({ZELVARO_CLI_PATH, "decode", "--jobs", readers, "--format", "csv",
                                                 "--tables", folders.tables.string(), folders.games.string()})
                              .seconds);
    }

    std::printf("figures (medians of %d interleaved rounds, with the least and the most of a round):\n", kRounds);
    const auto line = [](const char* name, double figure, const std::vector<double>& rounds, const char* aim,
                         const std::string& detail) {
        const auto [least, most] = std::minmax_element(rounds.begin(), rounds.end());
        std::printf("%-64s %7.3f  (min %.3f, max %.3f; aim %s; %s)\n", name, figure, rounds.empty() ? figure : *least,
                    rounds.empty() ? figure : *most, aim, detail.c_str());
    };
    const auto ratio = std::divides<>();
    char detail[256];
    const int big = 200000;
    if (!onlyCompare) {
        std::snprintf(detail, sizeof detail, "%.1f ms against %.1f ms, %s", m[{paint, big}] * 1e3, m[{paint, 1}] * 1e3,
                      display ? "xcb" : "offscreen");
        line("first paint in 200,000 files / in one file", m[{paint, big}] / m[{paint, 1}],
             perRound(samples[{paint, big}], samples[{paint, 1}], ratio), "<= 3", detail);
        const double names = m[{listed, big}] - m[{listed, 1}];
        std::snprintf(detail, sizeof detail, "%.1f ms beyond the one-file start, decode %.1f ms", names * 1e3,
                      m[{cliTime, big}] * 1e3);
        std::vector<double> namesByRound = perRound(samples[{listed, big}], samples[{listed, 1}], std::minus<>());
        line("File1 holds 200,000 names / zelvaro-cli decode --jobs 1", names / m[{cliTime, big}],
             perRound(namesByRound, samples[{cliTime, big}], ratio), "<= 1.0", detail);
        std::snprintf(detail, sizeof detail, "%.1f MB against %.1f MB", m[{windowPeak, big}] / 1024,
                      m[{windowPeak, 1}] / 1024);
        line("window peak memory in 200,000 files / in one file", m[{windowPeak, big}] / m[{windowPeak, 1}],
             perRound(samples[{windowPeak, big}], samples[{windowPeak, 1}], ratio), "<= 1.3", detail);
        std::snprintf(detail, sizeof detail, "ms; worst of %d: %.1f ms", kRounds,
                      *std::max_element(stalls.begin(), stalls.end()) * 1e3);
        line("longest event-loop stall, Dir1 opens 200,000 files (ms)", median(stalls) * 1e3, scaled(stalls, 1e3),
             "<= 100", detail);
        std::snprintf(detail, sizeof detail, "ms; worst of %d: %.1f ms", kRounds,
                      *std::max_element(folderStalls.begin(), folderStalls.end()) * 1e3);
        line("longest event-loop stall, Dir1 opens 50,000 folders (ms)", median(folderStalls) * 1e3,
             scaled(folderStalls, 1e3), "<= 100", detail);

        std::vector<double> resting;
        std::string bySize;
        for (const auto& [n, share] : rest.window) {
            resting.push_back(share * 100);
            char one[48];
            std::snprintf(one, sizeof one, "%s%d files %.3f", bySize.empty() ? "" : ", ", n, share * 100);
            bySize += one;
        }
        std::snprintf(detail, sizeof detail,
                      "%% of one core over %.0f s, the most of the folders' (%s); a bare dialog at rest: %.3f %%",
                      kRestSeconds, bySize.c_str(), rest.bare * 100);
        line("window at rest in 1 to 200,000 files, after a move and a new save (%)",
             resting.empty() ? 0 : *std::max_element(resting.begin(), resting.end()), resting, "< 1", detail);
        std::snprintf(detail, sizeof detail, "open: %.3f %%; a bare dialog at rest: %.3f %%", dialogRest.open * 100,
                      rest.bare * 100);
        line("tables dialog closed in 200,000 files, a log line a second (%)", dialogRest.closed * 100,
             {dialogRest.closed * 100}, "< 1", detail);
        std::snprintf(detail, sizeof detail, "%.2f ms of CPU a save against %.1f ms, medians of 9", save.window * 1e3,
                      save.floor * 1e3);
        line("a new save in 200,000 files, window CPU / readdir and sort", save.window / save.floor, save.ratios,
             "<= 0.1", detail);
    }

    std::snprintf(detail, sizeof detail, "%.1f ms against %.1f ms, %s readers", median(compareTimes) * 1e3,
                  median(cliJobs) * 1e3, readers.c_str());
    line("compare window, 200,000 game files / zelvaro-cli decode --jobs N", median(compareTimes) / median(cliJobs),
         perRound(compareTimes, cliJobs, ratio), "<= 1.0", detail);
    std::snprintf(detail, sizeof detail, "ms; worst of %d: %.1f ms", kRounds,
                  *std::max_element(compareStalls.begin(), compareStalls.end()) * 1e3);
    line("longest event-loop stall while it decodes (ms)", median(compareStalls) * 1e3, scaled(compareStalls, 1e3),
         "<= 50", detail);
    std::snprintf(detail, sizeof detail, "bytes; peak %.1f MB against %.1f MB with one file",
                  median(comparePeaks) / 1024, median(oneGamePeaks) / 1024);
    line("compare window's peak memory per row, 200,000 files",
         (median(comparePeaks) - median(oneGamePeaks)) * 1024 / 200000,
         perRound(comparePeaks, oneGamePeaks, [](double a, double b) { return (a - b) * 1024 / 200000; }), "<= 64",
         detail);
    std::snprintf(detail, sizeof detail, "ms, by the engine column");
    line("sorting its 200,000 rows by a setting (ms)", median(sortTimes) * 1e3, scaled(sortTimes, 1e3), "-", detail);

    if (onlyCompare)
        return 0;
    std::printf("\nhow cost grows (per file: beyond the one-file run, divided by the files):\n");
    std::printf("%8s | %10s %8s %10s %8s | %9s %10s %8s %10s %8s\n", "files", "decode ms", "us/file", "decode MB",
                "B/file", "paint ms", "listed ms", "us/file", "window MB", "B/file");
    const auto perFile = [&](int measure, int n, double scale) {
        return (m[{measure, n}] - m[{measure, 1}]) * scale / n;
    };
    for (const int n : sizes) {
        if (n == 1)
            continue;
        std::printf("%8d | %10.1f %8.3f %10.1f %8.1f | %9.1f %10.1f %8.3f %10.1f %8.1f\n", n, m[{cliTime, n}] * 1e3,
                    perFile(cliTime, n, 1e6), m[{cliPeak, n}] / 1024, perFile(cliPeak, n, 1024), m[{paint, n}] * 1e3,
                    m[{listed, n}] * 1e3, perFile(listed, n, 1e6), m[{windowPeak, n}] / 1024,
                    perFile(windowPeak, n, 1024));
    }
    std::printf("\n");
    for (const auto& [measure, name] : std::vector<std::pair<int, const char*>>{{cliTime, "decode time"},
                                                                                {cliPeak, "decode peak memory"},
                                                                                {listed, "window listing"},
                                                                                {windowPeak, "window peak memory"}}) {
        const double ratio = perFile(measure, big, 1) / perFile(measure, 10000, 1);
        std::printf("%-64s %7.3f  (aim <= 1.5; per file at 200,000 against per file at 10,000)\n",
                    (std::string("growth of ") + name).c_str(), ratio);
    }
    return 0;
}
