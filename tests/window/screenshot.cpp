// Writes a picture of the window after Extract on a chosen game file, for the README.
// Usage: zelvaro-screenshot TABLE_FOLDER GAME_FOLDER GAME_NAME OUT.png [focus | dark | compare | saves]
//   focus: with the keyboard focus on the third slider; dark: on a dark palette;
//   compare: the compare window of the folder, GAME_NAME its reference row;
//   saves: "Make tables from saves..." at sample 38, a save with a slider left unmoved just refused.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "program/program.h"
#include "tools/sample_names.h"
#include "tools/sample_set.h"
#include "window/browser/file_list.h"
#include "window/common/message_sink.h"
#include "window/common/paths.h"
#include "window/compare/compare_window.h"
#include "window/from_saves/tables_from_saves.h"
#include "window/main/form1.h"
#include "window/main/setting_row.h"
#include "window_support.h"

namespace {

class SilentSink final : public MessageSink {
public:
    void inform(QWidget*, const QString&, const QString& text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    void warn(QWidget*, const QString&, const QString& text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    bool ask(QWidget*, const QString&, const QString&) override { return answer; }
    bool answer = false;
};

// The dialog's check saves made as asked, until one disagrees or the tables are made.
void makeCheckSaves(TablesFromSaves& dialog, const zelvaro::demo::TableSet& set)
{
    for (int n = 1; n <= 20 && !dialog.tablesInstalled() && dialog.toTakeAgain().empty(); ++n) {
        const auto k = dialog.checkSample();
        if (!k)
            break;
        const std::string name = "Check " + std::to_string(n) + ".rp3";
        zelvaro::demo::writeFile(std::filesystem::current_path() / name,
                                 zelvaro::demo::makeGameFile(set, zelvaro::demo::sampleSetSettings(*k), 900 + n));
        if (!QTest::qWaitFor(
                [&] { return dialog.status().contains(QString::fromStdString(name)) || dialog.tablesInstalled(); },
                5000))
            std::fprintf(stderr, "check %d not answered: %s\n", n, qPrintable(dialog.status()));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    zelvaro::chooseTextEngine();  // as the program draws its text
    QApplication app(argc, argv);
    const QString mode = argc == 6 ? QString::fromLocal8Bit(argv[5]) : QString();
    if ((argc != 5 && argc != 6) || (argc == 6 && mode != "focus" && mode != "dark" && mode != "compare" &&
                                     mode != "saves" && mode != "saves-check" && mode != "saves-done")) {
        std::fprintf(stderr,
                     "usage: %s TABLE_FOLDER GAME_FOLDER GAME_NAME OUT.png [focus | dark | compare | saves | "
                     "saves-check | saves-done]\n",
                     argv[0]);
        return 2;
    }
    if (mode == "dark") {
        QApplication::setPalette(darkPalette());
    }
    QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
    SilentSink messages;
    Form1 form(toFsPath(QString::fromLocal8Bit(argv[1])), toFsPath(QDir::homePath()) / "zelvaro",
               std::filesystem::current_path(), messages);
    form.show();
    // Selections show in their active colours only in an active window.
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form, 2000))
        std::fprintf(stderr, "the window is not active: its selection shows in inactive colours\n");
    auto* files = form.findChild<FileList*>("File1");
    const int found = rowOf(files, QString::fromLocal8Bit(argv[3]));
    if (found < 0) {
        std::fprintf(stderr, "no game file %s listed\n", argv[3]);
        return 1;
    }
    files->setCurrentRow(found);
    form.findChild<QPushButton*>("Command3")->click();
    const bool settled = QTest::qWaitFor(
        [&] {
            for (const auto& p : zelvaro::kTuningParameters)
                if (form.row(p.order).timer()->isActive())
                    return false;
            return true;
        },
        10000);
    if (mode == "focus")
        form.row(3).slider()->setFocus();
    QWidget* shot = &form;
    if (mode == "compare") {
        form.compareFolder();
        shot = form.compareWindow();
        if (!QTest::qWaitFor([&] { return !form.compareWindow()->isDecoding(); }, 20000) ||
            !QTest::qWaitForWindowActive(shot, 2000))
            std::fprintf(stderr, "the compare window is not ready\n");
    }
    if (mode == "saves") {
        // 37 samples taken before; the player saves the 38th with Suspension where it was.
        const auto set = zelvaro::demo::makeTables(1);
        const auto samples = toFsPath(QString::fromLocal8Bit(argv[1])) / "samples";
        std::filesystem::create_directories(samples);
        for (int k = 1; k <= 37; ++k)
            zelvaro::demo::writeFile(samples / zelvaro::sampleFileName(k), zelvaro::demo::makeSetSample(set, k));
        form.makeTablesFromSaves();
        auto* dialog = form.tablesFromSaves();
        dialog->setSettle(20);
        auto settings = zelvaro::demo::sampleSetSettings(38);
        const auto& suspension = *zelvaro::findParameter("suspen");
        settings[suspension.index()] = zelvaro::sampleSetValue(suspension, 37);
        zelvaro::demo::writeFile(std::filesystem::current_path() / "Quick save.rp3",
                                 zelvaro::demo::makeGameFile(set, settings, 38));
        shot = dialog;
        if (!QTest::qWaitFor([&] { return dialog->status().contains("Suspension"); }, 5000) ||
            !QTest::qWaitForWindowActive(shot, 2000))
            std::fprintf(stderr, "the dialog is not ready: %s\n", qPrintable(dialog->status()));
    }
    if (mode == "saves-check" || mode == "saves-done") {
        // All 101 taken; for a check that disagrees, sample 30's engine a step too far and 31's set back.
        const auto set = zelvaro::demo::makeTables(1);
        const auto samples = toFsPath(QString::fromLocal8Bit(argv[1])) / "samples";
        std::filesystem::create_directories(samples);
        const auto& engine = *zelvaro::findParameter("engine");
        for (int k = 1; k <= zelvaro::kSampleSetSize; ++k) {
            auto settings = zelvaro::demo::sampleSetSettings(k);
            if (mode == "saves-check" && (k == 30 || k == 31))
                settings[engine.index()] = zelvaro::sampleSetValue(engine, 61 - k);
            zelvaro::demo::writeFile(samples / zelvaro::sampleFileName(k),
                                     zelvaro::demo::makeGameFile(set, settings, static_cast<std::uint32_t>(k)));
        }
        if (mode == "saves-check")
            zelvaro::testing::writeText(samples / "to-check.txt", "31\n");
        messages.answer = true;  // the demo tables there are replaced
        form.makeTablesFromSaves();
        auto* dialog = form.tablesFromSaves();
        dialog->setSettle(20);
        if (!QTest::qWaitFor([&] { return dialog->watching(); }, 5000))
            std::fprintf(stderr, "the dialog never listed the folder\n");
        makeCheckSaves(*dialog, set);
        shot = dialog;
        if (!QTest::qWaitForWindowActive(shot, 2000))
            std::fprintf(stderr, "the dialog is not active\n");
    }
    QTest::qWait(50);
    if (!settled || !shot->grab().save(QString::fromLocal8Bit(argv[4]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
