// zelvaro: the window.
#include <QApplication>
#include <QDir>
#include <QTimer>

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
    // The signature tables lie beside the program.
    Form1 form(toFsPath(QCoreApplication::applicationDirPath()), toolFolder(), messages);
    QObject::connect(&form, &Form1::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.show();
    // "zelvaro PATH.rp3", as a file manager's "Open with" passes it: opened
    // once the window is up, so that a message about it has a window to sit on.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        const QString file = arguments.at(1);
        QTimer::singleShot(0, &form, [&form, file] { form.openGameFile(toFsPath(file)); });
    }
    return app.exec();
}
