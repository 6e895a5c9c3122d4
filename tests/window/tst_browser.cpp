// The file browser: volumes, folders, the game-file list and the chosen path.
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include "support/gate.h"
#include "window/browser/drive_list.h"
#include "window/browser/file_browser.h"
#include "window/browser/file_list.h"
#include "window/browser/folder_list.h"
#include "window/browser/wine_prefixes.h"
#include "window/common/paths.h"
#include "window/main/setting_row.h"
#include "window/work/off_thread.h"
#include "window_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// A path as the lists hold it: Qt's form, with "/" on every platform.
QString qpath(const std::filesystem::path& p)
{
    return QDir::fromNativeSeparators(fromFsPath(p));
}

// The root of the volume that holds the system's temporary folder and the
// tests' folders: "/" or "C:/".
QString root()
{
    return QDir::rootPath();
}

}  // namespace

class TestBrowser : public QObject {
    Q_OBJECT

private slots:
    void fileListShowsGameFilesByName()
    {
        zelvaro::testing::TempDir dir;
        // The command line's order too; by bytes "Basel.rp3" would come before "a2.rp3".
        for (const char* name :
             {"b.rp3", "A.RP3", "c.Rp3", "Basel.rp3", "a2.rp3", "notes.txt", "rp3", "a.rp3.bak", "Ölring Süd.rp3"})
            zelvaro::testing::writeText(dir / toFsPath(QString::fromUtf8(name)), "x");
        std::filesystem::create_directory(dir / "folder.rp3");
#ifndef _WIN32
        QCOMPARE(::mkfifo((dir / "fifo.rp3").c_str(), 0600), 0);  // never listed: opening it could block
#endif
        QStringList expected{"A.RP3", "a2.rp3", "b.rp3", "Basel.rp3", "c.Rp3", QString::fromUtf8("Ölring Süd.rp3")};
        if (zelvaro::testing::symlinksWork()) {
            std::filesystem::create_symlink(dir / "b.rp3", dir / "link.rp3");
            expected.insert(5, "link.rp3");
        }
        QCOMPARE(listGameFiles(qpath(dir.path())), expected);
        QCOMPARE(listGameFiles(qpath(dir / "missing")), QStringList{});
    }

    void windowOpensAtTheCurrentFolder()
    {
        WindowFixture f;
        QCOMPARE(f.find<FolderList>("Dir1")->path(), qpath(f.games.path()));
        QCOMPARE(rowTexts(f.find<FileList>("File1")),
                 (QStringList{"Baseline.rp3", "Damaged save.rp3", "Monza qualifying.rp3", "Rally stage 3.rp3",
                              "Soft setup.rp3", "Street race.rp3", "WET RACE.RP3"}));
        QCOMPARE(f.find<FileList>("File1")->selectedRow(), -1);
        QCOMPARE(f.form->ChosenFilePath(), std::nullopt);
    }

    void folderListShowsAncestorsThenSubfolders()
    {
        WindowFixture f;
        std::filesystem::create_directories(f.games / "zeta");
        std::filesystem::create_directories(f.games / "Alpha");
        auto* dirs = f.find<FolderList>("Dir1");
        QVERIFY(!dirs->showFolder(qpath(f.games.path())));
        const QStringList shown = rowTexts(dirs);
        const QStringList parts = qpath(f.games.path()).mid(root().size()).split('/', Qt::SkipEmptyParts);
        QCOMPARE(shown.first(), QDir::toNativeSeparators(root()));
        QCOMPARE(shown.mid(1, parts.size()), parts);
        QCOMPARE(shown.mid(1 + parts.size()), (QStringList{"Alpha", "zeta"}));
        QCOMPARE(dirs->text(dirs->currentRow()), parts.last());
        // Each ancestor a step further in; the subfolders all one step beyond the folder.
        const int chain = 1 + static_cast<int>(parts.size());
        for (int r = 0; r < dirs->count(); ++r)
            QCOMPARE(dirs->model()->index(r, 0).data(FolderList::kDepthRole).toInt(), std::min(r, chain));
    }

    void openingAFolderMovesTheFileList()
    {
        WindowFixture f;
        const auto sub = f.games / "season two";
        std::filesystem::create_directories(sub);
        zelvaro::demo::writeFile(sub / "Final.rp3",
                                 zelvaro::demo::makeGameFile(f.set, zelvaro::demo::sameSettings(0), 1));
        auto* dirs = f.find<FolderList>("Dir1");
        QVERIFY(!dirs->showFolder(qpath(f.games.path())));  // lists the new folder
        const int row = rowOf(dirs, "season two");
        QVERIFY(row >= 0);
        dirs->openRow(row);
        QCOMPARE(dirs->path(), qpath(sub));
        QCOMPARE(rowTexts(f.find<FileList>("File1")), QStringList{"Final.rp3"});
        f.select("Final.rp3");
        QCOMPARE(f.form->ChosenFilePath(), std::optional(sub / "Final.rp3"));

        // And up again through an ancestor.
        emit dirs->doubleClicked(dirs->model()->index(0, 0));
        QCOMPARE(dirs->path(), root());
        QCOMPARE(f.form->ChosenFilePath(), std::nullopt);
    }

    void aFolderThatCannotBeOpenedIsReported()
    {
        WindowFixture f;
        auto* dirs = f.find<FolderList>("Dir1");
        const auto why = dirs->showFolder(f.games / "missing");
        QVERIFY(why);
        QCOMPARE(why->code, std::errc::no_such_file_or_directory);
        QCOMPARE(why->path, f.games / "missing");
        QCOMPARE(dirs->path(), qpath(f.games.path()));

        std::filesystem::create_directory(f.games / "gone");
        QVERIFY(!dirs->showFolder(qpath(f.games.path())));
        std::filesystem::remove(f.games / "gone");
        dirs->openRow(rowOf(dirs, "gone"));
        QCOMPARE(dirs->path(), qpath(f.games.path()));
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY(f.messages.messages.front().text.contains(fromFsPath(f.games / "gone")));
        QVERIFY(f.messages.messages.front().text.contains("No such file or directory"));
    }

    void unreadableFolderPermission()
    {
        if (!zelvaro::testing::permissionsApply())
            QSKIP("running as root: permission bits do not stop reads");
        WindowFixture f;
        std::filesystem::create_directory(f.games / "locked");
        std::filesystem::permissions(f.games / "locked", std::filesystem::perms::none);
        const auto why = f.find<FolderList>("Dir1")->showFolder(f.games / "locked");
        QVERIFY(why);
        QCOMPARE(why->code, std::errc::permission_denied);
    }

    void aVanishedRememberedFolderGivesWayToTheRoot()
    {
        WindowFixture f;
        auto* drives = f.find<QComboBox>("Drive1");
        auto* dirs = f.find<FolderList>("Dir1");
        const auto sub = f.games / "sub";
        std::filesystem::create_directory(sub);
        QVERIFY(!dirs->showFolder(qpath(sub)));
        std::filesystem::remove(sub);
        const int volume = drives->currentIndex();
        emit drives->activated(volume);
        QCOMPARE(dirs->path(), drives->currentData().toString());
        QVERIFY(f.messages.messages.isEmpty());
    }

    void volumesAreRealFileSystemsRootFirst()
    {
        const auto volumes = listVolumes();
        QVERIFY(!volumes.empty());
        QCOMPARE(volumes.front().root, root());
        for (const auto& v : volumes) {
            if (!v.label.isEmpty())
                continue;  // the home folder and wine prefixes, which are folders, not volumes
            const QStorageInfo info(v.root);
            for (const char* pseudo : {"proc", "sysfs", "tmpfs", "devtmpfs", "devpts", "cgroup2"})
                QVERIFY2(info.fileSystemType() != pseudo, qPrintable(v.root));
        }
    }

    // Saves of a game run under wine or Proton lie in a prefix's C: drive: each
    // prefix that exists is offered once, named as a player knows it.
    void winePrefixesAreOfferedAsDrives()
    {
        zelvaro::testing::TempDir home, elsewhere;
        const auto compat = home / ".local/share/Steam/steamapps/compatdata";
        for (const auto& driveC : {home / ".wine/drive_c", compat / "12345/pfx/drive_c", compat / "220/pfx/drive_c",
                                   elsewhere / "games/drive_c"})
            std::filesystem::create_directories(driveC);
        std::filesystem::create_directories(compat / "999");  // a game that never started: no prefix yet
        // Prefixes of the game managers, each named by its folder.
        for (const auto& driveC : {home / ".var/app/com.usebottles.bottles/data/bottles/bottles/Racing/drive_c",
                                   home / "Games/Heroic/Prefixes/Rally Pack/drive_c", home / "Games/racer/drive_c"})
            std::filesystem::create_directories(driveC);
        if (zelvaro::testing::symlinksWork()) {
            // What Steam makes: a second root linking to the first, which must not list its prefixes twice.
            std::filesystem::create_directories(home / ".steam");
            std::filesystem::create_directory_symlink(home / ".local/share/Steam", home / ".steam/steam");
        }
        const auto drives = winePrefixDrives(home.path(), elsewhere / "games");
        std::vector<std::pair<std::string, std::filesystem::path>> got;
        for (const auto& d : drives)
            got.emplace_back(d.label, d.driveC);
        const std::vector<std::pair<std::string, std::filesystem::path>> expected{
            {"C: (wine: games)", elsewhere / "games/drive_c"},
            {"C: (wine)", home / ".wine/drive_c"},
            {"C: (Proton 220)", compat / "220/pfx/drive_c"},
            {"C: (Proton 12345)", compat / "12345/pfx/drive_c"},
            {"C: (Bottles: Racing)", home / ".var/app/com.usebottles.bottles/data/bottles/bottles/Racing/drive_c"},
            {"C: (Heroic: Rally Pack)", home / "Games/Heroic/Prefixes/Rally Pack/drive_c"},
            {"C: (Lutris: racer)", home / "Games/racer/drive_c"},
        };
        QCOMPARE(got, expected);
        QCOMPARE(winePrefixDrives(home.path(), home / ".wine").size(), std::size_t{6});  // $WINEPREFIX is ~/.wine

        // In the drive list: shown by name, chosen for any folder inside it.
        const QString driveC = qpath(home / ".wine/drive_c");
        DriveList list(nullptr, {{root()}, {driveC, "C: (wine)"}});
        QCOMPARE(list.itemText(1), QString("C: (wine)"));
        QCOMPARE(list.volumeIndexOf(driveC + "/users/player"), 1);
        // Chosen, it stays chosen when the list is made afresh (found by its root, not its label).
        list.setCurrentIndex(1);
        list.refresh();
        QCOMPARE(list.currentIndex(), 1);

        // In Dir1 the prefix's drive_c is the root of the chain, shown as the drive, not the path from "/".
        std::filesystem::create_directories(home / ".wine/drive_c/users/player");
        QWidget window;
        RecordingSink messages;
        FileBrowser browser(&window, messages, "Test", [&] {
            return std::vector<Volume>{{root()}, {driveC, "C: (wine)"}};
        });
        QVERIFY(browser.open(home / ".wine/drive_c/users/player"));
        QCOMPARE(rowTexts(browser.folders()).mid(0, 3), (QStringList{"C:", "users", "player"}));
        QCOMPARE(browser.folders()->currentRow(), 2);
    }

    // Inside a hidden folder (a prefix under ~/.wine) hidden folders are
    // listed, so the way to the saves can be walked; elsewhere they are not.
    void hiddenFoldersShowOnlyInsideHiddenOnes()
    {
        zelvaro::testing::TempDir t;
        for (const char* dir : {"plain/.config", "plain/saves", ".wine/drive_c/users/.cache", ".wine/drive_c/users/p"})
            std::filesystem::create_directories(t / dir);
        FolderList dirs;
        const auto subfolders = [&dirs](const std::filesystem::path& p) {
            if (dirs.showFolder(qpath(p)))
                return QStringList{"cannot open"};
            QStringList names = rowTexts(&dirs);
            return names.mid(names.size() - (dirs.count() - dirs.currentRow() - 1));
        };
        QCOMPARE(subfolders(t / "plain"), QStringList{"saves"});
        QCOMPARE(subfolders(t / ".wine/drive_c/users"), (QStringList{".cache", "p"}));
    }

    // A folder shown that goes is left for the nearest one still there; a
    // subfolder gone from under the current row leaves the folder itself current.
    void aFolderThatGoesIsLeftForItsNearestParent()
    {
        zelvaro::testing::TempDir d;
        std::filesystem::create_directories(d / "a" / "b" / "c");
        std::filesystem::create_directories(d / "x");
        QWidget window;
        RecordingSink messages;
        FileBrowser browser(&window, messages, "Test", [] { return std::vector<Volume>{{root()}}; });
        window.show();
        auto* folders = browser.folders();
        QVERIFY(browser.open(d.path()));
        // F5 keeps the subfolder selected, or, gone, falls back to the folder itself.
        folders->setCurrentRow(rowOf(folders, "x"));
        browser.refresh();  // F5
        QCOMPARE(selectedText(folders), QString("x"));
        std::filesystem::remove(d / "x");
        browser.refresh();
        QCOMPARE(selectedText(folders), qpath(d.path().filename()));

        // A folder gone is left for its parent when its listing answers late
        // too (the list alone: no watch hears it go).
        {
            std::filesystem::create_directories(d / "y" / "z");
            FolderList alone;
            QVERIFY(!alone.showFolder(d / "y" / "z"));
            ListingsHeld held;
            std::filesystem::remove(d / "y" / "z");
            QVERIFY(!alone.showFolder(d / "y" / "z"));  // F5
            QVERIFY(alone.isListing());
            held.gate.open();
            QTRY_COMPARE_WITH_TIMEOUT(alone.nativePath(), d / "y", kPatience);
        }

#ifndef _WIN32  // Windows keeps a watched folder (a delete pending) until the watch lets it go
        QVERIFY(browser.open(d / "a" / "b" / "c"));
        std::filesystem::remove(d / "a" / "b" / "c");
        browser.refresh();
        QCOMPARE(folders->nativePath(), d / "a" / "b");
        std::filesystem::remove_all(d / "a");  // heard by the watch
        QTRY_COMPARE_WITH_TIMEOUT(folders->nativePath(), d.path(), kPatience);
        QCOMPARE(selectedText(folders), qpath(d.path().filename()));
#endif
        QVERIFY(messages.messages.isEmpty());
    }

    // Rows are tall enough for the whole ink of their names, marks on capitals included.
    void rowsHoldTheMarksOnCapitals()
    {
        zelvaro::testing::TempDir d;
        const auto game = zelvaro::demo::makeGameFile(zelvaro::demo::makeTables(1), zelvaro::demo::sameSettings(0), 1);
        for (const char* name : {"\xc5\xa0KODA.rp3", "\xc5\xbb\xc3\xb3\xc5\x82w.rp3", "\xc3\x85lring.rp3"}) {
            zelvaro::demo::writeFile(d / std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name))),
                                     game);
            std::filesystem::create_directory(
                d / std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name))).stem());
        }
        QWidget window;
        RecordingSink messages;
        FileBrowser browser(&window, messages, "Test", [] { return std::vector<Volume>{{root()}}; });
        window.resize(400, 400);
        browser.files()->setGeometry(0, 0, 200, 300);
        browser.folders()->setGeometry(200, 0, 200, 300);
        window.show();
        QVERIFY(browser.openFirstOf({qpath(d.path())}));
        for (BrowserList* list :
             {static_cast<BrowserList*>(browser.files()), static_cast<BrowserList*>(browser.folders())}) {
            QVERIFY(list->count() >= 3);
            for (int i = 0; i < list->count(); ++i) {
                const QRect ink = list->fontMetrics().boundingRect(list->text(i));
                const QRect row = list->visualRect(list->model()->index(i, 0));
                QVERIFY2(
                    row.height() >= ink.height(),
                    qPrintable(
                        QString("%1: row %2 px, ink %3 px").arg(list->text(i)).arg(row.height()).arg(ink.height())));
            }
        }
    }

    // A folder of 20,000 saves lists whole; type-ahead, selection by name and
    // Extract act on the right file among them.
    void aBigFolderIsListedWhole()
    {
        WindowFixture f;
        const auto big = f.games / "archive";
        std::filesystem::create_directory(big);
#ifdef _WIN32
        constexpr int kFiles = 5000;  // under wine each file made is a round trip to its server: 20,000 take a minute
#else
        constexpr int kFiles = 20000;
#endif
        for (int i = 0; i < kFiles; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "Monza qualifying lap %05d.rp3", i);
            std::ofstream(big / name).flush();  // empty: only the two read below hold a game
        }
        std::filesystem::remove(big / "Monza qualifying lap 01234.rp3");
        std::filesystem::copy_file(f.games / "Monza qualifying.rp3", big / "Monza qualifying lap 01234.rp3");
        std::filesystem::copy_file(f.games / "Street race.rp3", big / "Zandvoort.rp3");
        QVERIFY(f.form->openFolder(big));
        auto* files = f.find<FileList>("File1");
        QVERIFY(untilListed(files));
        QCOMPARE(files->count(), kFiles + 1);
        QCOMPARE(files->text(kFiles), QString("Zandvoort.rp3"));

        files->setFocus();
        QTest::keyClicks(files, "Zan");
        QCOMPARE(f.form->ChosenFilePath(), std::optional(big / "Zandvoort.rp3"));
        f.find<QPushButton>("Command3")->click();
        QVERIFY(f.form->settingsText().startsWith("Zandvoort.rp3\n"));

        f.form->openGameFile(big / "Monza qualifying lap 01234.rp3");
        QCOMPARE(files->selectedRow(), 1234);
        QCOMPARE(f.form->row(1).target(), zelvaro::SettingValue{-38});
        QVERIFY(f.messages.messages.isEmpty());
    }

    // A listing that answers within the program's short wait is shown at
    // once, not a pass of the event loop later (the list would blink empty).
    void aQuickListingIsShownAtOnce()
    {
        QVERIFY2(programListingWait >= std::chrono::milliseconds(10) &&
                     programListingWait <= std::chrono::milliseconds(100),
                 qPrintable(QString::number(programListingWait.count())));
        zelvaro::testing::TempDir d;
        for (const char* name : {"a.rp3", "b.rp3", "c.rp3"})
            zelvaro::testing::writeText(d / name, "x");
        const auto wait = off_thread::wait();
        off_thread::setWait(programListingWait);
        // A listing that takes a few milliseconds, well inside the wait.
        off_thread::setBeforeWork([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
        const auto restore = qScopeGuard([wait] {
            off_thread::setWait(wait);
            off_thread::setBeforeWork({});
        });
        FileList list;
        list.setPath(d / "none");  // the first pass's wait spent
        QTRY_VERIFY_WITH_TIMEOUT(!list.isListing(), kPatience);
        // Each pass of the event loop has a wait of its own, not only the first.
        int atOnce = 0;  // of a few tries: a loaded machine may miss the wait once
        for (int i = 0; i < 5 && atOnce == 0; ++i) {
            QTest::qWait(static_cast<int>(programListingWait.count()) + 1);  // the last pass's wait over
            list.setPath(d.path());
            atOnce += list.count() == 3 && !list.isListing();
            QTRY_VERIFY_WITH_TIMEOUT(!list.isListing(), kPatience);
            list.setPath(d / "none");
            QTRY_VERIFY_WITH_TIMEOUT(!list.isListing(), kPatience);
        }
        QVERIFY(atOnce > 0);
    }

    // A listing that takes long goes on off the window's thread: the list says
    // so and acts on what it shows meanwhile, the names arrive in one step,
    // and a folder left before its names came is never shown.
    void aSlowListingLeavesTheWindowFree()
    {
        zelvaro::testing::TempDir d;
        for (const char* name : {"a.rp3", "b.rp3", "c.rp3"})
            zelvaro::testing::writeText(d / name, "x");
        std::filesystem::create_directory(d / "left");
        zelvaro::testing::writeText(d / "left" / "never shown.rp3", "x");
        ListingsHeld held;
        auto& gate = held.gate;

        FileList list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy listed(&list, &FileList::listed);
        list.setPath(d / "left");
        list.setPath(d.path());
        QVERIFY(list.isListing());
        QCOMPARE(list.count(), 0);
        QVERIFY(!list.select("b.rp3"));  // chosen now, selected once listed
        gate.release(2);
        QTRY_VERIFY_WITH_TIMEOUT(!list.isListing(), kPatience);
        QCOMPARE(listed.count(), 1);
        QCOMPARE(rowTexts(&list), (QStringList{"a.rp3", "b.rp3", "c.rp3"}));
        QCOMPARE(selectedText(&list), QString("b.rp3"));

        // Listed again, the folder shown stays in use until the new names come.
        zelvaro::testing::writeText(d / "a0.rp3", "x");
        list.setPath(d.path());
        QVERIFY(list.isListing());
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(selectedText(&list), QString("c.rp3"));
        gate.release();
        QTRY_VERIFY_WITH_TIMEOUT(!list.isListing(), kPatience);
        QCOMPARE(rowTexts(&list), (QStringList{"a.rp3", "a0.rp3", "b.rp3", "c.rp3"}));
        QCOMPARE(selectedText(&list), QString("c.rp3"));

        // The folder list: the way up at once, the subfolders when they come.
        FolderList dirs;
        QVERIFY(!dirs.showFolder(d.path()));
        QVERIFY(dirs.count() > 0);
        QCOMPARE(dirs.text(dirs.currentRow()), fromFsPath(d.path().filename()));
        QCOMPARE(rowOf(&dirs, "left"), -1);
        gate.release();
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(&dirs, "left") >= 0, kPatience);
        QCOMPARE(dirs.text(dirs.currentRow()), fromFsPath(d.path().filename()));

        // An empty folder says it is being listed only until it is.
        std::filesystem::create_directory(d / "empty");
        list.setPath(d / "empty");
        QVERIFY(list.isListing());
        const auto inked = [&list] {  // inside the focus frame
            const QImage shot = list.viewport()->grab().toImage();
            const QRgb base = shot.pixel(shot.width() / 2, shot.height() - 8);
            for (int y = 4; y < shot.height() - 4; ++y)
                for (int x = 4; x < shot.width() - 4; ++x)
                    if (shot.pixel(x, y) != base)
                        return true;
            return false;
        };
        QVERIFY(inked());
        gate.release();
        QTRY_VERIFY_WITH_TIMEOUT(!list.isListing(), kPatience);
        QVERIFY(!inked());
    }

    // settle() returns once every worker has ended; a list that goes while
    // its listing runs is never called back (run under the sanitizers).
    void workersAreWaitedForAndOutliveTheirLists()
    {
        zelvaro::testing::Gate never;
        std::atomic<bool> ended = false;
        off_thread::start([&] {
            never.pass(std::chrono::milliseconds(100));
            ended = true;
        });
        off_thread::settle();
        QVERIFY(ended);

        zelvaro::testing::TempDir d;
        zelvaro::testing::writeText(d / "a.rp3", "x");
        ListingsHeld held;
        auto list = std::make_unique<FileList>();
        list->setPath(d.path());
        QVERIFY(list->isListing());
        auto dirs = std::make_unique<FolderList>();
        QVERIFY(!dirs->showFolder(d.path()));
        QVERIFY(dirs->isListing());
        list.reset();
        dirs.reset();
        held.gate.open();
        off_thread::settle();
        QCoreApplication::processEvents();
    }

    // Work after work runs on a thread kept from before (under wine a new
    // thread has taken more than 30 s to begin), yet work that hangs holds
    // only its own: the next runs beside it, and Work waits for its end.
    void workersAreKeptYetOneThatHangsHoldsOnlyItself()
    {
        const int before = off_thread::threadsBegun();
        for (int i = 0; i < 3; ++i) {
            off_thread::start([] {});
            off_thread::settle();
        }
        QVERIFY(off_thread::threadsBegun() - before <= 1);  // one, where none was idle

        zelvaro::testing::Gate hung;
        std::atomic<bool> let = false;
        off_thread::start([&] { let = hung.pass(std::chrono::milliseconds(kPatience)); });
        const auto opened = qScopeGuard([&] {
            hung.open();
            off_thread::settle();
        });
        std::atomic<bool> ran = false;
        {
            const off_thread::Work beside([&] { ran = true; });
        }  // waited for here, the hung one still waiting
        QVERIFY(ran);
        hung.open();
        off_thread::settle();
        QVERIFY(let);  // let through, not run out
    }

    // Work dropped while its worker hands the result on: the two meet under
    // the work's lock (ThreadSanitizer, scripts/own-races, sees them otherwise).
    void workDroppedAsItEndsMeetsItsWorkerUnderTheLock()
    {
        const auto wait = off_thread::wait();
        off_thread::setWait(std::chrono::milliseconds(0));
        for (int i = 0; i < 20; ++i) {
            QObject owner;
            OffThread<int> job(&owner);
            std::atomic<bool> begun = false;  // relaxed: no order of its own between the two
            job.start(
                [&] {
                    begun.store(true, std::memory_order_relaxed);
                    return i;
                },
                [](int) {});
            while (!begun.load(std::memory_order_relaxed))
                std::this_thread::yield();
            job.cancel();
            off_thread::settle();
        }
        off_thread::setWait(wait);
        QCoreApplication::processEvents();
    }

    // A folder that is slow to answer (a sleeping network share) is never
    // opened on the window's thread: it shows as being listed, a folder left
    // before it answers is never shown, and one that then cannot be opened is
    // reported and the folder shown before comes back.
    void aSlowFolderIsNeverOpenedOnTheWindowsThread()
    {
        zelvaro::testing::TempDir d;
        for (const char* name : {"here", "slow", "doomed"})
            std::filesystem::create_directory(d / name);
        zelvaro::testing::writeText(d / "here" / "Here.rp3", "x");
        zelvaro::testing::writeText(d / "slow" / "Slow.rp3", "x");
        zelvaro::testing::Gate gate;
        std::atomic<int> onWindowThread = 0;
        zelvaro::beforeFolderOpen() = [&](const std::filesystem::path& folder) {
            if (QThread::currentThread() == qApp->thread()) {
                ++onWindowThread;  // a slow folder would stall the window here
                return;
            }
            if (folder.filename() == "slow" || folder.filename() == "doomed")
                gate.pass();
            if (folder.filename() == "doomed") {
                // It answers, and is gone. Windows refuses to remove a folder
                // that the other listing of it holds open for a moment: again.
                std::error_code error;
                for (int tries = 0; tries < 200 && (std::filesystem::remove_all(folder, error), error); ++tries)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        const auto wait = off_thread::wait();
        off_thread::setWait(std::chrono::milliseconds(0));
        const auto restore = qScopeGuard([wait, &gate] {
            gate.open();
            off_thread::settle();
            zelvaro::beforeFolderOpen() = {};
            off_thread::setWait(wait);
        });

        QWidget window;
        RecordingSink messages;
        FileBrowser browser(&window, messages, "Test", [] { return std::vector<Volume>{{root()}}; });
        window.show();
        QVERIFY(browser.open(d / "here"));
        QTRY_COMPARE_WITH_TIMEOUT(rowTexts(browser.files()), QStringList{"Here.rp3"}, kPatience);

        QVERIFY(browser.open(d / "slow"));
        QCOMPARE(browser.folders()->path(), qpath(d / "slow"));
        QVERIFY(browser.files()->isListing());
        QVERIFY(browser.open(d / "here"));  // left before it answered
        gate.release(2);                    // its subfolders and its files
        off_thread::settle();               // their answers come, for a folder left
        QCoreApplication::processEvents();
        QCOMPARE(browser.folders()->path(), qpath(d / "here"));
        QTRY_COMPARE_WITH_TIMEOUT(rowTexts(browser.files()), QStringList{"Here.rp3"}, kPatience);

        QVERIFY(browser.open(d / "doomed"));
        QCOMPARE(browser.folders()->path(), qpath(d / "doomed"));
        gate.release(2);
        QTRY_COMPARE_WITH_TIMEOUT(browser.folders()->path(), qpath(d / "here"), kPatience);
        QTRY_COMPARE_WITH_TIMEOUT(rowTexts(browser.files()), QStringList{"Here.rp3"}, kPatience);
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages[0].text.contains("Cannot open the folder"), qPrintable(messages.messages[0].text));
        QCOMPARE(onWindowThread.load(), 0);
    }

#ifndef _WIN32
    // Saves made, removed and renamed change the file list by their names:
    // no listing of the folder runs (a folder of 200,000 files would take a
    // second each time), and what is shown is what a listing would show,
    // the selection on the same file. A new subfolder lists the folder again.
    void savesChangeTheListByTheirNames()
    {
        zelvaro::testing::TempDir d;
        const auto game = zelvaro::demo::makeGameFile(zelvaro::demo::makeTables(1), zelvaro::demo::sameSettings(0), 1);
        for (const char* name : {"b.rp3", "d.rp3", "f.rp3"})
            zelvaro::demo::writeFile(d / name, game);
        QWidget window;
        RecordingSink messages;
        FileBrowser browser(&window, messages, "Test", [] { return std::vector<Volume>{{ root() }}; });
        window.show();
        QVERIFY(browser.openFirstOf({qpath(d.path())}));
        auto* files = browser.files();
        QTRY_COMPARE_WITH_TIMEOUT(files->count(), 3, kPatience);
        files->setCurrentRow(rowOf(files, "d.rp3"));
        std::atomic<int> listings = 0;
        off_thread::setBeforeWork([&listings] { ++listings; });
        const auto restore = qScopeGuard([] { off_thread::setBeforeWork({}); });

        zelvaro::demo::writeFile(d / "a.rp3", game);
        zelvaro::demo::writeFile(d / "notes.txt", game);  // not a game file: no row
        std::filesystem::remove(d / "f.rp3");
        std::filesystem::rename(d / "b.rp3", d / "E.RP3");
        std::filesystem::create_directory(d / "x.rp3");  // a folder, not a file... listed again
        std::filesystem::remove(d / "x.rp3");
        const QStringList expected{"a.rp3", "d.rp3", "E.RP3"};
        QTRY_COMPARE_WITH_TIMEOUT(rowTexts(files), expected, kPatience);
        QCOMPARE(selectedText(files), QString("d.rp3"));
        QCOMPARE(rowTexts(files), listGameFiles(qpath(d.path())));
        const int afterFolder = listings;  // the folder made and removed lists it again

        // Past the settle of the changes above.
        QTRY_VERIFY_WITH_TIMEOUT(!browser.findChild<QTimer*>("watchSettle")->isActive() && !files->isListing(),
                                 kPatience);
        listings = 0;
        zelvaro::demo::writeFile(d / "c.rp3", game);
        std::filesystem::remove(d / "a.rp3");
        // Moved out of the folder (IN_MOVED_FROM alone): gone, as removed.
        zelvaro::demo::writeFile(d / "q.rp3", game);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(files, "q.rp3") >= 0, kPatience);
        zelvaro::testing::TempDir elsewhere;
        std::filesystem::rename(d / "q.rp3", elsewhere / "q.rp3");
        // As a listing takes them: a dangling link is listed; a link to a folder and a FIFO are not.
        std::filesystem::create_symlink(d / "gone", d / "g.rp3");
        std::filesystem::create_directory_symlink("/", d / "h.rp3");
        QVERIFY(::mkfifo((d / "p.rp3").c_str(), 0600) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(rowTexts(files), (QStringList{"c.rp3", "d.rp3", "E.RP3", "g.rp3"}), kPatience);
        QCOMPARE(rowTexts(files), listGameFiles(qpath(d.path())));
        QCOMPARE(selectedText(files), QString("d.rp3"));
        QCOMPARE(listings.load(), 0);
        QVERIFY(afterFolder > 0);
        QVERIFY(messages.messages.isEmpty());
    }
#endif

    // A save the game writes while the folder is shown appears, a deleted one
    // goes, within about a second; the selection and the scroll stay.
    void theListsFollowTheDisk()
    {
        zelvaro::testing::TempDir d;
        const auto game = zelvaro::demo::makeGameFile(zelvaro::demo::makeTables(1), zelvaro::demo::sameSettings(0), 1);
        for (int i = 0; i < 40; ++i)
            zelvaro::demo::writeFile(d / ("lap " + std::to_string(100 + i) + ".rp3"), game);
        QWidget window;
        RecordingSink messages;
        FileBrowser browser(&window, messages, "Test", [] { return std::vector<Volume>{{root()}}; });
        browser.files()->setGeometry(0, 0, 200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));  // laid out, so that a row can be scrolled to
        QVERIFY(browser.openFirstOf({qpath(d.path())}));
        auto* files = browser.files();
        files->setCurrentRow(30);
        const int scroll = files->verticalScrollBar()->value();
        QVERIFY(scroll > 0);

        zelvaro::demo::writeFile(d / "lap 199.rp3", game);
        std::filesystem::remove(d / "lap 100.rp3");
        std::filesystem::create_directory(d / "Season 2027");
        // "Within about a second", as the README says: the watch settles for
        // 0.3 s, then lists (the wait itself only bounds a hang).
        QCOMPARE(browser.findChild<QTimer*>("watchSettle")->interval(), 300);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(files, "lap 199.rp3") >= 0, kPatience);
        QCOMPARE(files->count(), 40);
        QCOMPARE(rowOf(files, "lap 100.rp3"), -1);
        QCOMPARE(selectedText(files), QString("lap 130.rp3"));
        QVERIFY(std::abs(files->verticalScrollBar()->value() - scroll) <= 1);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(browser.folders(), "Season 2027") >= 0, kPatience);

        // Listed again at once on request, without waiting for the watcher.
        zelvaro::demo::writeFile(d / "lap 200.rp3", game);
        browser.refresh();
        QVERIFY(untilListed(files));
        QVERIFY(rowOf(files, "lap 200.rp3") >= 0);
        QCOMPARE(selectedText(files), QString("lap 130.rp3"));
        QVERIFY(messages.messages.isEmpty());

#ifndef _WIN32
        // A folder whose name is not UTF-8 is watched too.
        const auto odd = d / "sub\xff"
                             "dir";
        std::filesystem::create_directory(odd);
        QVERIFY(browser.open(odd));
        QCOMPARE(files->count(), 0);
        zelvaro::demo::writeFile(odd / "new.rp3", game);
        QTRY_COMPARE_WITH_TIMEOUT(files->count(), 1, kPatience);
#endif
    }

    // Only a change of the listing lists the folder again: a window at rest
    // after moving between folders, or beside a file written all the time,
    // lists nothing; a new save in a folder busy with other names still
    // shows within about a second.
    void theWatchListsOnlyChangesOfTheListing()
    {
        zelvaro::testing::TempDir d;
        std::filesystem::create_directory(d / "other");
        zelvaro::testing::writeText(d / "log.txt", "");
        QWidget window;
        RecordingSink messages;
        FileBrowser browser(&window, messages, "Test", [] { return std::vector<Volume>{{root()}}; });
        QVERIFY(browser.open(d / "other"));
        QVERIFY(browser.open(d.path()));
        QVERIFY(browser.open(d / "other"));
        QVERIFY(browser.open(d.path()));
        // What the moves set off settles first (a watch added late says once that the folder changed).
        QTRY_VERIFY_WITH_TIMEOUT(
            !browser.findChild<QTimer*>("watchSettle")->isActive() && !browser.files()->isListing(), kPatience);
        // At rest, beside a file written every 50 ms: more than twice the watch's settle of 0.3 s.
        QSignalSpy listed(browser.files(), &FileList::listed);
        QTimer writer;
        int ticks = 0;
        connect(&writer, &QTimer::timeout,
                [&] { std::ofstream(d / "log.txt", std::ios::app) << "lap " << ++ticks << '\n'; });
        writer.start(50);
        QTest::qWait(800);
        QCOMPARE(listed.count(), 0);

        // Names that come and go all the time, and a save among them.
        writer.disconnect();
        connect(&writer, &QTimer::timeout, [&] {
            const auto scratch = d / ("scratch " + std::to_string(++ticks % 2));
            if (std::filesystem::exists(scratch))
                std::filesystem::remove(scratch);
            else
                zelvaro::testing::writeText(scratch, "");
        });
        QTest::qWait(300);
        zelvaro::testing::writeText(d / "New save.rp3", "x");
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(browser.files(), "New save.rp3") >= 0, kPatience);
        QVERIFY(messages.messages.isEmpty());
    }

    void eachVolumeRemembersItsCurrentFolder()
    {
        zelvaro::testing::TempDir other;
        std::filesystem::create_directories(other / "deep" / "er");
        const QString otherRoot = qpath(other.path());
        DriveList drives(nullptr, {{root()}, {otherRoot}});
        QCOMPARE(drives.currentFolder(), root());
        drives.followFolder(root() + "usr");
        QCOMPARE(drives.drive(), root());
        drives.followFolder(otherRoot + "/deep/er");
        QCOMPARE(drives.drive(), otherRoot);
        QCOMPARE(drives.currentFolder(), otherRoot + "/deep/er");
        drives.setCurrentIndex(0);
        QCOMPARE(drives.currentFolder(), root() + "usr");
        QCOMPARE(drives.volumeIndexOf(otherRoot + "x"), 0);  // a sibling with a longer name is not inside
    }

    // A browser of its own, on two made-up volumes: choosing one opens the
    // folder last visited there, not its root, and the file list follows.
    void choosingADriveOpensItsCurrentFolder()
    {
        zelvaro::testing::TempDir a, b;
        const auto game = zelvaro::demo::makeGameFile(zelvaro::demo::makeTables(1), zelvaro::demo::sameSettings(0), 1);
        std::filesystem::create_directories(a / "races" / "2026");
        std::filesystem::create_directories(b / "other");
        zelvaro::demo::writeFile(a / "at the root.rp3", game);
        zelvaro::demo::writeFile(a / "races" / "2026" / "Final.rp3", game);
        zelvaro::demo::writeFile(b / "other" / "Elsewhere.rp3", game);
        const QString rootA = qpath(a.path()), rootB = qpath(b.path());

        QWidget window;
        RecordingSink messages;
        FileBrowser browser(&window, messages, "Test", [=] { return std::vector<Volume>{{rootA}, {rootB}}; });
        browser.openFirstOf({rootA + "/races/2026"});
        browser.openFirstOf({rootB + "/other"});
        QCOMPARE(browser.drives()->drive(), rootB);
        QCOMPARE(rowTexts(browser.files()), QStringList{"Elsewhere.rp3"});

        const int index = browser.drives()->findData(rootA);
        QVERIFY(index >= 0);
        browser.drives()->setCurrentIndex(index);
        emit browser.drives()->activated(index);
        QCOMPARE(browser.folders()->path(), rootA + "/races/2026");
        QCOMPARE(browser.files()->path(), rootA + "/races/2026");
        QCOMPARE(rowTexts(browser.files()), QStringList{"Final.rp3"});
        QVERIFY(messages.messages.isEmpty());
    }
};

ZELVARO_TEST_MAIN(TestBrowser)
#include "tst_browser.moc"
