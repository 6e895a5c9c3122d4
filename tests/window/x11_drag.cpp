// zelvaro-xdrag FILE...: a drag of the files' URIs on an X display, as a
// Linux file manager starts one (XDND). It shows a small window at the top
// left of the screen and, a second later, starts the drag from there; the
// caller holds the button down, moves the pointer onto the target and lets
// go (xdotool). Prints "dragging" when the drag has begun; exits 0 when the
// drop was taken as a copy. For the tests of the window under wine.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget source;
    source.setWindowTitle("zelvaro-xdrag");
    source.setGeometry(0, 0, 80, 80);
    source.show();
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i)
        urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
    QTimer::singleShot(1000, &source, [&] {
        auto* drag = new QDrag(&source);
        auto* data = new QMimeData;
        data->setUrls(urls);
        drag->setMimeData(data);
        std::puts("dragging");
        std::fflush(stdout);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("dropped: %s\n", action == Qt::CopyAction ? "copied" : "refused");
        app.exit(action == Qt::CopyAction ? 0 : 1);
    });
    return app.exec();
}
