// The built zelvaro as a process: what its command line does before any window.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "program/program.h"
#include "support/environment.h"
#include "support/own_home.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "zelvaro/about.h"

#ifndef _WIN32
namespace {

// The inodes that process `pid` watches through inotify, as /proc tells them.
QList<ino_t> watchedInodes(qint64 pid)
{
    QList<ino_t> inodes;
    const QString fds = QString("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        char target[64] = {};
        const ssize_t n = ::readlink(qPrintable(fds + '/' + fd), target, sizeof target - 1);
        if (n <= 0 || std::string_view(target, static_cast<std::size_t>(n)) != "anon_inode:inotify")
            continue;
        QFile info(QString("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        // "inotify wd:1 ino:1a2b sdev:800001 mask:..." (the inode in hexadecimal)
        for (const QByteArray& line : info.readAll().split('\n'))
            if (const qsizetype at = line.indexOf(" ino:"); line.startsWith("inotify") && at >= 0)
                inodes << static_cast<ino_t>(line.mid(at + 5).split(' ').front().toULongLong(nullptr, 16));
    }
    return inodes;
}

}  // namespace
#endif

class TestProgram : public QObject {
    Q_OBJECT

private slots:
    // The table tools' folder is fixed: the home folder's "zelvaro", or the
    // system drive's on Windows, whatever folder the program starts in.
    void theToolFolderIsFixed()
    {
#ifdef _WIN32
        QCOMPARE(QString::fromStdWString(zelvaro::toolFolder().wstring()), QStringLiteral("c:\\zelvaro\\"));
#else
        using Variables = std::vector<std::pair<std::string, std::optional<std::string>>>;
        {
            const zelvaro::testing::ScopedEnvironment home(Variables{{"HOME", "/home/player"}});
            QCOMPARE(QString::fromStdString(zelvaro::toolFolder().string()), QStringLiteral("/home/player/zelvaro"));
        }
        // No home in the environment, an empty one or a relative one: the password entry's, never "./zelvaro".
        const passwd* entry = getpwuid(getuid());
        QVERIFY(entry != nullptr);
        for (const std::optional<std::string>& home :
             {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("player")}) {
            const zelvaro::testing::ScopedEnvironment noHome(Variables{{"HOME", home}});
            QCOMPARE(QString::fromStdString(zelvaro::toolFolder().string()),
                     QString::fromStdString((std::filesystem::path(entry->pw_dir) / "zelvaro").string()));
        }
#endif
    }
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "zelvaro " ZELVARO_VERSION "\n"
                                   << "";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: zelvaro [FILE.rp3 | FOLDER]"
                                << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "Usage: zelvaro [FILE.rp3 | FOLDER]"
                            << "";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << ""
                                        << "zelvaro: unknown option --frobnicate\nRun 'zelvaro --help' for more "
                                           "information.\n";
        QTest::newRow("two paths") << QStringList{"a.rp3", "b.rp3"} << 2 << ""
                                   << "zelvaro: give one file or folder at most\nRun 'zelvaro --help' for more "
                                      "information.\n";
    }
    // Help and version need no display.
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        std::vector<std::string> argv;
        for (const QString& a : args)
            argv.push_back(a.toStdString());
        const zelvaro::testing::ScopedEnvironment noDisplay(
            {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
        const auto run = zelvaro::testing::runProgram(zelvaro::testing::siblingProgram("zelvaro"), argv);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(QString::fromStdString(run.out).startsWith(out), run.out.c_str());
        QVERIFY2(QString::fromStdString(run.err).startsWith(err), run.err.c_str());
        // The help names every option there is.
        if (out.startsWith("Usage"))
            for (const char* option : {"--help", "--version", "FOLDER"})
                QVERIFY2(run.out.find(option) != std::string::npos, option);
    }

#ifdef _WIN32
    // The window's text is drawn by DirectWrite, whose glyphs keep the marks
    // above capitals that GDI cuts under wine; a platform the user chose stays.
    void theTextEngineKeepsTheMarksAboveCapitals()
    {
        {
            const zelvaro::testing::ScopedEnvironment unset({{ "QT_QPA_PLATFORM", std::nullopt }});
            zelvaro::chooseTextEngine();
            QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("windows:fontengine=directwrite"));
        }
        const zelvaro::testing::ScopedEnvironment chosen(
            {{ "QT_QPA_PLATFORM",
               std::string("windows:fontengine=freetype") }});
        zelvaro::chooseTextEngine();
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("windows:fontengine=freetype"));
    }
#endif

#ifndef _WIN32
    // Help and version that cannot be written (a full disk) are a failure, as for zelvaro-cli.
    void aFailedWriteOfTheHelpIsAnError()
    {
        for (const char* arg : {"--help", "--version"}) {
            const QString command =
                QString("exec \"%1\" %2 > /dev/full")
                    .arg(QString::fromStdString(zelvaro::testing::siblingProgram("zelvaro").string()), arg);
            QProcess shell;
            shell.start("/bin/sh", {"-c", command});
            QVERIFY(shell.waitForFinished());
            QCOMPARE(shell.exitCode(), 1);
            QVERIFY2(shell.readAllStandardError().contains("zelvaro: write error: No space left on device"), arg);
        }
    }

    // Started without arguments, the window shows the folder it was started
    // in; started in its own folder (as a menu entry may), the player's
    // documents. Seen from outside: the folder shown is the one it watches.
    void theWindowStartsInTheCurrentFolder_data()
    {
        QTest::addColumn<bool>("inProgramFolder");
        QTest::newRow("a folder of the player's") << false;
        QTest::newRow("the program's own folder") << true;
    }
    void theWindowStartsInTheCurrentFolder()
    {
        QFETCH(bool, inProgramFolder);
        const zelvaro::testing::TempDir home;
        std::filesystem::create_directories(home / "Documents");
        std::filesystem::create_directories(home / "saves");
        const auto program = zelvaro::testing::siblingProgram("zelvaro");
        const auto expected = inProgramFolder ? home / "Documents" : home / "saves";
        QProcess window;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", QString::fromStdString(home.path().string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
        window.setProcessEnvironment(environment);
        window.setWorkingDirectory(
            QString::fromStdString((inProgramFolder ? program.parent_path() : home / "saves").string()));
        window.start(QString::fromStdString(program.string()), {});
        QVERIFY(window.waitForStarted());
        const auto stop = qScopeGuard([&window] {
            window.kill();
            window.waitForFinished();
        });
        struct stat folder {};
        QCOMPARE(::stat(expected.c_str(), &folder), 0);
        QTRY_VERIFY_WITH_TIMEOUT(watchedInodes(window.processId()).contains(folder.st_ino),
                                 60000);  // a bound on a hang
    }

    // Without a display the window says so and ends with 1, never an abort.
    void noDisplayIsAnErrorNotACrash()
    {
        const zelvaro::testing::ScopedEnvironment noDisplay({{"DISPLAY", std::nullopt},
                                                             {"WAYLAND_DISPLAY", std::nullopt},
                                                             { "QT_QPA_PLATFORM",
                                                               "xcb" }});
        const auto run = zelvaro::testing::runProgram(zelvaro::testing::siblingProgram("zelvaro"), {});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.find("zelvaro: cannot show the window (no display?)") != std::string::npos, run.err.c_str());
    }
#endif
};

// The programs it starts run in a home of its own too (OwnHome), made before Qt starts.
QTEST_MAIN_WRAPPER(TestProgram, const zelvaro::testing::OwnHome home; QTEST_QAPP_SETUP(QCoreApplication))
#include "tst_program.moc"
