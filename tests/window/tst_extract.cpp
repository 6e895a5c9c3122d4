// Extract, end to end on generated files, and every way it can fail.
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "window/browser/file_list.h"
#include "window/browser/folder_list.h"
#include "window/common/paths.h"
#include "window/from_saves/tables_from_saves.h"
#include "window/main/setting_row.h"
#include "window_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Reads what the value labels show, rows 1 to kRows in order, so one QCOMPARE checks the whole
// window. Rows are counted from 1, while the list is indexed from 0.
QStringList valueTexts(const WindowFixture& f)
{
    QStringList t;
    for (int n = 1; n <= kRows; ++n)
        t << f.valueText(n);
    return t;
}

}  // namespace

// What a case does to the window and its folders before Extract is pressed.
using Setup = std::function<void(WindowFixture&)>;
// Lets addColumn and QFETCH carry the std::function inside a QVariant. The macro specialises a
// template of Qt's, so it has to stand at global scope, which is why the unnamed namespace is
// closed before it and opened again further down.
Q_DECLARE_METATYPE(Setup)

// The same for a file that is then chosen by the name it returns.
using Prepare = std::function<QString(WindowFixture&)>;
Q_DECLARE_METATYPE(Prepare)

namespace {

// Returns a step that runs later, inside the test, so the size is captured by value. resize_file
// cuts the file when the size is smaller and pads it with zero bytes when it is larger.
Prepare gameOfSize(std::uintmax_t size)
{
    return [size](WindowFixture& f) {
        std::filesystem::resize_file(f.games / "Monza qualifying.rp3", size);
        return QString("Monza qualifying.rp3");
    };
}

// engine.sig cut to `size` bytes, or grown to it with bytes that are no code.
Prepare engineTableOfSize(std::size_t size)
{
    // An entry takes 4 bytes and a full table has 101 of them, 404 bytes in all, so sizes around
    // 404 test the edges. Reading, resizing and writing back keeps the leading entries as they
    // were, and resize fills in 0x5A only past the old end.
    return [size](WindowFixture& f) {
        auto bytes = zelvaro::testing::readBytes(f.tables / "engine.sig");
        bytes.resize(size, 0x5A);
        zelvaro::demo::writeFile(f.tables / "engine.sig", bytes);
        return QString("Monza qualifying.rp3");
    };
}

}  // namespace

// Cases delete, rename and resize the same few files, above all the Monza one, so they count on a
// fresh fixture in f for each test and each data row. A slot whose name ends in _data fills the
// table for the slot named before the suffix.
class TestExtract : public WindowTest {
    Q_OBJECT

public:
    TestExtract() : WindowTest(Shown::exposed) {}

private slots:
    void decodedSettingsGlideOntoTheirSliders_data()
    {
        // The labels stand in row order: engine, brakes, steering, gears, suspen, aero, tires.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("mixed") << "Monza qualifying.rp3"
                               << QStringList{"-38 %", "12 %", "6 %", "2 %", "-100 %", "100 %", "-60 %"};
        QTest::newRow("all +100") << "Street race.rp3" << QStringList(kRows, "100 %");
        QTest::newRow("all zero") << "Baseline.rp3" << QStringList(kRows, "0 %");
        QTest::newRow("upper-case name") << "WET RACE.RP3"
                                         << QStringList{"-10 %", "30 %", "-44 %", "8 %", "64 %", "36 %", "-80 %"};
    }
    void decodedSettingsGlideOntoTheirSliders()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, labels);
        f->select(file);
        f->find<QPushButton>("Command3")->click();
        // The click only starts the glides, and the labels follow the sliders, so they are
        // compared after the glides have ended.
        f->finishGlides();
        QCOMPARE(valueTexts(*f), labels);
        // Rows start at 0 %, so for the all-zero file the labels would match even if nothing had
        // been decoded. The undecoded mark and the empty message list tell the two apart.
        for (int n = 1; n <= kRows; ++n)
            QVERIFY(!f->form->row(n).isUndecoded());
        QVERIFY(f->messages.messages.isEmpty());
    }

    void enterRunsExtractOnTheSelectedFile()
    {
        f->select("Monza qualifying.rp3");
        auto* files = f->find<FileList>("File1");
        files->setFocus();
        QTest::keyClick(files, Qt::Key_Return);
        // Checked while the glide is still running: the key press alone must have started it, and
        // the target already holds the decoded value before the slider gets there.
        QVERIFY(f->form->row(1).timer()->isActive());
        QCOMPARE(f->form->row(1).target(), zelvaro::SettingValue{-38});
    }

    void undecodedRowsAreMarkedAndLeftAsTheyWere()
    {
        // A value set by hand that differs from the row's target of 0. Had Extract started a glide
        // on this undecoded row, the slider would have gone back to 0 and the label would not read
        // 30 %.
        f->form->row(2).slider()->setValue(30);
        f->select("Damaged save.rp3");  // brakes, gears and tires codes are in no table
        f->find<QPushButton>("Command3")->click();
        f->finishGlides();
        QCOMPARE(valueTexts(*f), (QStringList{"22 %", "30 %", "-6 %", "0 %", "14 %", "50 %", "0 %"}));
        // Neither moving the slider by hand nor a failed decode changes the target.
        QCOMPARE(f->form->row(2).target(), zelvaro::SettingValue{0});
        for (int n : {2, 4, 7})
            QVERIFY(f->form->row(n).isUndecoded());
        QCOMPARE(f->form->row(2).valueLabel()->toolTip(), QString("Not found in brakes.sig"));
        QCOMPARE(f->form->row(7).valueLabel()->toolTip(), QString("Not found in tires.sig"));
        // Row 1 was decoded, so its label has the ordinary text colour to compare with.
        QVERIFY(f->form->row(2).valueLabel()->palette().color(QPalette::WindowText) !=
                f->form->row(1).valueLabel()->palette().color(QPalette::WindowText));
        QVERIFY(f->messages.messages.isEmpty());  // a code no table holds is an ordinary outcome

        // Decoded again: the mark goes.
        f->select("Baseline.rp3");
        // No finishGlides after this click: the mark and its tooltip must go as soon as the row is
        // decoded, not when its slider arrives.
        f->find<QPushButton>("Command3")->click();
        QVERIFY(!f->form->row(2).isUndecoded());
        QCOMPARE(f->form->row(2).valueLabel()->toolTip(), QString());
    }

    void extractTwiceStopsOnTheFirstTick()
    {
        f->select("Rally stage 3.rp3");
        f->find<QPushButton>("Command3")->click();
        f->finishGlides();
        const QStringList before = valueTexts(*f);
        // The sliders already stand on their targets, yet Extract starts the timers again. The
        // first tick has to notice that nothing is left to move and stop the timer, or it would
        // run on.
        f->find<QPushButton>("Command3")->click();
        for (int n = 1; n <= kRows; ++n) {
            QVERIFY(f->form->row(n).timer()->isActive());
            // Called directly, so the test sees the effect of exactly one tick without waiting for
            // the timer.
            f->form->row(n).GlideTick();
            QVERIFY(!f->form->row(n).timer()->isActive());
        }
        QCOMPARE(valueTexts(*f), before);
    }

    void aRowNotDecodedLaterGoesOnToItsEarlierTarget()
    {
        f->select("Rally stage 3.rp3");  // engine +40
        f->find<QPushButton>("Command3")->click();
        // Only row 1 is ticked by hand. Row 2 still has its glide to -24 ahead of it when the
        // second file is extracted.
        f->form->row(1).GlideTick();
        f->select("Damaged save.rp3");  // engine 22, brakes not found
        f->find<QPushButton>("Command3")->click();
        // The second file gives row 1 a new target, 22 in place of 40, but has nothing for row 2,
        // whose target and running timer must both survive.
        QCOMPARE(f->form->row(2).target(), zelvaro::SettingValue{-24});
        QVERIFY(f->form->row(2).timer()->isActive());
        f->finishGlides();
        QCOMPARE(f->valueText(2), QString("-24 %"));
        QCOMPARE(f->valueText(1), QString("22 %"));
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("messageParts");
        // How many timers run right after the click: with one table unusable the other 6 of the 7
        // rows still glide, and with no game file or no tables none do.
        QTest::addColumn<int>("glidingRows");
        // Selects first and does the damage afterwards, so the file is still in the list to be
        // chosen, and Extract is the first to meet the fault.
        const auto monzaThen = [](auto step) {
            return Setup([step](WindowFixture& f) {
                f.select("Monza qualifying.rp3");
                step(f);
            });
        };
        QTest::newRow("no file selected")
            << Setup([](WindowFixture& f) { f.find<FileList>("File1")->clearSelection(); })
            << QStringList{"No game file is selected."} << 0;
        QTest::newRow("game file gone") << monzaThen([](WindowFixture& f) {
            std::filesystem::remove(f.games / "Monza qualifying.rp3");
        }) << QStringList{"Monza qualifying.rp3", "No such file or directory"}
                                        << 0;
        QTest::newRow("game file is a folder") << Setup([](WindowFixture& f) {
            // Listed as a file, a folder by the time Extract reads it.
            zelvaro::testing::writeText(f.games / "Folder.rp3", "x");
            // Setting the path again makes the list pick up the file just written, so that it can
            // be selected before a folder takes its place.
            f.find<FileList>("File1")->setPath(f.games.path());
            f.select("Folder.rp3");
            std::filesystem::remove(f.games / "Folder.rp3");
            std::filesystem::create_directory(f.games / "Folder.rp3");
        }) << QStringList{"Folder.rp3", "Is a directory"}
                                               << 0;
        QTest::newRow("table missing") << monzaThen([](WindowFixture& f) {
            std::filesystem::remove(f.tables / "engine.sig");
        }) << QStringList{"The table engine.sig is missing: it is not in TABLES.", "Make tables from saves..."}
                                       << 6;
        // Seven missing tables must give one message that names them in the order of
        // kTuningParameters, not seven messages.
        QTest::newRow("every table missing") << monzaThen([](WindowFixture& f) {
            for (const auto& p : zelvaro::kTuningParameters)
                std::filesystem::remove(f.tables / std::string(p.tableFile));
        })
                                             << QStringList{"The tables engine.sig, brakes.sig, steering.sig, "
                                                            "gears.sig, suspen.sig, aero.sig, tires.sig "
                                                            "are missing: they are not in TABLES."}
                                             << 0;
        // 40 bytes are 10 whole entries of 4 bytes, and the code for -38 % is not among them, so
        // the engine row stays still.
        QTest::newRow("table too short") << monzaThen([](WindowFixture& f) {
            std::filesystem::resize_file(f.tables / "engine.sig", 40);
        }) << QStringList{"engine.sig, which holds 10 of 101 entries", "(TABLES"}
                                         << 6;
        QTest::newRow("table unreadable") << monzaThen([](WindowFixture& f) {
            std::filesystem::remove(f.tables / "gears.sig");
            std::filesystem::create_directory(f.tables / "gears.sig");
        }) << QStringList{"gears.sig", "could not be read", "Is a directory", "TABLES"}
                                          << 6;
    }
    void failuresAreReported()
    {
        QFETCH(Setup, setup);
        QFETCH(QStringList, messageParts);
        QFETCH(int, glidingRows);
        setup(*f);
        // Taken after setup, which changes these folders itself, so the comparison at the end
        // covers only what Extract does.
        const auto tablesBefore = zelvaro::testing::snapshot(f->tables.path());
        const auto gamesBefore = zelvaro::testing::snapshot(f->games.path());
        f->find<QPushButton>("Command3")->click();

        // A failed QCOMPARE returns from the test, so front() below is reached only when there is
        // exactly one message.
        QCOMPARE(f->messages.messages.size(), 1);
        const auto& message = f->messages.messages.front();
        QVERIFY(message.warning);
        const QString tables = QDir::toNativeSeparators(fromFsPath(f->tables.path()));
        // Taken by value because TABLES is replaced in it. The folder's real path is known only
        // once the fixture exists, so the data rows cannot spell it out.
        for (QString part : messageParts) {
            part.replace("TABLES", tables);
            QVERIFY2(message.text.contains(part), qPrintable(message.text + " lacks " + part));
        }
        // Where the tables were looked for, once (and where to put them), not a paragraph per table.
        QVERIFY2(message.text.count(tables) <= 2, qPrintable(message.text));
        // Counted before the glides are finished, since a timer stops once its row arrives.
        int gliding = 0;
        for (int n = 1; n <= kRows; ++n)
            gliding += f->form->row(n).timer()->isActive() ? 1 : 0;
        QCOMPARE(gliding, glidingRows);
        QVERIFY(f->form->isVisible());
        QCOMPARE(zelvaro::testing::snapshot(f->tables.path()), tablesBefore);
        QCOMPARE(zelvaro::testing::snapshot(f->games.path()), gamesBefore);
    }

#ifdef __linux__
    // No file stays open from one event to the next: Extract opens and closes what it reads.
    void extractLeavesNoFileOpen()
    {
        // The iterator's own descriptor for the listed directory is counted too, but it adds the
        // same amount to both counts and so cancels out in the comparison.
        const auto openFiles = [] {
            std::size_t n = 0;
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
                ++n;
            return n;
        };
        f->select("Monza qualifying.rp3");
        f->find<QPushButton>("Command3")->click();  // whatever Qt opens once (fonts, icons) is open after this
        f->finishGlides();
        const std::size_t before = openFiles();
        // The damaged file is among them so that the path for undecoded rows is covered as well.
        for (const char* name : {"Monza qualifying.rp3", "Damaged save.rp3", "Street race.rp3"}) {
            f->select(name);
            f->find<QPushButton>("Command3")->click();
            f->finishGlides();
        }
        QCOMPARE(openFiles(), before);
    }
#endif

    // Tables missing: Extract's box offers the way to make them, and takes it when pressed.
    void aMissingTableOffersToMakeThem()
    {
        f->select("Monza qualifying.rp3");
        std::filesystem::remove(f->tables / "engine.sig");
        // Has to be set before the click, because the offer is answered while Extract is still
        // handling it.
        f->messages.takeOffer = true;
        f->find<QPushButton>("Command3")->click();
        QCOMPARE(f->messages.offers, QStringList{"Make tables from saves..."});
        QVERIFY(f->form->tablesFromSaves());
        QVERIFY(f->form->tablesFromSaves()->isVisible());
        f->form->tablesFromSaves()->close();
        // With every table there no box comes, and none offers anything.
        zelvaro::demo::writeTables(f->tables.path(), f->set);
        // Forgets the first click's offer, so the check below sees only what the second click
        // brings.
        f->messages = {};
        f->find<QPushButton>("Command3")->click();
        QVERIFY(f->messages.offers.isEmpty());
    }

    // Odd files as a user meets them in the window: a clear message where
    // something is wrong, the rows that can be decoded decoded, no file touched.
    void badInputs_data()
    {
        QTest::addColumn<Prepare>("prepare");
        QTest::addColumn<QString>("message");  // part of the one warning; empty: no box
        QTest::addColumn<QStringList>("labels");
        const QStringList monza{"-38 %", "12 %", "6 %", "2 %", "-100 %", "100 %", "-60 %"};
        const QStringList none(kRows, "0 %");
        // Row 1 keeps its starting 0 % and the other six rows show the Monza values: one bad table
        // must not hold back the rest.
        const QStringList noEngine = QStringList{"0 %"} + monza.mid(1);
        QTest::newRow("empty game file") << gameOfSize(0) << "it has 0 bytes" << none;
        // The cut takes away the code of row 7 and leaves the first six whole, so a warning and a
        // partly decoded window come together.
        QTest::newRow("6727-byte game file") << gameOfSize(6727) << "it has 6727 bytes" << (monza.mid(0, 6) << "0 %");
        QTest::newRow("non-ASCII name with spaces") << Prepare([](WindowFixture& f) {
            const QString name = QString::fromUtf8("Ölring – Süd 2.rp3");
            std::filesystem::rename(f.games / "Monza qualifying.rp3", f.games / toFsPath(name));
            return name;
        }) << "" << monza;
#ifndef _WIN32
        QTest::newRow("name that is not valid UTF-8") << Prepare([](WindowFixture& f) {
            // Listed with a replacement character, opened by its real name.
            std::filesystem::rename(f.games / "Monza qualifying.rp3", f.games / "bad\xffname.rp3");
            return QString::fromUtf8("bad\uFFFDname.rp3");
        }) << "" << monza;
#endif
        // These rows exist only where links can be created, so the number of cases differs between
        // machines.
        if (zelvaro::testing::symlinksWork()) {
            QTest::newRow("link to a game file") << Prepare([](WindowFixture& f) {
                std::filesystem::create_symlink(f.games / "Monza qualifying.rp3", f.games / "link.rp3");
                return QString("link.rp3");
            }) << "" << monza;
            // The target gone.rp3 is never created. The link is still listed and can be selected,
            // and the fault shows only when Extract opens it.
            QTest::newRow("dangling link") << Prepare([](WindowFixture& f) {
                std::filesystem::create_symlink(f.games / "gone.rp3", f.games / "dangling.rp3");
                return QString("dangling.rp3");
            }) << "No such file or directory"
                                           << none;
        }
        // 2 GiB is 2147483648 bytes, one more than a signed 32-bit number holds, hence the
        // uintmax_t before the shift. The added zeros change nothing: the codes are found and no
        // box comes.
        QTest::newRow("2 GiB sparse game file") << gameOfSize(std::uintmax_t{2} << 30) << "" << monza;
        QTest::newRow("0-byte table") << engineTableOfSize(0) << "engine.sig, which holds 0 of 101 entries" << noEngine;
        QTest::newRow("3-byte table") << engineTableOfSize(3) << "engine.sig, which holds 0 of 101 entries" << noEngine;
        // 100 bytes are 25 entries without the code and 128 bytes are 32 entries with it, so it
        // sits somewhere in entries 26 to 32. A short table is reported only if the code is not in
        // it: 403 bytes, 100 entries and 3 bytes over, bring no box.
        QTest::newRow("100-byte table without the code")
            << engineTableOfSize(100) << "which holds 25 of 101 entries" << noEngine;
        QTest::newRow("128-byte table with the code") << engineTableOfSize(128) << "" << monza;
        QTest::newRow("403-byte table") << engineTableOfSize(403) << "" << monza;
        QTest::newRow("405-byte table") << engineTableOfSize(405) << "" << monza;
        QTest::newRow("100,000-byte table") << engineTableOfSize(100000) << "" << monza;
        QTest::newRow("table is a folder") << Prepare([](WindowFixture& f) {
            std::filesystem::remove(f.tables / "engine.sig");
            std::filesystem::create_directory(f.tables / "engine.sig");
            return QString("Monza qualifying.rp3");
        }) << "Is a directory" << noEngine;
#ifndef _WIN32
        QTest::newRow("table is a FIFO") << Prepare([](WindowFixture& f) {
            // A read would wait for a writer forever.
            std::filesystem::remove(f.tables / "engine.sig");
            // QVERIFY cannot be used here: on failure it returns without a value, and this lambda
            // returns a QString.
            if (::mkfifo((f.tables / "engine.sig").c_str(), 0600) != 0)
                qFatal("cannot make a FIFO");
            return QString("Monza qualifying.rp3");
        }) << "not a regular file" << noEngine;
#endif
    }
    void badInputs()
    {
        QFETCH(Prepare, prepare);
        QFETCH(QString, message);
        QFETCH(QStringList, labels);
        const QString chosen = prepare(*f);
        // Shows the folder again after prepare has renamed or added files, so the list holds the
        // name that select looks for next.
        QVERIFY(!f->find<FolderList>("Dir1")->showFolder(QString::fromStdString(f->games.path().string())));
        f->select(chosen);
        const auto tablesBefore = zelvaro::testing::snapshot(f->tables.path());
        const auto gamesBefore = zelvaro::testing::snapshot(f->games.path());
        f->find<QPushButton>("Command3")->click();
        f->finishGlides();

        if (message.isEmpty()) {
            // value(0) gives an empty message when the list is empty, where front() would be
            // undefined.
            QVERIFY2(f->messages.messages.isEmpty(), qPrintable(f->messages.messages.value(0).text));
        } else {
            QCOMPARE(f->messages.messages.size(), 1);
            QVERIFY2(f->messages.messages.front().text.contains(message),
                     qPrintable(f->messages.messages.front().text));
        }
        // Checked whether or not a warning came, since a fault in one file must leave the other
        // rows decoded.
        QCOMPARE(valueTexts(*f), labels);
        QCOMPARE(zelvaro::testing::snapshot(f->tables.path()), tablesBefore);
        QCOMPARE(zelvaro::testing::snapshot(f->games.path()), gamesBefore);
    }
};

ZELVARO_TEST_MAIN(TestExtract)
#include "tst_extract.moc"
