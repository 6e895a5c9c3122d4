// Tables from the player's own saves: the dialog, driven by saves written
// into the folder it watches one by one, as the game would write them.
#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>

#include "decoder/game_file.h"
#include "support/gate.h"
#include "tools/sample_names.h"
#include "tools/sample_set.h"
#include "window/browser/file_list.h"
#include "window/common/paths.h"
#include "window/from_saves/tables_from_saves.h"
#include "window/main/credits_line.h"
#include "window/work/off_thread.h"
#include "window_support.h"

namespace {

using zelvaro::demo::Bytes;
const zelvaro::TuningParameter& suspension = *zelvaro::findParameter("suspen");

}  // namespace

class TestFromSaves : public QObject {
    Q_OBJECT

    zelvaro::demo::TableSet set = zelvaro::demo::makeTables(8);
    std::unique_ptr<zelvaro::testing::TempDir> game, player;
    RecordingSink messages;

    std::unique_ptr<TablesFromSaves> open(bool listed = true)
    {
        auto dialog =
            std::make_unique<TablesFromSaves>(game->path(), player->path() / "samples", player->path(), messages);
        dialog->setSettle(0);  // the tests' saves are whole when written: the next look may take them
        dialog->show();
        // Saves made from now on count: the ones there are listed first.
        if (listed && !QTest::qWaitFor([&] { return dialog->watching(); }, kPatience))
            qWarning("the dialog never listed the game's folder");
        return dialog;
    }
    // The game saves sample k (as the player set it) under a name of its own.
    Bytes save(const std::string& name, const zelvaro::demo::Settings& settings, int k)
    {
        const Bytes bytes = zelvaro::demo::makeGameFile(set, settings, 5000u + static_cast<std::uint32_t>(k));
        zelvaro::demo::writeFile(game->path() / name, bytes);
        return bytes;
    }
    bool takes(TablesFromSaves& dialog, int k)
    {
        save("Save " + std::to_string(k) + ".rp3", zelvaro::demo::sampleSetSettings(k), k);
        return until([&] { return dialog.nextSample() == k + 1; });
    }
    // Runs the dialog's events and workers until `done`: at once, as the
    // watch hears a save; then, where it is slow to (wine), in real time.
    static bool until(const std::function<bool()>& done)
    {
        for (int pass = 0; pass < 200 && !done(); ++pass) {
            QCoreApplication::processEvents();
            off_thread::settle();
        }
        return done() || QTest::qWaitFor(done, kPatience);
    }
    // Saves under a name never used before and waits for the dialog's answer, which names it.
    void saveAndWait(TablesFromSaves& dialog, const zelvaro::demo::Settings& settings)
    {
        const std::string name = "Play " + std::to_string(++saves_) + ".rp3";
        save(name, settings, 1000 + saves_);
        // The answer names the save; once the last check agrees, the tables are made (or, refused, kept).
        const auto answered = [&] {
            return dialog.status().contains(QString::fromStdString(name)) || dialog.tablesInstalled() ||
                   (dialog.nextSample() > zelvaro::kSampleSetSize && !dialog.checkSample() &&
                    dialog.toTakeAgain().empty());
        };
        QVERIFY2(until(answered), qPrintable(dialog.status()));
    }
    // One look, its listing held until the look has returned and then run
    // to its end; then `beforeTheAnswer`, then the answer taken.
    static void lookOnce(TablesFromSaves& dialog, ListingsHeld& held, const std::function<void()>& beforeTheAnswer = {})
    {
        dialog.takeNewSave();
        held.gate.release();
        off_thread::settle();
        if (beforeTheAnswer)
            beforeTheAnswer();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // The check saves, made as asked, and every sample a check points at taken again.
    void finishChecks(TablesFromSaves& dialog)
    {
        for (int round = 0; round < 10 && !dialog.tablesInstalled(); ++round) {
            while (const auto k = dialog.checkSample())
                saveAndWait(dialog, zelvaro::demo::sampleSetSettings(*k));
            if (dialog.toTakeAgain().empty())
                break;
            dialog.takeAgain();
            while (dialog.nextSample() <= zelvaro::kSampleSetSize)
                saveAndWait(dialog, zelvaro::demo::sampleSetSettings(dialog.nextSample()));
        }
    }
    int saves_ = 0;

private slots:
    void init()
    {
        game = std::make_unique<zelvaro::testing::TempDir>();
        player = std::make_unique<zelvaro::testing::TempDir>();
        messages = {};
    }

    // In order, an unmoved slider named, a step back, a resume after closing,
    // and at the end tables that decode the demo's game files right.
    void takesTheSavesInOrderAndMakesTheTables()
    {
        zelvaro::demo::writeFile(game->path() / "Old race.rp3", zelvaro::demo::makeSetSample(set, 50));
        auto dialog = open();
        QCOMPARE(dialog->nextSample(), 1);
        QVERIFY(dialog->findChild<QLabel*>("sampleInstruction")->text().startsWith("Set Engine tuning, "));
        const Bytes first = save("Save 1.rp3", zelvaro::demo::sampleSetSettings(1), 1);
        QVERIFY2(until([&] { return dialog->nextSample() == 2; }), qPrintable(dialog->status()));
        QCOMPARE(zelvaro::testing::readBytes(player->path() / "samples" / "01.rp3"), first);
        QCOMPARE(zelvaro::testing::readBytes(game->path() / "Save 1.rp3"), first);  // the game's own stays
        QVERIFY(takes(*dialog, 2));
        QVERIFY(takes(*dialog, 3));
        QCOMPARE(dialog->findChild<QProgressBar*>("sampleProgress")->value(), 3);

        // A slider left where it was is named, and the save is not taken.
        auto unmoved = zelvaro::demo::sampleSetSettings(4);
        unmoved[suspension.index()] = zelvaro::sampleSetValue(suspension, 3);
        save("Save 4.rp3", unmoved, 4);
        QTRY_VERIFY2(dialog->status().contains(QString("Suspension is the same as in sample 3. If its slider shows "
                                                       "-94\u00A0%, sample 3 was saved at -94\u00A0%: press Back one "
                                                       "sample and save it at -96\u00A0%; otherwise set it to "
                                                       "-94\u00A0% and save again")),
                     qPrintable(dialog->status()));
        QCOMPARE(dialog->nextSample(), 4);

        // Back one sample, saved again.
        dialog->back();
        QCOMPARE(dialog->nextSample(), 3);
        QVERIFY(!std::filesystem::exists(player->path() / "samples" / "03.rp3"));
        QVERIFY2(takes(*dialog, 3), qPrintable(dialog->status()));

        // Closed and opened again: on at the first sample missing.
        dialog.reset();
        dialog = open();
        QCOMPARE(dialog->nextSample(), 4);
        QVERIFY2(dialog->status().contains("Took 3 of 101 samples before"), qPrintable(dialog->status()));
        QSignalSpy made(dialog.get(), &TablesFromSaves::tablesMade);
        for (int k = 4; k <= zelvaro::kSampleSetSize; ++k)
            QVERIFY2(takes(*dialog, k), qPrintable(QString("sample %1: %2").arg(k).arg(dialog->status())));
        // Then the check saves, for which Make waits.
        QVERIFY(dialog->checkSample());
        QVERIFY(!dialog->findChild<QPushButton*>("makeTables")->isEnabled());
        QVERIFY(!dialog->makeTables());
        QCOMPARE(made.count(), 0);
        finishChecks(*dialog);
        QTRY_COMPARE_WITH_TIMEOUT(made.count(), 1, kPatience);
        // A clear end: Close the default, nothing more to make or drop.
        QVERIFY(dialog->tablesInstalled());
        QVERIFY(dialog->findChild<QPushButton*>("closeTablesFromSaves")->isDefault());
        QVERIFY(!dialog->findChild<QPushButton*>("makeTables")->isEnabled());
        QVERIFY(!dialog->findChild<QPushButton*>("backSample")->isEnabled());
        // The saves made for the set are counted in the game's folder, and left there.
        QTRY_VERIFY2(QRegularExpression("\\n1[0-9][0-9] saves in .*, written while the set was taken, hold a sample's "
                                        "settings. Zelvaro never deletes a game file")
                         .match(dialog->status())
                         .hasMatch(),
                     qPrintable(dialog->status()));
        QVERIFY2(dialog->status().contains("The samples (") &&
                     dialog->status().contains("stay in " +
                                               QDir::toNativeSeparators(fromFsPath(player->path() / "samples"))),
                 qPrintable(dialog->status()));
        QVERIFY(messages.questions.isEmpty());
        QVERIFY2(dialog->status().contains(QString("Sample 51 decoded with them: Engine tuning 0\u00A0%, Brake balance "
                                                   "0\u00A0%")),
                 qPrintable(dialog->status()));
        for (const auto& p : zelvaro::kTuningParameters)
            QCOMPARE(zelvaro::testing::readBytes(player->path() / std::string(p.tableFile)), set.of(p));
        for (const auto& demoGame : zelvaro::demo::demoGames()) {
            zelvaro::demo::writeFile(game->path() / demoGame.name,
                                     zelvaro::demo::makeGameFile(set, demoGame.settings, 9));
            const auto decoded =
                zelvaro::DecodeGameFile(game->path() / demoGame.name, zelvaro::TableFolders(player->path()));
            for (const auto& p : zelvaro::kTuningParameters)
                QCOMPARE(decoded.reading.rows[p.index()].value, demoGame.settings[p.index()]);
        }
    }

    // Tables already there are replaced only when the player says so.
    void replacesTablesOnlyAfterTheQuestion_data()
    {
        QTest::addColumn<QString>("there");     // the tables there before: all seven, or one by its name on disk
        QTest::addColumn<QString>("question");  // part of the question asked
        QTest::newRow("all seven") << "all"
                                   << "already holds 7 tables";
        QTest::newRow("one") << "engine.sig"
                             << "already holds a table";
        QTest::newRow("one in another case") << "ENGINE.SIG"
                                             << "already holds a table";
    }
    void replacesTablesOnlyAfterTheQuestion()
    {
        QFETCH(QString, there);
        QFETCH(QString, question);
        zelvaro::demo::writeSampleSet(player->path() / "samples", set);
        const auto older = zelvaro::demo::makeTables(9);
        const auto& engine = *zelvaro::findParameter("engine");
        const auto engineFile = player->path() / (there == "all" ? std::string("engine.sig") : there.toStdString());
        if (there == "all")
            zelvaro::demo::writeTables(player->path(), older);
        else
            zelvaro::demo::writeFile(engineFile, older.of(engine));
        auto dialog = open();
        QCOMPARE(dialog->nextSample(), zelvaro::kSampleSetSize + 1);
        messages.answer = false;
        finishChecks(*dialog);
        QCOMPARE(messages.questions.size(), 1);
        QVERIFY2(messages.questions.front().contains(question), qPrintable(messages.questions.front()));
        QCOMPARE(zelvaro::testing::readBytes(engineFile), older.of(engine));
        QVERIFY(!dialog->tablesInstalled());
        messages.answer = true;
        QVERIFY(dialog->makeTables());
        QCOMPARE(zelvaro::testing::readBytes(engineFile), set.of(engine));  // replaced by its name on disk
    }

    // Of several new saves, the newest is the sample; Back and Make wait for what they act on.
    void theNewestSaveIsTakenAndTheButtonsWait()
    {
        auto dialog = open();
        QVERIFY(!dialog->findChild<QPushButton*>("backSample")->isEnabled());
        QVERIFY(!dialog->findChild<QPushButton*>("makeTables")->isEnabled());
        auto wrong = zelvaro::demo::sampleSetSettings(1);
        wrong[suspension.index()] = 40;
        save("Older.rp3", wrong, 1);
        const Bytes newest = save("Newer.rp3", zelvaro::demo::sampleSetSettings(1), 1);
        const auto older = std::filesystem::last_write_time(game->path() / "Newer.rp3") - std::chrono::seconds(5);
        std::filesystem::last_write_time(game->path() / "Older.rp3", older);
        QVERIFY(until([&] { return dialog->nextSample() == 2; }));
        QCOMPARE(zelvaro::testing::readBytes(player->path() / "samples" / "01.rp3"), newest);
        QVERIFY(dialog->findChild<QPushButton*>("backSample")->isEnabled());
        QVERIFY(!dialog->findChild<QPushButton*>("makeTables")->isEnabled());

        // A file far larger than any save is not read, and said so.
        {
            std::ofstream huge(game->path() / "Huge.rp3", std::ios::binary);
            huge.seekp((100 << 20) - 1);
            huge.put('\0');
        }
        QVERIFY(until([&] { return dialog->status().contains("too large for a save"); }));
        QCOMPARE(dialog->nextSample(), 2);
    }

    // The slips a player makes, each played with the natural fix or the
    // dialog's advice, end in exact tables: never in a wrong one.
    void slipsEndInExactTables_data()
    {
        QTest::addColumn<QString>("slip");
        QTest::newRow("an overshoot set back for the next sample") << "overshoot";
        QTest::newRow("a typo, then the advice followed") << "typo";
        QTest::newRow("a slider forgotten") << "forgotten";
        QTest::newRow("a step too far from some sample on") << "shift";
    }
    void slipsEndInExactTables()
    {
        QFETCH(QString, slip);
        const zelvaro::TuningParameter& engine = *zelvaro::findParameter("engine");
        const auto at = [&](int k) { return zelvaro::sampleSetValue(engine, k); };
        auto dialog = open();
        bool refused = false, shifting = false;
        while (dialog->nextSample() <= zelvaro::kSampleSetSize) {
            const int k = dialog->nextSample();
            auto settings = zelvaro::demo::sampleSetSettings(k);
            const bool nowRefused = dialog->status().contains("was not taken");
            if (slip == "overshoot") {
                if (k == 30 && !refused)
                    settings[engine.index()] = at(31);  // one step too far
                if (k == 31 && nowRefused && !refused) {
                    refused = true;  // the slider already shows -40: the player moves it back to -42
                    settings[engine.index()] = at(30);
                }
            } else if (slip == "typo") {
                if (k == 80 && !refused)
                    settings[engine.index()] = at(81);
                if (k == 81 && nowRefused) {
                    refused = true;  // the slider shows +60: as advised, back one sample
                    dialog->back();
                    continue;
                }
            } else if (slip == "forgotten") {
                if (k == 50 && !nowRefused)
                    settings[engine.index()] = at(49);
            } else if (slip == "shift") {
                shifting = shifting || (k == 90 && !refused);
                if (shifting)
                    settings[engine.index()] = at(std::min(k + 1, zelvaro::kSampleSetSize));
                if (nowRefused) {
                    shifting = false;  // as advised: back one sample, and the sliders set as said from then on
                    refused = true;
                    dialog->back();
                    continue;
                }
            }
            saveAndWait(*dialog, settings);
        }
        finishChecks(*dialog);
        QVERIFY2(dialog->tablesInstalled(), qPrintable(dialog->status()));
        for (const auto& p : zelvaro::kTuningParameters)
            QCOMPARE(zelvaro::testing::readBytes(player->path() / std::string(p.tableFile)), set.of(p));
    }

    // A save written in chunks with pauses longer than the settle, or made at
    // full size in zeros and filled later, is kept whole once the game is done.
    void aSaveStillBeingWrittenEndsWhole()
    {
        auto dialog = open();
        // Sample 1, which has no sample before it to be checked against.
        const Bytes first = zelvaro::demo::makeGameFile(set, zelvaro::demo::sampleSetSettings(1), 78, 30000);
        const auto zeros = game->path() / "Zeros.rp3";
        zelvaro::demo::writeFile(zeros, Bytes(first.size(), 0));
        // Looked at, still and whole, yet no save: not taken.
        for (int look = 0; look < 3; ++look) {
            dialog->takeNewSave();
            off_thread::settle();
            QCoreApplication::processEvents();
        }
        QCOMPARE(dialog->nextSample(), 1);
        zelvaro::demo::writeFile(zeros, first);
        QVERIFY2(until([&] { return dialog->nextSample() == 2; }), qPrintable(dialog->status()));
        QCOMPARE(zelvaro::testing::readBytes(player->path() / "samples" / "01.rp3"), first);

        const Bytes full = zelvaro::demo::makeGameFile(set, zelvaro::demo::sampleSetSettings(2), 77, 30000);
        const auto file = game->path() / "Chunked.rp3";
        zelvaro::demo::writeFile(file, Bytes(full.begin(), full.begin() + 10000));  // past the settings
        QVERIFY2(until([&] { return dialog->nextSample() == 3; }), qPrintable(dialog->status()));
        zelvaro::demo::writeFile(file, full);
        QVERIFY(until([&] {
            return std::filesystem::exists(player->path() / "samples" / "02.rp3") &&
                   zelvaro::testing::readBytes(player->path() / "samples" / "02.rp3") == full;
        }));
        QVERIFY2(!dialog->status().contains("was not taken"), qPrintable(dialog->status()));
        QCOMPARE(dialog->nextSample(), 3);
        QVERIFY(takes(*dialog, 3));
    }

    // At rest the dialog lists the game's folder at most once a second
    // (where the watch cannot hear a save written in place), never busily.
    void atRestTheDialogLooksAtMostOnceASecond()
    {
        auto dialog = open();
        std::atomic<int> listings = 0;
        off_thread::setBeforeWork([&listings] { ++listings; });
        const auto restore = qScopeGuard([] { off_thread::setBeforeWork({}); });
        dialog->takeNewSave();  // a look that finds nothing new
        QEventLoop rest;        // a plain event loop: qWait would sleep between its passes
        QTimer::singleShot(900, &rest, &QEventLoop::quit);
        rest.exec();
        QVERIFY2(listings <= 2, qPrintable(QString::number(listings)));
    }

    // A game that writes a log all the time holds no save back: only saves
    // start the settle, and one started is not started again.
    void aLogWrittenAllTheTimeHoldsNoSaveBack()
    {
        auto dialog = open();
        dialog->setSettle(200);
        QTimer writer;
        int lines = 0;
        connect(&writer, &QTimer::timeout,
                [&] { std::ofstream(game->path() / "game.log", std::ios::app) << "line " << ++lines << '\n'; });
        writer.start(20);
        const Bytes bytes = save("Save 1.rp3", zelvaro::demo::sampleSetSettings(1), 1);
        QVERIFY2(QTest::qWaitFor([&] { return dialog->nextSample() == 2; }, kPatience), qPrintable(dialog->status()));
        QCOMPARE(zelvaro::testing::readBytes(player->path() / "samples" / "01.rp3"), bytes);
        QVERIFY(lines > 5);
    }

    // A save that grows between the listing that found it still and its
    // copy is not kept cut short: it is taken whole at its next look.
    void aSaveThatGrowsWhileCopiedIsTakenWhole()
    {
        auto dialog = open();
        dialog->setSettle(1000000);  // the test looks, not the settle
        ListingsHeld held;
        const auto lookUntil = [&](const std::function<void()>& beforeTheAnswer) {
            lookOnce(*dialog, held, beforeTheAnswer);
        };
        const Bytes whole = zelvaro::demo::makeGameFile(set, zelvaro::demo::sampleSetSettings(1), 91, 30000);
        const auto file = game->path() / "Growing.rp3";
        zelvaro::demo::writeFile(file, Bytes(whole.begin(), whole.begin() + 20000));  // the settings in it
        lookUntil([] {});                                                             // seen
        lookUntil([&] { zelvaro::demo::writeFile(file, whole); });  // still when listed, grown when copied
        QCOMPARE(dialog->nextSample(), 1);
        lookUntil([] {});
        lookUntil([] {});
        QCOMPARE(dialog->nextSample(), 2);
        QCOMPARE(zelvaro::testing::readBytes(player->path() / "samples" / "01.rp3"), whole);
    }

#ifndef _WIN32
    // A save that cannot be read is said once, not again at every look after.
    void anUnreadableSaveIsSaidOnce()
    {
        auto dialog = open();
        dialog->setSettle(1000000);
        ListingsHeld held;
        std::filesystem::create_symlink("/proc/self/mem", game->path() / "Locked.rp3");  // its reading fails
        lookOnce(*dialog, held);
        lookOnce(*dialog, held);
        QVERIFY2(dialog->status().startsWith("Cannot take Locked.rp3: "), qPrintable(dialog->status()));
        save("Save 1.rp3", zelvaro::demo::sampleSetSettings(1), 1);
        lookOnce(*dialog, held);
        lookOnce(*dialog, held);
        QCOMPARE(dialog->nextSample(), 2);
        const QString taken = dialog->status();
        lookOnce(*dialog, held);
        lookOnce(*dialog, held);
        QCOMPARE(dialog->status(), taken);
    }
#endif

    // A game that saves over one name, written in place or through a
    // temporary renamed over it: each save is the next sample.
    void savesOverOneNameAreEachASample()
    {
        auto dialog = open();
        const auto quick = game->path() / "Quick save.rp3";
        const auto temporary = game->path() / "Quick save.tmp";
        // A second apart, as a player's saves are: the file system's clock
        // may tick in 10 ms, less than the dialog takes to take a save.
        const auto start = std::filesystem::file_time_type::clock::now();
        for (int k = 1; k <= 4; ++k) {
            const Bytes bytes = zelvaro::demo::makeGameFile(set, zelvaro::demo::sampleSetSettings(k),
                                                            700u + static_cast<std::uint32_t>(k));
            const auto written = start + std::chrono::seconds(k);
            if (k % 2 == 1) {
                zelvaro::demo::writeFile(quick, bytes);
                std::filesystem::last_write_time(quick, written);
            } else {
                zelvaro::demo::writeFile(temporary, bytes);
                std::filesystem::last_write_time(temporary, written);
                std::filesystem::rename(temporary, quick);
            }
            QVERIFY2(until([&] { return dialog->nextSample() == k + 1; }), qPrintable(dialog->status()));
            QCOMPARE(zelvaro::testing::readBytes(player->path() / "samples" / zelvaro::sampleFileName(k)), bytes);
        }
    }

    // Closed means closed: no watch, no look; opened again it goes on from the samples on disk.
    void aClosedDialogTakesNothing()
    {
        auto dialog = open();
        QVERIFY(takes(*dialog, 1));
        dialog->reject();
        QVERIFY(!dialog->isVisible());
        save("While closed.rp3", zelvaro::demo::sampleSetSettings(2), 2);
        dialog->takeNewSave();
        off_thread::settle();
        QCoreApplication::processEvents();
        for (const QTimer* timer : dialog->findChildren<QTimer*>())
            QVERIFY(!timer->isActive());
        QCOMPARE(dialog->nextSample(), 2);
        QVERIFY(!std::filesystem::exists(player->path() / "samples" / "02.rp3"));
        dialog->show();
        QVERIFY2(dialog->status().contains("Took 1 of 101 samples before"), qPrintable(dialog->status()));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->watching(), kPatience);
        QVERIFY(takes(*dialog, 2));
        QCOMPARE(zelvaro::testing::readBytes(player->path() / "samples" / "02.rp3"),
                 zelvaro::testing::readBytes(game->path() / "Save 2.rp3"));
    }

    // The game's folder is listed off the window's thread: a listing held back holds no step.
    void theGameFolderIsListedOffTheWindowsThread()
    {
        ListingsHeld held;
        auto dialog = open(false);  // its first listing waits at the gate; the dialog is up and says what it waits for
        QCOMPARE(dialog->nextSample(), 1);
        QVERIFY(!dialog->watching());
        QVERIFY2(dialog->status().startsWith("Waiting for a new save in"), qPrintable(dialog->status()));
        held.gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->watching(), kPatience);
        QVERIFY(takes(*dialog, 1));
    }

    // The window opens it from File1's context menu on the folder shown, and offers it where tables are missing.
    // The missing tables' notice shows the whole folder they go in, however long, said briefly where it must be.
    void theNoticeShowsTheWholeFolder()
    {
        zelvaro::testing::TempDir tools;
        // A player's folder as the system names it (it need not be there: no table is).
#ifdef _WIN32
        const std::filesystem::path home = L"C:\\Users\\Player One\\AppData\\Roaming\\Zelvaro";
#else
        const std::filesystem::path home = "/home/player-one/.local/share/zelvaro";
#endif
        zelvaro::TableFolders tables(home);
        tables.playerFolder = home;
        Form1 form(tables, tools.path(), game->path(), messages);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QString shown = form.findChild<CreditsLine*>()->text();
        QVERIFY2(shown.contains(QDir::toNativeSeparators(fromFsPath(home)).toHtmlEscaped()), qPrintable(shown));
        QVERIFY2(!shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.contains("Make tables from saves..."), qPrintable(shown));
    }

    void theWindowOpensItOnTheFolderShown()
    {
        zelvaro::testing::TempDir tools;
        zelvaro::TableFolders tables(player->path());
        tables.playerFolder = player->path();
        Form1 form(tables, tools.path(), game->path(), messages);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* line = form.findChild<CreditsLine*>();
        QVERIFY2(line->text().contains("Make tables from saves..."), qPrintable(line->text()));
        QAction* action = nullptr;
        for (QAction* a : form.findChild<FileList*>("File1")->actions())
            if (a->text() == "Make tables from saves...")
                action = a;
        QVERIFY(action);
        action->trigger();
        QVERIFY(form.tablesFromSaves());
        QVERIFY(form.tablesFromSaves()->isVisible());
        QCOMPARE(form.tablesFromSaves()->gameFolder(), game->path());
        emit line->noticeLinkActivated();  // the notice's link brings the same one to the front
        QCOMPARE(form.findChildren<TablesFromSaves*>().size(), 1);
        // Closed, Ctrl+Shift+T opens it again.
        form.tablesFromSaves()->close();
        QVERIFY(!form.tablesFromSaves()->isVisible());
        form.activateWindow();
        QTest::keyClick(form.findChild<FileList*>("File1"), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(form.tablesFromSaves()->isVisible());
        QCOMPARE(form.findChildren<TablesFromSaves*>().size(), 1);
    }
};

ZELVARO_TEST_MAIN(TestFromSaves)
#include "tst_from_saves.moc"
