// zelvaro: the window.
#include <QApplication>
#include <QDir>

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
    return app.exec();
}
