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
#include <string>

#include "decoder/game_file.h"
#include "demo/demo_data.h"
#include "interleave.h"
#include "ratio_reporter.h"
#include "support/own_home.h"
#include "support/temp_dir.h"
#include "window/browser/file_list.h"
#include "window/common/message_sink.h"
#include "window/common/paths.h"
#include "window/main/form1.h"
#include "window/main/form_layout.h"
#include "window/main/setting_row.h"

namespace {

namespace fs = std::filesystem;

std::string self;

struct NoMessages final : MessageSink {
    void inform(QWidget*, const QString&, const QString&) override {}
    void warn(QWidget*, const QString&, const QString&) override {}
    bool ask(QWidget*, const QString&, const QString&) override { return false; }
};

enum class Shown { form, bare, labelled };

// Tells the parent, on standard output, once the first paint of `window` is done.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // After the paint event and the flush to the display that follows it.
            QTimer::singleShot(0, [] {
                std::fputc('x', stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

// Child mode: start the window (or a bare dialog) and end once it is shown,
// or, with `untilPainted`, once its first paint is done.
int showAndExit(int argc, char** argv, Shown what, bool untilPainted)
{
    QApplication app(argc, argv);
    NoMessages messages;
    std::unique_ptr<QWidget> window;
    if (what == Shown::form) {
        // The tool folder is only read when a table command runs, which none does here.
        window = std::make_unique<Form1>(toFsPath(QCoreApplication::applicationDirPath()),
                                         toFsPath(QCoreApplication::applicationDirPath()),
                                         std::filesystem::current_path(), messages);
    } else {
        auto dialog = std::make_unique<QDialog>();
        dialog->setFixedSize(form_layout::kClientWidth, form_layout::kClientHeight);
        // A dialog with text loads the font database, which a bare one never does.
        if (what == Shown::labelled)
            new QLabel(QStringLiteral("0 %"), dialog.get());
        window = std::move(dialog);
    }
    if (untilPainted) {
        FirstPaint watcher;
        window->installEventFilter(&watcher);
        window->show();
        return app.exec();
    }
    window->show();
    return QTest::qWaitForWindowExposed(window.get()) ? 0 : 1;
}

zelvaro::bench::Measure start(const char* mode, const char* platform, bool untilPainted = false)
{
    return [=] {
        return zelvaro::bench::spawn({self, mode}, {std::string("QT_QPA_PLATFORM=") + platform}, untilPainted);
    };
}

zelvaro::bench::Measure peakOf(const char* mode)
{
    return [=] { return zelvaro::bench::spawnForMemory({self, mode}, {"QT_QPA_PLATFORM=offscreen"}); };
}

void BM_GlideFullRange(benchmark::State& state)
{
    NoMessages messages;
    const zelvaro::testing::TempDir empty;
    Form1 form(empty.path(), empty.path(), empty.path(), messages);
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
        // Until the names are there, wherever the listing ran.
        list.setPath(dir);
        if (list.isListing()) {
            QEventLoop loop;
            QObject::connect(&list, &FileList::listed, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QCoreApplication::processEvents();  // ends the wait's pass, as the window's loop does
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
    for (const bool painted : {false, true}) {
        const std::string suffix = painted ? "-painted" : "";
        if (mode == "--show-form" + suffix)
            return showAndExit(argc, argv, Shown::form, painted);
        if (mode == "--show-bare" + suffix)
            return showAndExit(argc, argv, Shown::bare, painted);
        if (mode == "--show-labelled" + suffix)
            return showAndExit(argc, argv, Shown::labelled, painted);
    }
    // The windows measured run in a home of their own, as the tests do.
    const zelvaro::testing::OwnHome home;
    QApplication app(argc, argv);
    using zelvaro::bench::Figure;
    using zelvaro::bench::Pair;
    using zelvaro::bench::PairedFigure;
    std::vector<Pair> pairs{
        {"window", "bare dialog", start("--show-form", "offscreen"), start("--show-bare", "offscreen"), 21},
        {"window", "one-label dialog", start("--show-form", "offscreen"), start("--show-labelled", "offscreen"), 21},
        {"window", "bare dialog", peakOf("--show-form"), peakOf("--show-bare"), 9},
        {"window", "one-label dialog", peakOf("--show-form"), peakOf("--show-labelled"), 9},
    };
    std::vector<PairedFigure> paired{
        {"window start / bare dialog (offscreen)", 0, false, false, "<= 1.3"},
        {"window peak memory / bare dialog", 2, true, false, "<= 1.18"},
        // For context: a floor that draws text, as the window must.
        {"window start / one-label dialog (offscreen)", 1, false, false, "-"},
        {"window peak memory / one-label dialog", 3, true, false, "-"},
    };
    // What a user sees: spawn to the end of the first paint on a real X display.
    if (qEnvironmentVariableIsSet("DISPLAY")) {
        pairs.push_back({"window", "bare dialog", start("--show-form-painted", "xcb", true),
                         start("--show-bare-painted", "xcb", true), 21});
        paired.push_back({"window first paint / bare dialog (xcb)", pairs.size() - 1, false, false, "<= 1.6"});
    }
    return zelvaro::bench::runWithFigures(argc, argv,
                                          {
                                              Figure{"glide -100 to +100 / ideal 201 ticks of 10 ms",
                                                     "BM_GlideFullRange", "", false, "within 1.02", "", 2.010},
                                              Figure{"File1 listing 100,000 entries / plain read", "BM_FileListSetPath",
                                                     "BM_PlainDirectoryRead", false, "<= 3"},
                                          },
                                          pairs, paired);
}
