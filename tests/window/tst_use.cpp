// The window as people use it: focus that shows, keys, feedback, screen
// readers, larger text, and opening files the way desktops do.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "decoder/found_name.h"
#include "decoder/table_folders.h"
#include "window/browser/drive_list.h"
#include "window/browser/file_list.h"
#include "window/browser/folder_list.h"
#include "window/common/palette_colours.h"
#include "window/common/paths.h"
#include "window/compare/compare_window.h"
#include "window/from_saves/tables_from_saves.h"
#include "window/main/link_label.h"
#include "window/main/setting_row.h"
#include "window_support.h"
#include "zelvaro/about.h"

namespace {

// Drives the main window with real key, mouse, drop and accessibility events and checks what the
// user would then see, hear or find on disk. Most tests act on f, the fixture holding the form,
// its temporary folders and a message sink that records boxes instead of showing them; a few build
// forms of their own to try other folders. An extraction sets sliders gliding, so finishGlides()
// comes before a row's value is read. Listing, focus changes and dropped files can finish later
// than the call that began them, and are waited for or pushed through the event queue first.
QImage picture(QWidget* w)
{
    return w->grab().toImage();
}

// Goes through the accessibility interface, as a screen reader does, so the text is what the
// control answers and not only a property set on it. Without an interface the result is an empty
// string, which fails a comparison with a name instead of crashing the run.
QString accessibleText(QObject* o, QAccessible::Text t)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    return i ? i->text(t) : QString();
}

}  // namespace

// Palette, font, clipboard and current folder belong to the whole process, not to the fixture. A
// test that changes one has to put it back, leave it to cleanup(), or set it at its own start
// before relying on it.
class TestUse : public WindowTest {
    Q_OBJECT

public:
    // The tests follow the focus from control to control, and Qt reports a focus widget only while
    // one of the program's windows is active.
    TestUse() : WindowTest(Shown::active) {}

private slots:
    // Where settings would go, before the first window of the run.
    void initTestCase() { configAtStart_ = zelvaro::testing::snapshot(configFolder()); }
    // Qt Test runs this after each test function, also after one that failed halfway, so a dark
    // palette or a large font cannot reach the next test. It hides the base class's slot of the
    // same name, which therefore has to be called by hand.
    void cleanup()
    {
        WindowTest::cleanup();
        QApplication::setPalette(QPalette());
        QApplication::setFont(QFont());
    }

    // ---- focus and keys ------------------------------------------------

    void everyVisibleStopShowsItsFocus()
    {
        for (int n = 1; n <= kRows; ++n) {
            SettingRow& row = f->form->row(n);
            // The focus goes back to the file list on each turn, so that the first picture is
            // taken with this row's slider unfocused. It is the caption that is compared: that is
            // where a row shows its focus.
            f->find<QWidget>("File1")->setFocus();
            const QImage unfocused = picture(row.caption());
            row.slider()->setFocus();
            QVERIFY2(picture(row.caption()) != unfocused, qPrintable(row.caption()->objectName()));
        }
        // Extract focused is not Extract as the default button.
        auto* extract = f->find<QPushButton>("Command3");
        f->find<QWidget>("File1")->setFocus();
        // Taken while the list has the focus, when Extract is drawn as the button that Enter
        // presses. The focus has to add something to that look, or a keyboard user could not tell
        // the two states apart.
        const QImage asDefault = picture(extract);
        extract->setFocus();
        QVERIFY(picture(extract) != asDefault);
    }

    void unseenCommandsSayWhatEnterWillDo()
    {
        auto* credits = f->find<QLabel>("Label17");
        const QString normal = credits->text();
        const QString folder = fromFsPath(f->tools.path());
        f->find<QWidget>("Label16")->setFocus();  // the mail link, the last stop before the unseen commands
        // Kept before the first notice appears, because the label may take more room for a notice
        // and has to return to exactly this place.
        const QRect home = credits->geometry();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("Command1"));
        // The line itself may be shortened to fit, so it is asked only for its key words. The
        // folder, which can be long, is looked for in the tool tip, which carries the whole
        // notice.
        QVERIFY2(credits->text().contains("builds aero.sig"), qPrintable(credits->text()));
        QVERIFY(credits->toolTip().contains(folder));
        // The room counts from the label's left edge to the form's right edge, since the label may
        // grow but what lies past the form is cut off.
        QVERIFY(credits->fontMetrics().horizontalAdvance(credits->text()) <= f->form->width() - credits->x());
        // A brief notice (Ctrl+C's) waits behind what the focused command does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY2(credits->toolTip().startsWith("Enter builds aero.sig"), qPrintable(credits->toolTip()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(credits->text().contains("aero.txt"), qPrintable(credits->text()));
        QVERIFY(credits->toolTip().contains(folder));
        // This leaves the second unseen command, so its notice ends and the Ctrl+C notice that was
        // waiting gets the line. Had it been dropped instead of held back, the credits would show
        // here at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(credits->toolTip(), QString("Nothing to copy yet: extract a game file first"));
        endBriefNotice(credits);
        QCOMPARE(credits->text(), normal);
        QCOMPARE(credits->geometry(), home);  // the room a notice took is given back
        QVERIFY(f->messages.messages.isEmpty());
    }

    // A brief notice lasts a few seconds; this ends it now.
    static void endBriefNotice(QLabel* credits)
    {
        // The notice's timer is found as a child of the label, so these checks need it to stay
        // one. An inactive timer would mean that no brief notice is showing.
        auto* timer = credits->findChild<QTimer*>();
        QVERIFY(timer && timer->isActive());
        QVERIFY2(timer->interval() >= 2000 && timer->interval() <= 8000,
                 qPrintable(QString::number(timer->interval())));
        // Starting the same timer again with 0 lets its own timeout do the clean-up at the next
        // turn of the event loop. Stopping it would send no timeout and leave the notice standing.
        timer->start(0);
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), kPatience);
    }

    void foldersOpenFromTheKeyboard()
    {
        std::filesystem::create_directories(f->games / "Season 2026");
        std::filesystem::create_directories(f->games / "Practice");
        auto* dirs = f->find<FolderList>("Dir1");
        // The result of showFolder() tests false when the folder was shown, hence the negation
        // here and in the later tests.
        QVERIFY(!dirs->showFolder(fromFsPath(f->games.path())));
        dirs->setFocus();
        // Type-ahead finds a folder by its first letters: names carry no indent.
        QTest::keyClicks(dirs, "Sea");
        QCOMPARE(dirs->text(dirs->currentRow()), QString("Season 2026"));
        // Right and Space open the current folder, Backspace and Left go up to its parent. The
        // path is compared after each key, so a key that did nothing cannot be covered by the next
        // one.
        QTest::keyClick(dirs, Qt::Key_Right);
        QCOMPARE(toFsPath(dirs->path()), f->games / "Season 2026");
        QTest::keyClick(dirs, Qt::Key_Backspace);
        QCOMPARE(toFsPath(dirs->path()), f->games.path());
        // The row is looked up by name, so the test does not depend on which row is current after
        // going up, nor on how the folders are sorted.
        dirs->setCurrentRow(rowOf(dirs, "Practice"));
        QTest::keyClick(dirs, Qt::Key_Space);
        QCOMPARE(toFsPath(dirs->path()), f->games / "Practice");
        QTest::keyClick(dirs, Qt::Key_Left);
        QCOMPARE(toFsPath(dirs->path()), f->games.path());
        // Enter still runs Extract.
        QTest::keyClick(dirs, Qt::Key_Return);
        // No file is selected, so Extract answers with one message. That message is the sign that
        // Enter reached the button and was not kept by the list.
        QCOMPARE(f->messages.messages.size(), 1);
        // Open and closed folders alike: one row height.
        QSet<int> heights;
        for (int i = 0; i < dirs->count(); ++i)
            heights << dirs->visualRect(dirs->model()->index(i, 0)).height();
        QCOMPARE(heights.size(), 1);
    }

    void downAtStartSelectsTheFirstFile()
    {
        auto* files = f->find<FileList>("File1");
        QCOMPARE(QApplication::focusWidget(), files);
        // A Qt item view that gets the focus by keyboard with no current row makes its first row
        // current without selecting it, and Down would then go to the second. The list has to stay
        // at -1 for Down to land on row 0.
        QCOMPARE(files->currentRow(), -1);
        QTest::keyClick(files, Qt::Key_Down);
        QCOMPARE(files->selectedRow(), 0);
        QTest::keyClick(files, Qt::Key_Return);
        QVERIFY(f->messages.messages.isEmpty());
        f->finishGlides();
        // The first line of the settings text is the file's name, so this shows which file Enter
        // extracted and not only that something was.
        QCOMPARE(f->form->settingsText().section('\n', 0, 0), files->text(0));
    }

    // The first-Down rule holds after moving to another folder too, where no
    // start-up focus events hide a wrongly current row.
    void downAfterOpeningAnotherFolderSelectsItsFirstFile()
    {
        zelvaro::testing::TempDir other;
        // Two files are needed: with one, a Down that skipped the first row would have nowhere
        // else to go and the mistake would not show.
        for (const char* name : {"first.rp3", "second.rp3"})
            std::filesystem::copy_file(f->games / "Baseline.rp3", other / name);
        auto* files = f->find<FileList>("File1");
        // The focus leaves the list before the folder changes, so that the list gets it back by
        // Tab's reason with the new files in it.
        f->find<QPushButton>("Command4")->setFocus();
        QVERIFY(f->form->openFolder(other.path()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // Quit -> the mail link
        files->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), files, kPatience);
        // Down can only pick a row that is there, so the listing must be complete before the key
        // is sent.
        QVERIFY(untilListed(files));
        QTest::keyClick(files, Qt::Key_Down);
        QCOMPARE(selectedText(files), QString("first.rp3"));
    }

    // A double-click on a file selects it and does nothing more: Extract is
    // Enter's, or the button's.
    void aDoubleClickOnAFileStaysInert()
    {
        auto* files = f->find<FileList>("File1");
        const QRect row = files->visualRect(files->model()->index(1, 0));
        // An empty rectangle would mean that the row is not laid out, and the clicks below would
        // miss it.
        QVERIFY(!row.isEmpty());
        QSignalSpy doubleClicked(files, &QAbstractItemView::doubleClicked);
        // As a double-click arrives: a press and release, then the second press as a double-click.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(doubleClicked.count(), 1);  // the view heard it
        QCOMPARE(selectedText(files), files->text(1).trimmed());
        // Gives a reaction that was put off to the event loop time to start. Without the pause the
        // checks below could pass before an extraction had begun.
        QTest::qWait(50);
        // An extraction would show as a running glide timer, as settings text or as a message, so
        // all three are checked.
        for (int i = 1; i <= kRows; ++i)
            QCOMPARE(f->form->row(i).timer()->isActive(), false);
        QCOMPARE(f->form->settingsText(), QString());
        QVERIFY(f->messages.messages.isEmpty());
    }

    // A current file that is not selected (Ctrl+Space took the selection
    // away) stays current when the focus leaves the list and comes back.
    void aCurrentFileStaysCurrentAcrossTab()
    {
        auto* files = f->find<FileList>("File1");
        files->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), files, kPatience);
        QTest::keyClick(files, Qt::Key_Down);
        QTest::keyClick(files, Qt::Key_Down);
        // Down twice goes from no row to row 0 and then row 1. Ctrl+Space then takes away row 1's
        // selection but leaves it current, which is the state the test needs.
        QTest::keyClick(files, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(selectedText(files), QString());
        QCOMPARE(files->currentIndex().row(), 1);
        QTest::keyClick(files, Qt::Key_Tab);
        // The list sees a focus coming in with nothing selected, much as at start-up. The rule
        // that keeps the first row from becoming current must not clear a row the user had already
        // reached, so 1 has to survive.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), files, kPatience);
        QCOMPARE(files->currentIndex().row(), 1);
    }

    // After a file is opened (or dropped), the focus is on the file list, so
    // that the next Enter extracts again rather than pressing the button it was on.
    void openingAFileTakesTheFocusToTheList()
    {
        // Starts on Quit, the worst button to stay on: the next Enter would end the program.
        f->find<QPushButton>("Command4")->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget()->objectName(), QString("Command4"), kPatience);
        f->form->openGameFile(f->games / "Street race.rp3");
        // Once the file is selected, which a loaded machine may list for longer than the window waits.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget()->objectName(), QString("File1"), kPatience);
    }

    // A short game file: the whole message, its last byte counted from 0.
    void aShortGameFileSaysWhichBytesAreMissing()
    {
        const auto file = f->games / "Short.rp3";
        // Bytes 6700 to 6727 are 28 bytes, and the last of them exists only in a file of at least
        // 6728. At 6727 bytes the last one present is number 6726, so the file is short by exactly
        // one.
        zelvaro::demo::writeFile(file, zelvaro::demo::makeGameFile(f->set, zelvaro::demo::sameSettings(0), 3, 6727));
        f->form->openGameFile(file);
        QCOMPARE(f->messages.messages.size(), 1);
        QCOMPARE(
            f->messages.messages.front().text,
            "Some settings could not be decoded:\n\nThe game file " + fromFsPath(file) +
                " is too short to hold every setting: it has 6727 bytes, and the settings take bytes 6700 to 6727.");
    }

    // ---- feedback ------------------------------------------------------

    void theLinkOffersItsAddressForCopying()
    {
        auto* link = f->find<QLabel>("Label16");
        // Emptied first, so that an address left there by something else cannot pass for a copied
        // one.
        QApplication::clipboard()->clear();
        // The menu is made but not opened, since an open one would wait for the user. The caller
        // owns it, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(static_cast<LinkLabel*>(link)->makeContextMenu());
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().front()->text(), QString("Copy address"));
        menu->actions().front()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString(ZELVARO_CONTACT_ADDRESS));
    }

    void theLinkReadsOnLightAndDarkThemes()
    {
        auto* link = f->find<QLabel>("Label16");
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QApplication::setPalette(darkPalette());
        const QColor dark = link->palette().color(QPalette::WindowText);
        // On a dark theme no exact colour is asked for, only a contrast of at least 4.5 with the
        // label's own background, so the shade may change as long as it can be read.
        QVERIFY2(contrastRatio(dark, link->palette().color(QPalette::Window)) >= 4.5, qPrintable(dark.name()));
        // Going back to the default palette shows that the colour follows each change of theme,
        // not just the first.
        QApplication::setPalette(QPalette());
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }

    void undecodedRowsCannotBeTakenForDecodedOnes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void undecodedRowsCannotBeTakenForDecodedOnes()
    {
        QFETCH(bool, dark);
        if (dark)
            QApplication::setPalette(darkPalette());
        f->select("Damaged save.rp3");
        f->find<QPushButton>("Command3")->click();
        f->finishGlides();
        // In this file row 1 can be decoded and row 2 cannot, so a single extraction gives one
        // label of each kind to compare.
        const QLabel* decoded = f->form->row(1).valueLabel();
        const QLabel* undecoded = f->form->row(2).valueLabel();
        QVERIFY(undecoded->font().strikeOut() && !decoded->font().strikeOut());
        QVERIFY(undecoded->font().italic() && !decoded->font().italic());
        const QColor window = undecoded->palette().color(QPalette::Window);
        // Strike-out and italics already mark the row without help from colour. The text still has
        // to be readable, so an undecoded row must not be greyed out below this contrast.
        QVERIFY(contrastRatio(undecoded->palette().color(QPalette::WindowText), window) >= 4.5);
        QCOMPARE(undecoded->toolTip(), QString("Not found in brakes.sig"));
    }

    void theDriveListIsReadAfreshWhenOpened()
    {
        zelvaro::testing::TempDir a, b;
        std::vector<Volume> volumes{{fromFsPath(a.path())}, {fromFsPath(b.path())}};
        // The drive list calls this function whenever it needs the volumes. As it holds the vector
        // by reference, a change made to the vector below is what the next reading finds.
        DriveList drives(nullptr, [&volumes] { return volumes; });
        QCOMPARE(drives.count(), 2);
        drives.setCurrentIndex(1);
        volumes.erase(volumes.begin());  // a is unmounted
        // Opening the popup is what triggers the new reading. Drive b was at index 1 and moves to
        // 0 once a is gone, so the choice has to be kept by its path: index 1 no longer exists.
        drives.showPopup();
        drives.hidePopup();
        QCOMPARE(drives.count(), 1);
        QCOMPARE(drives.drive(), fromFsPath(b.path()));
    }

    void longNamesCanBeReadInFull()
    {
        const std::string name = "A very long name for a qualifying session at night in the rain.rp3";
        zelvaro::demo::writeFile(f->games / name,
                                 zelvaro::demo::makeGameFile(f->set, zelvaro::demo::sameSettings(0), 3));
        auto* files = f->find<FileList>("File1");
        // Setting the same folder again makes the list read it, so the file just written has a row
        // before it is looked up.
        files->setPath(fromFsPath(f->games.path()));
        const int row = rowOf(files, QString::fromStdString(name));
        QVERIFY(row >= 0);
        QCOMPARE(files->model()->index(row, 0).data(Qt::ToolTipRole).toString(), QString::fromStdString(name));
    }

    // ---- screen readers ------------------------------------------------

    void everyControlHasAnAccessibleName()
    {
        QCOMPARE(accessibleText(f->form->row(1).slider(), QAccessible::Name), QString("Engine tuning"));
        f->form->StartGlide(1, -38);
        f->finishGlides();
        // The name stays the bare caption and the value goes into the description, so a screen
        // reader can tell which setting it is apart from where it stands.
        QCOMPARE(accessibleText(f->form->row(1).slider(), QAccessible::Description), QString("Engine tuning: -38 %"));
        QCOMPARE(accessibleText(f->find<QWidget>("File1"), QAccessible::Name), QString("Game files"));
        QCOMPARE(accessibleText(f->find<QWidget>("Dir1"), QAccessible::Name), QString("Folders"));
        // A combo box is named by its current text on Linux; its description says what it is.
        QCOMPARE(f->find<QWidget>("Drive1")->accessibleName(), QString("Drives"));
        QVERIFY(accessibleText(f->find<QWidget>("Drive1"), QAccessible::Description).contains("drive"));
        QCOMPARE(accessibleText(f->find<QWidget>("Command1"), QAccessible::Name),
                 QString("Build aero.sig from the samples"));
        QCOMPARE(accessibleText(f->find<QWidget>("Command2"), QAccessible::Name),
                 QString("Write aero.sig out as aero.txt"));
        QCOMPARE(accessibleText(f->find<QWidget>("Command3"), QAccessible::Name), QString("Extract"));
        // Every stop that Tab reaches has a name.
        f->find<QWidget>("Command1")->setFocus();
        for (int stop = 0; stop < 14; ++stop) {
            QWidget* w = QApplication::focusWidget();
            QVERIFY2(!accessibleText(w, QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
            QTest::keyClick(w, Qt::Key_Tab);
        }

        // The folder list's rows are the bare names.
        auto* dirs = f->find<FolderList>("Dir1");
        for (int i = 0; i < dirs->count(); ++i)
            QVERIFY(!dirs->text(i).startsWith(' '));

        // The link is a link, and pressing it opens it.
        auto* link = f->find<LinkLabel>("Label16");
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(link);
        QCOMPARE(i->role(), QAccessible::Link);
        QCOMPARE(i->text(QAccessible::Name), QString(ZELVARO_CONTACT_ADDRESS));
        QSignalSpy clicked(link, &LinkLabel::clicked);
        // The action a screen reader asks for when its user presses the link. It has to end in the
        // same clicked signal as a mouse click, so that both open the address.
        i->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.count(), 1);
    }

    // ---- larger text ---------------------------------------------------

    void largerTextGrowsTheWindowWithNothingClipped()
    {
        QCOMPARE(f->form->size(), QSize(754, 282));  // the default font: as designed
        // The window is built anew under the larger font, because the test is about the size a
        // window starts with and not about a font that changes while it is open.
        f.reset();
        QFont large = QApplication::font();
        large.setPointSizeF(large.pointSizeF() * 1.5);
        QApplication::setFont(large);
        f = std::make_unique<WindowFixture>();
        f->form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->form.get()));
        QVERIFY(f->form->scale() > 1.0);
        QVERIFY(f->form->width() > 754);
        // The screen's area without task bars and panels: growing with the text must not push part
        // of the window out of reach.
        const QRect free = f->form->screen()->availableGeometry();
        QVERIFY2(free.contains(f->form->geometry()),
                 qPrintable(QString("%1x%2").arg(f->form->width()).arg(f->form->height())));
        for (auto* label : f->form->findChildren<QLabel*>()) {
            // A label may reach past the form's edge, where its text is cut although the label has
            // room. One 100 wide at x 700 in a form 754 wide shows only min(100, 754 - 700) = 54
            // pixels.
            const int visible = std::min(label->width(), f->form->width() - label->x());
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= visible, qPrintable(label->objectName()));
        }
        for (int n = 1; n <= kRows; ++n) {
            const QLabel* value = f->form->row(n).valueLabel();
            const int visible = std::min(value->width(), f->form->width() - value->x());
            // Measured with the longest value a row can show, not the one it shows now, so that no
            // later extraction is clipped.
            QVERIFY(value->fontMetrics().horizontalAdvance("-100 %") <= visible);
        }
        auto* extract = f->find<QPushButton>("Command3");
        QVERIFY(extract->fontMetrics().horizontalAdvance(extract->text()) < extract->width());
    }

    // ---- opening files -------------------------------------------------

    void openingAFileSelectsAndExtractsIt()
    {
        zelvaro::testing::TempDir other;
        // The file lies outside the folder being shown, so opening it has to move the folder list
        // there and select it as well as extract it.
        std::filesystem::copy_file(f->games / "Monza qualifying.rp3", other / "Monza qualifying.rp3");
        f->form->openGameFile(other / "Monza qualifying.rp3");
        QCOMPARE(toFsPath(f->find<FolderList>("Dir1")->path()), other.path());
        QCOMPARE(f->form->ChosenFilePath(), std::optional(other / "Monza qualifying.rp3"));
        f->finishGlides();
        QCOMPARE(f->valueText(1), QString("-38 %"));
        QVERIFY(f->messages.messages.isEmpty());

        // A file that does not exist must be reported by name. The message comes before
        // openGameFile() returns, so nothing is waited for.
        f->form->openGameFile(other / "gone.rp3");
        QCOMPARE(f->messages.messages.size(), 1);
        QVERIFY(f->messages.messages.front().text.startsWith("Cannot read the game file"));
        QVERIFY(f->messages.messages.front().text.contains("gone.rp3"));
    }

    // What the command line names: a folder is shown, a game file opened,
    // anything else refused with the reason.
    void theCommandLineOpensFoldersAndGameFilesOnly()
    {
        auto* dirs = f->find<FolderList>("Dir1");
        zelvaro::testing::TempDir other;
        f->form->openArgument(other.path());
        QCOMPARE(dirs->nativePath(), other.path());
        QVERIFY(f->messages.messages.isEmpty());

        struct Refused {
            std::filesystem::path path;
            QString says;
        };
        // An empty name gets its own answer instead of being taken for the current folder. A file
        // that is there but has another extension is refused by name, without being tried as a
        // game file.
        const Refused cases[] = {
            {"", "The command line gave an empty name, which names no file or folder."},
            {f->games / "notes.txt", QDir::toNativeSeparators(fromFsPath(f->games / "notes.txt")) +
                                         " is not a game file: Zelvaro opens .rp3 files."},
        };
        for (const auto& c : cases) {
            // Cleared on each turn, so that the count of 1 belongs to this case alone.
            f->messages.messages.clear();
            f->form->openArgument(c.path);
            QCOMPARE(f->messages.messages.size(), 1);
            QCOMPARE(f->messages.messages.front().text, c.says);
        }
#ifndef _WIN32
        // Started in a folder that has gone since: a message, not an abort.
        const auto gone = other / "gone";
        std::filesystem::create_directory(gone);
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(fromFsPath(gone)));
        // The process may remove the folder it stands in. After that the system can no longer name
        // the current folder, so a relative argument such as x.rp3 cannot be turned into a full
        // path.
        std::filesystem::remove(gone);
        f->messages.messages.clear();
        f->form->openArgument("x.rp3");
        // Put back before the first check: a failed check leaves the function at once, and the
        // tests after it would then run in a folder that no longer exists.
        QDir::setCurrent(before);
        QCOMPARE(f->messages.messages.size(), 1);
        QVERIFY2(f->messages.messages.front().text.contains("has the current folder been removed?"),
                 qPrintable(f->messages.messages.front().text));
#endif
    }

    // Each list shows that it has the focus, and its selection stays visible when it loses it.
    void listsShowTheFocusAndKeepTheirSelectionVisible()
    {
        for (const char* name : {"File1", "Dir1"}) {
            auto* list = f->find<BrowserList>(name);
            // Row 1 rather than row 0, so that the selection is well away from the corner pixel
            // where the frame is looked for.
            list->setCurrentRow(1);
            list->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(list->hasFocus(), kPatience);
            const QImage focused = list->viewport()->grab().toImage();
            f->find<QPushButton>("Command4")->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(!list->hasFocus(), kPatience);
            const QImage unfocused = list->viewport()->grab().toImage();
            QVERIFY2(focused.pixelColor(1, 1) != unfocused.pixelColor(1, 1), name);  // the frame
            const QRect row = list->visualRect(list->model()->index(1, 0));
            // Two pixels in from the row's right end and half way down, which short names do not
            // reach, so the pixel shows the selection's fill and not a letter.
            const QColor selection = unfocused.pixelColor(row.right() - 2, row.center().y());
            const QColor base = list->palette().color(QPalette::Base);
            // Either difference is enough. Greys have no hue (Qt gives -1), so a grey of 208 on
            // white at 255 passes by its lightness alone, 47 apart; a pale tint can pass by its
            // hue.
            QVERIFY2(std::abs(selection.lightness() - base.lightness()) > 30 || selection.hue() != base.hue(),
                     qPrintable(QString("%1: the selection is %2 on %3").arg(name, selection.name(), base.name())));
        }
    }

    // The mail link is reached by Tab after Quit; Space opens it, Enter still runs Extract.
    void theMailLinkIsReachedByTheKeyboard()
    {
        f->find<QWidget>("Command4")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* link = f->find<LinkLabel>("Label16");
        QCOMPARE(QApplication::focusWidget(), link);
        QSignalSpy clicked(link, &LinkLabel::clicked);
        QTest::keyClick(link, Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
        // Return goes past the link to the default button. The click count stays at 1 while one
        // message appears, which proves both halves.
        QTest::keyClick(link, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(f->messages.messages.size(), 1);  // Extract with no file selected says so
        // A click opens it; a press dragged off it before the release does not.
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        QCOMPARE(clicked.count(), 2);
        QTest::mousePress(link, Qt::LeftButton, {}, link->rect().center());
        // The release lies 20 pixels beyond the link's corner. Letting go elsewhere is how a user
        // takes back a press, so it must not count as a click.
        QTest::mouseRelease(link, Qt::LeftButton, {}, link->rect().bottomRight() + QPoint(20, 20));
        QCOMPARE(clicked.count(), 2);
        QVERIFY(f->messages.messages.front().text.startsWith("No game file is selected."));
    }

    void everyControlHasANameAndDescription()
    {
        QCOMPARE(accessibleText(f->find<QWidget>("Command4"), QAccessible::Description), QString("Ends Zelvaro"));
        QCOMPARE(accessibleText(f->find<QWidget>("Drive1"), QAccessible::Name), QString("Drives"));
        auto* dirs = f->find<FolderList>("Dir1");
        for (int i = 0; i < dirs->count(); ++i)
            QCOMPARE(dirs->model()->index(i, 0).data(Qt::AccessibleDescriptionRole).toString(),
                     QDir::toNativeSeparators(
                         fromFsPath(fromNativeName(dirs->model()->index(i, 0).data(FolderList::kPathRole)))));
    }

    void f5ListsTheFolderAgainAtOnce()
    {
        auto* files = f->find<FileList>("File1");
        const int before = files->count();
        std::filesystem::copy_file(f->games / "Baseline.rp3", f->games / "Just saved.rp3");
        QTest::keyClick(files, Qt::Key_F5);
        // Checked straight after the key with no waiting: F5 has to read the folder before it
        // returns, not leave it to a later notice of the change.
        QCOMPARE(files->count(), before + 1);
        QVERIFY(rowOf(files, "Just saved.rp3") >= 0);
    }

    void droppingAFileOpensIt()
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(fromFsPath(f->games / "Rally stage 3.rp3"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The events are sent to the form by hand, since a real drag would need the desktop's part
        // in it. Entering comes first because the window decides there whether it wants what is
        // dragged.
        QApplication::sendEvent(f->form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->form.get(), &drop);
        QCoreApplication::sendPostedEvents();  // the drop's work comes once it has returned
        f->finishGlides();
        QCOMPARE(f->valueText(1), QString("40 %"));

        QMimeData text;
        text.setUrls({QUrl::fromLocalFile(fromFsPath(f->games / "notes.txt"))});
        QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        // Starts as not accepted, so that an event the window leaves alone counts as refused and
        // only the window itself could turn it round.
        refused.setAccepted(false);
        QApplication::sendEvent(f->form.get(), &refused);
        QVERIFY(!refused.isAccepted());
    }

    // Tables dropped on the window go to the player's table folder under
    // their lower-case names; what is not a whole table is refused, saying why.
    void droppingTablesTakesThemIntoThePlayersFolder()
    {
        zelvaro::testing::TempDir player, downloads;
        zelvaro::TableFolders folders;
        // The folders searched and the folder that takes dropped tables are set apart. The second
        // does not exist yet, so the first drop also shows that it gets made.
        folders.folders = {player.path(), f->tables.path()};
        folders.playerFolder = player.path() / "zelvaro";  // made by the first drop
        Form1 form(folders, f->tools.path(), f->games.path(), f->messages);
        const auto& engineTable = f->set.of(*zelvaro::findParameter("engine"));
        zelvaro::demo::writeFile(downloads / "ENGINE.SIG", engineTable);
        // The bytes of a whole engine table under a name that is not one of the seven: the name
        // decides, not the content.
        zelvaro::demo::writeFile(downloads / "notes.sig", engineTable);
        // An entry takes 4 bytes, so 100 bytes hold 25 entries, while a full aero table holds 101
        // and takes 404.
        zelvaro::demo::writeFile(downloads / "aero.sig", zelvaro::demo::Bytes(100, 7));
        // Never read whole: a sparse file of a gigabyte is refused by its size.
        zelvaro::demo::writeFile(downloads / "tires.sig", {});
        std::filesystem::resize_file(downloads / "tires.sig", std::uint64_t{1} << 30);
        // Performs one drop and tells whether it went as it should. It gives false if the window
        // refuses the files on entering, or if a message or question appears before the drop has
        // returned. It gives true once the work put off until then has been done, so callers can
        // look at files and messages directly.
        const auto dropOn = [this](Form1& target, const std::vector<std::filesystem::path>& files) {
            QMimeData data;
            QList<QUrl> urls;
            for (const auto& file : files)
                urls << QUrl::fromLocalFile(fromFsPath(file));
            data.setUrls(urls);
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            enter.setAccepted(false);
            QApplication::sendEvent(&target, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // Messages and questions are counted together, because either would be a box opened
            // inside the drop.
            const auto shown = f->messages.messages.size() + f->messages.questions.size();
            QApplication::sendEvent(&target, &dropped);
            // No box inside the drop itself (under wine it would never take input): once it has returned.
            if (f->messages.messages.size() + f->messages.questions.size() != shown)
                return false;
            // Runs the work that the drop posted. This has to follow the count above, for the
            // boxes it opens are the allowed ones.
            QCoreApplication::sendPostedEvents();
            return true;
        };
        const auto drop = [&](const std::vector<std::filesystem::path>& files) { return dropOn(form, files); };

        QVERIFY(
            drop({downloads / "ENGINE.SIG", downloads / "notes.sig", downloads / "aero.sig", downloads / "tires.sig"}));
        QCOMPARE(zelvaro::testing::readBytes(folders.playerFolder / "engine.sig"), engineTable);
        QVERIFY(!std::filesystem::exists(folders.playerFolder / "notes.sig"));
        QVERIFY(!std::filesystem::exists(folders.playerFolder / "aero.sig"));
        QVERIFY(!std::filesystem::exists(folders.playerFolder / "tires.sig"));
        // One message covers the whole drop, with what was taken first and then each refusal in
        // the order the files were dropped.
        QCOMPARE(f->messages.messages.size(), 1);
        const auto where = QDir::toNativeSeparators(fromFsPath(folders.playerFolder));
        const auto from = [&downloads](const char* name) {
            return QDir::toNativeSeparators(fromFsPath(downloads / name));
        };
        QCOMPARE(f->messages.messages.front().text,
                 "Took engine.sig into " + where + ".\n\nNot taken:\n" + from("notes.sig") +
                     ": not one of the seven tables (engine.sig, brakes.sig, steering.sig, gears.sig, suspen.sig, "
                     "aero.sig, tires.sig)\n" +
                     from("aero.sig") +
                     ": table holds 25 whole entries (100 bytes); a full aero table holds 101 (404 bytes)\n" +
                     from("tires.sig") + ": 1073741824 bytes, too large for a table (a full tires table is 44 bytes)");
        // One refused file is enough to make the message a warning, even though another was taken.
        // No question was asked, since no table was there to replace.
        QVERIFY(f->messages.messages.front().warning);
        QVERIFY(f->messages.questions.isEmpty());

        // A table already there is replaced only when the player says so.
        zelvaro::demo::Bytes changed = engineTable;
        // Turns over every bit of the first byte: the table keeps its full size and is still
        // accepted, yet it can be told from the one already in place.
        changed[0] ^= 0xff;
        zelvaro::demo::writeFile(downloads / "ENGINE.SIG", changed);
        f->messages.answer = false;
        QVERIFY(drop({downloads / "ENGINE.SIG"}));
        QCOMPARE(f->messages.questions.size(), 1);
        QVERIFY(f->messages.questions.front().contains("engine.sig"));
        // Answering no must leave the old bytes as they were.
        QCOMPARE(zelvaro::testing::readBytes(folders.playerFolder / "engine.sig"), engineTable);
        f->messages.answer = true;
        QVERIFY(drop({downloads / "ENGINE.SIG"}));
        QCOMPARE(zelvaro::testing::readBytes(folders.playerFolder / "engine.sig"), changed);
        // Compared in full, so a drop in which everything was taken must not carry a "Not taken"
        // part.
        QCOMPARE(f->messages.messages.back().text, "Took engine.sig into " + where + ".");

        // A table already there under another case is the one replaced, not joined by a second.
        std::filesystem::rename(folders.playerFolder / "engine.sig", folders.playerFolder / "ENGINE.SIG");
        // The answer is still yes from the step before. Where the file system tells upper from
        // lower case, writing to engine.sig here would leave two engine tables, and which one
        // counts would be unclear.
        QVERIFY(drop({downloads / "ENGINE.SIG"}));
        QCOMPARE(zelvaro::testing::readBytes(folders.playerFolder / "ENGINE.SIG"), changed);
        int engines = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folders.playerFolder))
            engines += zelvaro::equalsIgnoringAsciiCase(entry.path().filename(), "engine.sig") ? 1 : 0;
        QCOMPARE(engines, 1);

        // With no home named, nowhere is the player's own: the program's folder stays as it was.
        zelvaro::TableFolders homeless = zelvaro::standardTableFolders(
            f->tools.path(), [](const char*) { return std::optional<std::filesystem::path>(); });
        // Looking up any variable gives nothing in this set of folders, so there is no player's
        // folder to take a table.
        Form1 nowhere(homeless, f->tools.path(), f->games.path(), f->messages);
        const auto before = f->messages.messages.size();
        // The drop itself goes through: the drag is accepted, and the reason for taking nothing
        // comes afterwards as a message.
        QVERIFY(dropOn(nowhere, {downloads / "ENGINE.SIG"}));
        QCOMPARE(f->messages.messages.size(), before + 1);
        QVERIFY2(f->messages.messages.back().text.startsWith("Cannot take the tables: the environment names no home"),
                 qPrintable(f->messages.messages.back().text));
        QVERIFY(!zelvaro::findInFolder(f->tools.path(), "engine.sig").exists);

        // Tables and a game file together are neither, and two game files are not one.
        QVERIFY(!drop({downloads / "ENGINE.SIG", f->games / "Rally stage 3.rp3"}));
        // The window opens one game file at a time, so two are turned away on entering instead of
        // one being picked.
        QVERIFY(!drop({f->games / "Baseline.rp3", f->games / "Rally stage 3.rp3"}));
        // A web link among tables, first or last, makes the drop none of ours.
        for (const bool linkFirst : {true, false}) {
            QMimeData web;
            QList<QUrl> urls{QUrl::fromLocalFile(fromFsPath(downloads / "ENGINE.SIG"))};
            // The list holds one table already, so index 0 puts the link before it and index 1
            // after it. A check that looked at just one end of the list would let one of the two
            // through.
            urls.insert(linkFirst ? 0 : 1, QUrl("https://example.org/brakes.sig"));
            web.setUrls(urls);
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
            enter.setAccepted(false);
            // Only the entering is sent, since a refusal there means that no drop would follow.
            QApplication::sendEvent(f->form.get(), &enter);
            QVERIFY(!enter.isAccepted());
        }
    }

    // Tables found nowhere are named at start in the credits line, with where
    // to put them, until the player does something.
    void missingTablesAreNamedUntilThePlayerActs()
    {
        auto* credits = f->find<QLabel>("Label17");
        QCOMPARE(credits->text(), QString("Special thanx to: Morvik and Quellan"));

        std::filesystem::remove(f->tables / "tires.sig");
        // The notice is made when a window starts, so each set of missing tables needs a new form.
        // The fixture's own form was built while all the tables were there.
        Form1 some(f->tables.path(), f->tools.path(), f->games.path(), f->messages);
        const auto where = QDir::toNativeSeparators(fromFsPath(f->tables.path()));
        QCOMPARE(some.findChild<QLabel*>("Label17")->toolTip(),
                 "Missing tires.sig: put it in " + where + ", or drop it here");
        std::filesystem::remove(f->tables / "aero.sig");
        Form1 two(f->tables.path(), f->tools.path(), f->games.path(), f->messages);
        // Aero comes before tires although tires was removed first: the names follow the program's
        // order of the tables. With more than one, "it" becomes "them".
        QCOMPARE(two.findChild<QLabel*>("Label17")->toolTip(),
                 "Missing aero.sig, tires.sig: put them in " + where + ", or drop them here");

        zelvaro::testing::TempDir empty;
        Form1 none(empty.path(), f->tools.path(), f->games.path(), f->messages);
        none.show();
        // The focus can only move inside a window that is on the screen, and the steps below
        // depend on it moving.
        QVERIFY(QTest::qWaitForWindowExposed(&none));
        auto* line = none.findChild<QLabel*>("Label17");
        const QString notice = "No signature tables found: put the .sig files in " +
                               QDir::toNativeSeparators(fromFsPath(empty.path())) + ", or drop them here";
        QCOMPARE(line->toolTip(), notice);
        // The unseen table commands' notice takes the line while one has the focus, and gives it back.
        none.findChild<QPushButton*>("Command1")->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(line->toolTip().startsWith("Enter builds aero.sig"), kPatience);
        none.findChild<FileList*>("File1")->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(line->toolTip(), notice, kPatience);
        QTest::keyClick(f->find<FileList>("File1"), Qt::Key_Down);  // in another window: not a move here
        QCOMPARE(line->toolTip(), notice);
        QTest::keyClick(none.findChild<FileList*>("File1"), Qt::Key_Down);
        // The first key in this window counts as the player acting. The credits come back and the
        // tool tip is emptied, as it only held the notice in full.
        QCOMPARE(line->text(), QString("Special thanx to: Morvik and Quellan"));
        QCOMPARE(line->toolTip(), QString());

        // A drop that leaves tables missing names those still missing; a click ends the notice.
        zelvaro::TableFolders own;
        // One folder is both searched and the player's own, so a table dropped into it is found
        // there at once and falls out of the list of missing ones.
        own.folders = {empty.path()};
        own.playerFolder = empty.path();
        Form1 dropped(own, f->tools.path(), f->games.path(), f->messages);
        dropped.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dropped));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(fromFsPath(f->tables / "engine.sig"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dropped, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dropped, &drop);
        QCoreApplication::sendPostedEvents();
        QVERIFY(std::filesystem::exists(empty / "engine.sig"));
        auto* left = dropped.findChild<QLabel*>("Label17");
        // Engine has just been dropped, so six of the seven are left, in the program's order. The
        // notice is made afresh after the drop and does not count as ended by it.
        QCOMPARE(left->toolTip(), "Missing brakes.sig, steering.sig, gears.sig, suspen.sig, aero.sig, tires.sig: put "
                                  "them in " +
                                      QDir::toNativeSeparators(fromFsPath(empty.path())) + ", or drop them here");
        // Any act will do, not only a key: a plain click in the empty file list ends the notice as
        // well.
        QTest::mouseClick(dropped.findChild<FileList*>("File1")->viewport(), Qt::LeftButton);
        QCOMPARE(left->toolTip(), QString());
        QCOMPARE(left->text(), QString("Special thanx to: Morvik and Quellan"));
    }

#ifndef _WIN32
    // Names that are not UTF-8 (a Latin-1 "café", a stray byte) open as the
    // system gives them: by argument, by the folder list, by a drop.
    void namesThatAreNotUtf8Open()
    {
        // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
        // follows: unbroken, the d of "dir" would become part of the number. The dot after the
        // other name's escape needs no such care.
        const std::filesystem::path folder = f->games / "sub\xff"
                                                        "dir";
        const std::filesystem::path file = folder / "caf\xe9.rp3";
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(f->games / "Monza qualifying.rp3", file);
        // True when row 1 shows this file's value and nothing was reported. A name that was
        // damaged on the way would show up as a message about a file that cannot be read.
        const auto extracted = [this] {
            f->finishGlides();
            return f->valueText(1) == "-38 %" && f->messages.messages.isEmpty();
        };

        f->form->openGameFile(file);
        QVERIFY(extracted());
        auto* dirs = f->find<FolderList>("Dir1");
        QCOMPARE(dirs->nativePath(), folder);
        QCOMPARE(f->form->ChosenFilePath(), std::optional(file));

        // Moves row 1 back to 0 between the ways of opening, so that the next -38 can only come
        // from a new extraction.
        f->form->StartGlide(1, 0);
        f->finishGlides();
        QVERIFY(!dirs->showFolder(f->games.path()));
        // Turning the bytes into text puts a replacement character where the stray byte was, and
        // the row shows the same. The text is good for finding the row, but not for opening the
        // folder.
        const int row = rowOf(dirs, QString::fromUtf8("sub\xff"
                                                      "dir"));
        QVERIFY(row >= 0);
        dirs->setCurrentRow(row);
        QTest::keyClick(dirs, Qt::Key_Right);
        // The native path still has the stray byte, which proves that the list opened the folder
        // by the name it kept and not by the text it shows.
        QCOMPARE(dirs->nativePath(), folder);
        auto* files = f->find<FileList>("File1");
        QCOMPARE(files->count(), 1);
        files->setCurrentRow(0);
        f->find<QPushButton>("Command3")->click();
        QVERIFY(extracted());

        f->form->StartGlide(1, 0);
        f->finishGlides();
        QVERIFY(!dirs->showFolder(f->games.path()));
        QMimeData data;
        // Percent-encoding works on the file's bytes, so the byte E9 travels as %E9 whatever
        // encoding it came from. Slashes are left alone, as they separate the parts of the path.
        // Building the URL from text would already have lost the byte.
        data.setUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(file.native()).toPercentEncoding("/"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->form.get(), &drop);
        QCoreApplication::sendPostedEvents();
        // On failure this prints the value shown and the last message, if there is one, as the
        // condition alone would not say which half failed.
        QVERIFY2(extracted(),
                 qPrintable(f->valueText(1) +
                            (f->messages.messages.isEmpty() ? QString() : f->messages.messages.back().text)));
        QCOMPARE(dirs->nativePath(), folder);
    }
#endif

    // Nothing is kept between runs: a session of the window, its compare
    // window and its tables dialog leaves the player's home as it found it.
    void nothingIsKeptBetweenRuns()
    {
        const std::filesystem::path home = toFsPath(qEnvironmentVariable("HOME"));
        // Taken after the fixture was made, so that what it set up does not count as something the
        // session left behind.
        const auto before = zelvaro::testing::snapshot(home);
        f->select("Monza qualifying.rp3");
        f->find<QPushButton>("Command3")->click();
        f->finishGlides();
        f->form->compareFolder();
        // The compare window decodes in its own time. Waiting for it to finish puts the whole of
        // that work between the two snapshots.
        QVERIFY(QTest::qWaitFor([this] { return !f->form->compareWindow()->isDecoding(); }, kPatience));
        f->form->compareWindow()->close();
        f->form->makeTablesFromSaves();
        f->form->tablesFromSaves()->reject();
        // The window is destroyed before the second snapshot, so that anything written on closing
        // is caught too. The events after it let work still queued run first.
        f.reset();
        QCoreApplication::processEvents();
        QCOMPARE(zelvaro::testing::snapshot(home), before);
        // Nor did any window of the run before this one.
        QCOMPARE(zelvaro::testing::snapshot(configFolder()), configAtStart_);
    }

    void ctrlCCopiesTheSettings()
    {
        QApplication::clipboard()->clear();
        f->select("Damaged save.rp3");
        f->find<QPushButton>("Command3")->click();
        f->finishGlides();
        // Extracting this file reports the settings it could not decode. That message is cleared
        // away, as the copy is what is tested.
        f->messages.messages.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        // The file's name comes first, then a line for each row in the window's order. A setting
        // that was not decoded gives its reason instead of a number, so that the copy cannot be
        // read as a value of 0.
        QCOMPARE(QApplication::clipboard()->text(), QString("Damaged save.rp3\n"
                                                            "Engine tuning: 22 %\n"
                                                            "Brake balance: Not found in brakes.sig\n"
                                                            "Steering speed: -6 %\n"
                                                            "Gear ratios: Not found in gears.sig\n"
                                                            "Suspension: 14 %\n"
                                                            "Aerodynamics: 50 %\n"
                                                            "Tires: Not found in tires.sig\n"));
        // Said where the player looks, for a few seconds.
        QCOMPARE(f->find<QLabel>("Label17")->toolTip(), QString("Copied the settings of Damaged save.rp3"));
    }

    // Ctrl+C copies what the file holds, not what the sliders show on their
    // way there, nor where the player has moved one since.
    void ctrlCCopiesWhatTheFileHoldsNotWhatTheSlidersShow()
    {
        // All seven settings are at the end of the range, which gives the sliders a long way to go
        // and leaves time to copy while they are still moving.
        zelvaro::demo::writeFile(f->games / "All low.rp3",
                                 zelvaro::demo::makeGameFile(f->set, zelvaro::demo::sameSettings(-100), 7));
        QString expected = "All low.rp3\n";
        for (const char* caption :
             {"Engine tuning", "Brake balance", "Steering speed", "Gear ratios", "Suspension", "Aerodynamics", "Tires"})
            expected += QString(caption) + ": -100 %\n";
        QApplication::clipboard()->clear();
        f->form->openGameFile(f->games / "All low.rp3");
        // Makes sure the copy is taken in the middle of a glide. Had the slider already arrived,
        // the next check would prove nothing.
        QVERIFY(f->form->row(1).slider()->value() > -100);  // still gliding
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), expected);

        f->finishGlides();
        // End takes the slider to its maximum, as far as it can be from what the file holds. The
        // second copy must still say -100, so it comes from the extracted settings and not from
        // the rows.
        QTest::keyClick(f->form->row(1).slider(), Qt::Key_End);
        QCOMPARE(f->valueText(1), QString("100 %"));
        QApplication::clipboard()->clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), expected);
    }

    void ctrlCBeforeAnyExtractCopiesNothingAndSaysSo()
    {
        // The clipboard holds something of the user's, which a copy with nothing to give must
        // leave there and not replace with empty text.
        QApplication::clipboard()->setText("the player's own");
        auto* credits = f->find<QLabel>("Label17");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("the player's own"));
        QCOMPARE(credits->toolTip(), QString("Nothing to copy yet: extract a game file first"));
        endBriefNotice(credits);
        QCOMPARE(credits->text(), QString("Special thanx to: Morvik and Quellan"));
    }

private:
    // Read from the environment rather than from a window, so that it can be used before the first
    // window is made.
    static std::filesystem::path configFolder()
    {
        return toFsPath(qEnvironmentVariable("XDG_CONFIG_HOME"));
    }
    // Filled once by initTestCase() and compared in nothingIsKeptBetweenRuns(). Being taken before
    // any fixture, it covers the windows of all the tests that ran earlier, not just that test's
    // own.
    zelvaro::testing::Snapshot configAtStart_;
};

ZELVARO_TEST_MAIN(TestUse)
#include "tst_use.moc"
