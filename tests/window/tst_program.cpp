// The built zelvaro as a process: what its command line does before any window.
#include <QProcess>
#include <QTest>

#include "program/program.h"
#include "support/environment.h"
#include "support/run_program.h"
#include "zelvaro/about.h"

class TestProgram : public QObject {
    Q_OBJECT

private slots:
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
            const zelvaro::testing::ScopedEnvironment unset({{"QT_QPA_PLATFORM", std::nullopt}});
            zelvaro::chooseTextEngine();
            QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("windows:fontengine=directwrite"));
        }
        const zelvaro::testing::ScopedEnvironment chosen(
            {{"QT_QPA_PLATFORM", std::string("windows:fontengine=freetype")}});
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

    // Without a display the window says so and ends with 1, never an abort.
    void noDisplayIsAnErrorNotACrash()
    {
        const zelvaro::testing::ScopedEnvironment noDisplay(
            {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", "xcb"}});
        const auto run = zelvaro::testing::runProgram(zelvaro::testing::siblingProgram("zelvaro"), {});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.find("zelvaro: cannot show the window (no display?)") != std::string::npos, run.err.c_str());
    }
#endif
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
