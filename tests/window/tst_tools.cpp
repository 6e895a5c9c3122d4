// The two unseen buttons: reached with the keyboard, they run the table tools in the tool folder.
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tools/table_tools.h"
#include "window/main/setting_row.h"
#include "window_support.h"

// Runs the two table commands against sample files written into the fixture's tool folder, then
// reads what was reported and what is on disk. Command1 turns the samples into aero.sig and
// Command2 turns aero.sig into aero.txt, so a dump needs a table that is already there. Reports go
// to a message sink that records them in order instead of opening a box, which lets a test check
// them as soon as the key or click returns. The last test brings its own sink, to act while a box
// would be open.
class TestTools : public WindowTest {
    Q_OBJECT

public:
    // Keys are sent to QApplication::focusWidget(), which is null unless a window of the program
    // has the focus.
    TestTools() : WindowTest(Shown::active) {}

private slots:
    void buttonsAreEnabledButUnseen()
    {
        for (const char* name : {"Command1", "Command2"}) {
            auto* b = f->find<QPushButton>(name);
            QVERIFY(b->isEnabled());
            // The buttons lie outside the form's rectangle rather than being hidden or disabled,
            // since Qt gives neither of those the focus.
            QVERIFY(!f->form->rect().intersects(b->geometry()));
        }
    }

    void keyboardReachesTheBuilderAndTheDump_data()
    {
        // Going back from File1 the stops are one other control, then Command2, then Command1:
        // hence 2 for the dump and 3 for the builder.
        QTest::addColumn<int>("backtabs");  // from File1
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::newRow("Shift+Tab x3, Enter: builder") << 3 << int(Qt::Key_Return) << "Command1";
        QTest::newRow("Shift+Tab x3, Space: builder") << 3 << int(Qt::Key_Space) << "Command1";
        QTest::newRow("Shift+Tab x2, Enter: dump") << 2 << int(Qt::Key_Return) << "Command2";
    }
    void keyboardReachesTheBuilderAndTheDump()
    {
        QFETCH(int, backtabs);
        QFETCH(int, key);
        QFETCH(QString, button);
        zelvaro::demo::writeSamples(f->tools.path(), f->set, *zelvaro::findParameter("aero"));
        // Only the dump is given a table. The builder starts with samples alone, so an aero.sig
        // found afterwards is its own work.
        if (button == "Command2")
            zelvaro::demo::writeFile(f->tools / "aero.sig", f->set.of(*zelvaro::findParameter("aero")));
        for (int i = 0; i < backtabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), button);
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));

        QCOMPARE(f->messages.messages.size(), 1);
        const auto& m = f->messages.messages.front();
        QVERIFY(!m.warning);
        QCOMPARE(m.title, QString("Zelvaro"));
        QCOMPARE(m.text, QString("gotowe"));
        const auto written = f->tools / (button == "Command1" ? "aero.sig" : "aero.txt");
        QVERIFY(std::filesystem::exists(written));
        // The samples were made from f->set, so a right build gives back that set's aero table
        // byte for byte.
        if (button == "Command1")
            QCOMPARE(zelvaro::testing::readBytes(written), f->set.of(*zelvaro::findParameter("aero")));
    }

    void failureNamesTheFileAndChangesNothing()
    {
        zelvaro::demo::writeSamples(f->tools.path(), f->set, *zelvaro::findParameter("aero"));
        // One sample missing is enough to stop the build. As that leaves no aero.sig, the dump
        // after it fails too, for want of its table.
        std::filesystem::remove(f->tools / "42.rp3");
        const auto before = zelvaro::testing::snapshot(f->tools.path());
        f->find<QPushButton>("Command1")->click();
        f->find<QPushButton>("Command2")->click();
        QCOMPARE(f->messages.messages.size(), 2);
        QVERIFY(f->messages.messages[0].warning);
        QVERIFY(f->messages.messages[0].text.contains("42.rp3"));
        QVERIFY(f->messages.messages[1].text.contains("aero.sig"));
        QVERIFY(f->messages.messages[1].text.contains("table does not exist"));
        QCOMPARE(zelvaro::testing::snapshot(f->tools.path()), before);
    }

    // What the builder did besides, such as putting back a table that a
    // killed run left half written, is said before "gotowe".
    void theBuildersWarningsAreShown()
    {
        const auto& aero = *zelvaro::findParameter("aero");
        zelvaro::demo::writeSamples(f->tools.path(), f->set, aero);
        zelvaro::demo::writeFile(f->tools / "aero.sig", zelvaro::demo::Bytes(404, 1));
        std::error_code noLinks;
        // A second name for the same file. It shows at the end that the builder wrote into the
        // file itself: a new file renamed over aero.sig would leave the link with the old bytes.
        std::filesystem::create_hard_link(f->tools / "aero.sig", f->tools / "aero link.sig", noLinks);
        if (noLinks)
            QSKIP("no hard links here");
        zelvaro::demo::writeFile(zelvaro::oldCopyOf(f->tools / "aero.sig"), zelvaro::demo::Bytes(404, 1));
        f->find<QPushButton>("Command1")->click();
        QCOMPARE(f->messages.messages.size(), 2);
        QVERIFY(f->messages.messages[0].warning);
        QVERIFY2(f->messages.messages[0].text.startsWith("Put back the old content of "),
                 qPrintable(f->messages.messages[0].text));
        QCOMPARE(f->messages.messages[1].text, QString("gotowe"));
        QCOMPARE(zelvaro::testing::readBytes(f->tools / "aero link.sig"), f->set.of(aero));
    }

    void glidesGoOnWhileTheBoxIsOpen()
    {
        // A sink that, like a modal box, runs the event loop until it is closed.
        struct ModalSink final : MessageSink {
            std::function<void()> whileOpen;
            void inform(QWidget*, const QString&, const QString&) override { whileOpen(); }
            void warn(QWidget*, const QString&, const QString&) override { whileOpen(); }
            bool ask(QWidget*, const QString&, const QString&) override { return false; }
        } sink;
        // The sink is given to the constructor, so this test needs a form of its own beside the
        // fixture's.
        Form1 form(f->tables.path(), f->tools.path(), f->games.path(), sink);
        form.show();
        zelvaro::demo::writeSamples(f->tools.path(), f->set, *zelvaro::findParameter("aero"));
        form.StartGlide(4, 60);
        bool moved = false;
        sink.whileOpen = [&] {
            // Waiting here runs the event loop, so the glide's timer can fire. Reaching 5 on the
            // way to 60 is proof enough, and moved stays false if no box was opened at all.
            moved = QTest::qWaitFor([&] { return form.row(4).slider()->value() >= 5; }, kPatience);
        };
        form.findChild<QPushButton*>("Command1")->click();
        QVERIFY(moved);
    }
};

ZELVARO_TEST_MAIN(TestTools)
#include "tst_tools.moc"
