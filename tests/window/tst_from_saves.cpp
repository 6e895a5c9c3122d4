// Tables from the player's own saves: the dialog, driven by saves written
// into the folder it watches one by one, as the game would write them.
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include "decoder/game_file.h"
#include "tools/sample_names.h"
#include "tools/sample_set.h"
#include "window/browser/file_list.h"
#include "window/credits_line.h"
#include "window/tables_from_saves.h"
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

    std::unique_ptr<TablesFromSaves> open()
    {
        auto dialog =
            std::make_unique<TablesFromSaves>(game->path(), player->path() / "samples", player->path(), messages);
        dialog->setSettle(20);
        dialog->show();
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
        return QTest::qWaitFor([&] { return dialog.nextSample() == k + 1; }, 5000);
    }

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
        QTRY_COMPARE(dialog->nextSample(), 2);
        QCOMPARE(zelvaro::testing::readBytes(player->path() / "samples" / "01.rp3"), first);
        QCOMPARE(zelvaro::testing::readBytes(game->path() / "Save 1.rp3"), first);  // the game's own stays
        QVERIFY(takes(*dialog, 2));
        QVERIFY(takes(*dialog, 3));
        QCOMPARE(dialog->findChild<QProgressBar*>("sampleProgress")->value(), 3);

        // A slider left where it was is named, and the save is not taken.
        auto unmoved = zelvaro::demo::sampleSetSettings(4);
        unmoved[suspension.index()] = zelvaro::sampleSetValue(suspension, 3);
        save("Save 4.rp3", unmoved, 4);
        QTRY_VERIFY2(dialog->status().contains("Suspension is the same as in sample 3: set it to -94 % and save again"),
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
        QTRY_COMPARE(made.count(), 1);
        QVERIFY(messages.questions.isEmpty());
        QVERIFY2(dialog->status().contains("Sample 51 decoded with them: Engine tuning 0 %, Brake balance 0 %"),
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
    void replacesTablesOnlyAfterTheQuestion()
    {
        zelvaro::demo::writeSampleSet(player->path() / "samples", set);
        const auto older = zelvaro::demo::makeTables(9);
        zelvaro::demo::writeTables(player->path(), older);
        auto dialog = open();
        QCOMPARE(dialog->nextSample(), zelvaro::kSampleSetSize + 1);
        messages.answer = false;
        QVERIFY(!dialog->makeTables());
        QCOMPARE(messages.questions.size(), 1);
        QVERIFY2(messages.questions.front().contains("already holds 7 tables"), qPrintable(messages.questions.front()));
        QCOMPARE(zelvaro::testing::readBytes(player->path() / "engine.sig"),
                 older.of(*zelvaro::findParameter("engine")));
        messages.answer = true;
        QVERIFY(dialog->makeTables());
        QCOMPARE(zelvaro::testing::readBytes(player->path() / "engine.sig"), set.of(*zelvaro::findParameter("engine")));
    }

    // The window opens it from File1's context menu on the folder shown, and offers it where tables are missing.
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
    }
};

ZELVARO_TEST_MAIN(TestFromSaves)
#include "tst_from_saves.moc"
