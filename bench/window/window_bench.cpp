// The window against its floors: start and memory against a bare Qt dialog of
// the same size started the same way, a full glide against the ideal 201
// ticks of 10 ms, and File1's listing against a plain directory read.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

#include "decoder/game_file.h"
#include "demo/demo_data.h"
#include "ratio_reporter.h"
#include "support/temp_dir.h"
#include "window/file_list.h"
#include "window/form1.h"
#include "window/form_layout.h"
#include "window/message_sink.h"
#include "window/paths.h"
#include "window/setting_row.h"

namespace {

namespace fs = std::filesystem;

std::string self;

struct NoMessages final : MessageSink {
    void inform(QWidget*, const QString&, const QString&) override {}
    void warn(QWidget*, const QString&, const QString&) override {}
};

enum class Shown { form, bare, labelled };

// Child mode: start the window (or a bare dialog) and end once it is shown.
int showAndExit(int argc, char** argv, Shown what)
{
    QApplication app(argc, argv);
    NoMessages messages;
    std::unique_ptr<QWidget> window;
    if (what == Shown::form) {
        // The tool folder is only read when a table command runs, which none does here.
        window = std::make_unique<Form1>(toFsPath(QCoreApplication::applicationDirPath()),
                                         toFsPath(QCoreApplication::applicationDirPath()), messages);
    } else {
        auto dialog = std::make_unique<QDialog>();
        dialog->setFixedSize(form_layout::kClientWidth, form_layout::kClientHeight);
        // A dialog with text loads the font database, which a bare one never does.
        if (what == Shown::labelled)
            new QLabel(QStringLiteral("0 %"), dialog.get());
        window = std::move(dialog);
    }
    window->show();
    return QTest::qWaitForWindowExposed(window.get()) ? 0 : 1;
}

void startProcess(benchmark::State& state, const char* mode)
{
    long maxrssKb = 0;
    for (auto _ : state) {
        std::string arg0 = self, arg1 = mode;
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("child failed");
            return;
        }
        maxrssKb += usage.ru_maxrss;
    }
    state.counters["maxrss_kB"] = benchmark::Counter(static_cast<double>(maxrssKb), benchmark::Counter::kAvgIterations);
}

void BM_StartWindow(benchmark::State& state)
{
    startProcess(state, "--show-form");
}
void BM_StartBareDialog(benchmark::State& state)
{
    startProcess(state, "--show-bare");
}
void BM_StartLabelledDialog(benchmark::State& state)
{
    startProcess(state, "--show-labelled");
}
BENCHMARK(BM_StartWindow)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartBareDialog)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartLabelledDialog)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GlideFullRange(benchmark::State& state)
{
    NoMessages messages;
    const zelvaro::testing::TempDir empty;
    Form1 form(empty.path(), empty.path(), messages);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        state.SkipWithError("window not shown");
        return;
    }
    SettingRow& row = form.row(1);
    QEventLoop loop;
    // Connected after the row's own handler, so it sees the timer the stopping tick left idle.
    QObject::connect(row.timer(), &QTimer::timeout, &loop, [&] {
        if (!row.timer()->isActive())
            loop.quit();
    });
    for (auto _ : state) {
        row.stop();
        row.slider()->setValue(-100);
        QElapsedTimer clock;
        clock.start();
        row.StartGlide(100);
        loop.exec();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
    }
}
BENCHMARK(BM_GlideFullRange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

struct BigFolder {
    zelvaro::testing::TempDir folder;
    const fs::path& path = folder.path();
    BigFolder()
    {
        for (int i = 0; i < 100000; ++i) {
            const std::string name =
                i % 100 == 0 ? "race " + std::to_string(i) + ".rp3" : "other " + std::to_string(i) + ".dat";
            std::FILE* f = std::fopen((path / name).c_str(), "wb");
            if (f)
                std::fclose(f);
        }
    }
};

BigFolder& bigFolder()
{
    static BigFolder folder;
    return folder;
}

void BM_FileListSetPath(benchmark::State& state)
{
    FileList list;
    const QString dir = fromFsPath(bigFolder().path);
    for (auto _ : state) {
        list.setPath(dir);
        benchmark::DoNotOptimize(list.count());
    }
    state.counters["listed"] = list.count();
}
BENCHMARK(BM_FileListSetPath)->Unit(benchmark::kMillisecond);

void BM_PlainDirectoryRead(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(bigFolder().path))
            if (zelvaro::isGameFileName(entry.path()))
                names.push_back(entry.path().filename().string());
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_PlainDirectoryRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    self = fs::read_symlink("/proc/self/exe").string();
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode == "--show-form" || mode == "--show-bare" || mode == "--show-labelled")
        return showAndExit(argc, argv,
                           mode == "--show-form"   ? Shown::form
                           : mode == "--show-bare" ? Shown::bare
                                                   : Shown::labelled);
    QApplication app(argc, argv);
    using zelvaro::bench::Figure;
    return zelvaro::bench::runWithFigures(
        argc, argv,
        {
            Figure{"window start / bare dialog start", "BM_StartWindow", "BM_StartBareDialog", false, "<= 1.2"},
            Figure{"glide -100 to +100 / ideal 201 ticks of 10 ms", "BM_GlideFullRange", "", false, "within 1.02", "",
                   2.010},
            Figure{"File1 listing 100,000 entries / plain read", "BM_FileListSetPath", "BM_PlainDirectoryRead", false,
                   "<= 3"},
            Figure{"window peak memory / bare dialog", "BM_StartWindow", "BM_StartBareDialog", false, "<= 1.2",
                   "maxrss_kB"},
            // For context: a floor that draws text, as the window must.
            Figure{"window start / dialog with one label", "BM_StartWindow", "BM_StartLabelledDialog", false, "-"},
            Figure{"window peak memory / dialog with one label", "BM_StartWindow", "BM_StartLabelledDialog", false, "-",
                   "maxrss_kB"},
        });
}
