#include "window_support.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "window/setting_row.h"

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(40, 40, 40));
    p.setColor(QPalette::WindowText, QColor(225, 225, 225));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::AlternateBase, QColor(48, 48, 48));
    p.setColor(QPalette::Text, QColor(225, 225, 225));
    p.setColor(QPalette::Button, QColor(55, 55, 55));
    p.setColor(QPalette::ButtonText, QColor(225, 225, 225));
    p.setColor(QPalette::Highlight, QColor(45, 100, 170));
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Pure blue, as a theme may leave it: unreadable on the dark window.
    p.setColor(QPalette::Link, QColor(0, 0, 255));
    return p;
}

WindowFixture::WindowFixture()
{
    zelvaro::demo::writeTables(tables.path(), set);
    zelvaro::demo::writeDemoGames(games.path(), set);
    previousDirectory = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(games.path().string()));
    form = std::make_unique<Form1>(tables.path(), tools.path(), messages);
}

WindowFixture::~WindowFixture()
{
    form.reset();
    QDir::setCurrent(previousDirectory);
}

void WindowFixture::select(const QString& name) const
{
    auto* files = find<QListWidget>("File1");
    const auto items = files->findItems(name, Qt::MatchExactly);
    if (items.isEmpty())
        qFatal("File1 does not list %s", qPrintable(name));
    files->setCurrentItem(items.front());
}

bool WindowFixture::waitForGlidesToEnd(int timeoutMs) const
{
    return QTest::qWaitFor(
        [this] {
            for (int n = 1; n <= kRows; ++n)
                if (form->row(n).timer()->isActive())
                    return false;
            return true;
        },
        timeoutMs);
}

QString WindowFixture::valueText(int order) const
{
    return form->row(order).valueLabel()->text();
}
