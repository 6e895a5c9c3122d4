// zelvaro: the window.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decoder/table_folders.h"
#include "program/program.h"
#include "window/common/icon.h"
#include "window/common/message_sink.h"
#include "window/common/paths.h"
#include "window/main/form1.h"
#include "zelvaro/about.h"

namespace {

constexpr const char* kUsage =
    "Usage: zelvaro [FILE.rp3 | FOLDER]\n"
    "Shows the car tuning stored in a racing game's .rp3 save files.\n"
    "With a game file, opens its folder, selects it and extracts it; with a folder, opens it.\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n";

// Qt ends the program with abort() when it finds no display; say so and end as a program should.
void onQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "zelvaro: %s\n", qPrintable(message));
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "zelvaro: cannot show the window (no display?)\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
}

int run(int argc, char** argv)
{
    // Help and messages end lines with LF on every platform, as zelvaro-cli does.
    zelvaro::useBinaryStandardStreams();
    // The argument's own bytes (wide on Windows): a name need not be valid UTF-8.
    const std::vector<std::string> arguments = zelvaro::programArguments(argc, argv);
    // Help and version are the output asked for: one that cannot be written (a full disk) is a failure.
    const auto print = [](const std::string& text) {
        if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "zelvaro: write error: %s\n", std::strerror(errno));
            return 1;
        }
        return 0;
    };
    if (!arguments.empty() && (arguments.front() == "--help" || arguments.front() == "-h"))
        return print(kUsage);
    if (!arguments.empty() && arguments.front() == "--version")
        return print(std::string("zelvaro ") + ZELVARO_VERSION + "\n");
    if (arguments.size() > 1 || (!arguments.empty() && arguments.front().starts_with('-'))) {
        std::fprintf(stderr, "zelvaro: %s\nRun 'zelvaro --help' for more information.\n",
                     arguments.size() > 1 ? "give one file or folder at most"
                                          : ("unknown option " + arguments.front()).c_str());
        return 2;
    }
    qInstallMessageHandler(onQtMessage);
    zelvaro::chooseTextEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zelvaro");
    QApplication::setApplicationVersion(ZELVARO_VERSION);
    QApplication::setWindowIcon(zelvaroIcon());

    MessageBoxSink messages;
    const auto programFolder = toFsPath(QCoreApplication::applicationDirPath());
    // The current folder, as a shell or a file manager starts a program in;
    // started in its own folder (as a Start-menu shortcut starts it), the
    // browser would show Qt's plugin folders: the player's documents instead.
    const bool inProgramFolder = QDir(QDir::currentPath()) == QDir(QCoreApplication::applicationDirPath());
    const std::filesystem::path start = toFsPath(
        inProgramFolder ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : QDir::currentPath());
    Form1 form(zelvaro::standardTableFolders(programFolder), zelvaro::toolFolder(), start, messages);
    QObject::connect(&form, &Form1::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.show();
    // "zelvaro PATH.rp3", as a file manager's "Open with" passes it: opened
    // once the window is up, so that a message about it has a window to sit on.
    if (!arguments.empty()) {
        const auto path = zelvaro::pathFromUtf8(arguments.front());
        QTimer::singleShot(0, &form, [&form, path] { form.openArgument(path); });
    }
    return app.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    // Nothing the window does may end it with an uncaught exception.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelvaro: %s\n", e.what());
        return 1;
    }
}
