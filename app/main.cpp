// zelvaro: the window.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

#include "decoder/program.h"
#include "decoder/table_folders.h"
#include "window/form1.h"
#include "window/icon.h"
#include "window/message_sink.h"
#include "window/paths.h"

namespace {

// Where the table tools read samples and write tables: fixed, not configurable.
std::filesystem::path toolFolder()
{
#ifdef _WIN32
    return std::filesystem::path(L"c:\\zelvaro\\");
#else
    return toFsPath(QDir::homePath()) / "zelvaro";
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zelvaro");
    QApplication::setApplicationVersion(ZELVARO_VERSION);
    QApplication::setWindowIcon(zelvaroIcon());

    MessageBoxSink messages;
    const auto programFolder = toFsPath(QCoreApplication::applicationDirPath());
    Form1 form(zelvaro::standardTableFolders(programFolder), toolFolder(), messages);
    // Started in its own folder (as a Start-menu shortcut starts it), the
    // browser would show Qt's plugin folders: the player's documents instead.
    if (QDir(QDir::currentPath()) == QDir(QCoreApplication::applicationDirPath()))
        form.openFolder(toFsPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    QObject::connect(&form, &Form1::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.show();
    // "zelvaro PATH.rp3", as a file manager's "Open with" passes it: opened
    // once the window is up, so that a message about it has a window to sit on.
    // The argument's own bytes (wide on Windows): a name need not be valid UTF-8.
    const std::vector<std::string> arguments = zelvaro::programArguments(argc, argv);
    if (!arguments.empty()) {
        const auto file = zelvaro::pathFromUtf8(arguments.front());
        QTimer::singleShot(0, &form, [&form, file] { form.openGameFile(file); });
    }
    return app.exec();
}
