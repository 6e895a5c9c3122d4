#include "window_support.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "window/browser/file_list.h"
#include "window/main/setting_row.h"
#include "window/work/off_thread.h"

namespace {

// A test sees a folder's files as soon as it opened the folder: no listing
// of a test's folders goes on to a worker, however slow the run (sanitizers,
// wine), unless the test asks for that.
void listInline()
{
    // Read before the next line overrides it; the other way round this would hold 30 seconds.
    programListingWait = off_thread::wait();
    off_thread::setWait(std::chrono::seconds(30));
}
Q_COREAPP_STARTUP_FUNCTION(listInline)

}  // namespace

std::chrono::milliseconds programListingWait{};

QStringList rowTexts(const BrowserList* list)
{
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        t << list->text(i).trimmed();
    return t;
}

int rowOf(const BrowserList* list, const QString& text, Qt::MatchFlags flags)
{
    // Takes the first hit from row 0 on, comparing untrimmed text, unlike rowTexts().
    const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1, flags);
    return found.isEmpty() ? -1 : found.front().row();
}

QString selectedText(const BrowserList* list)
{
    const int row = list->selectedRow();
    return row < 0 ? QString() : list->text(row);
}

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
    previousDirectory = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(games.path().string()));
    form = std::make_unique<Form1>(tables.path(), tools.path(), games.path(), messages);
}

WindowFixture::~WindowFixture()
{
    // The form goes while its folder is still current; the directory is left before the base class
    // is destroyed, as Windows will not delete a current directory.
    form.reset();
    QDir::setCurrent(previousDirectory);
}

bool untilListed(const FileList* files)
{
    return QTest::qWaitFor([files] { return !files->isListing(); }, kPatience);
}

void WindowFixture::select(const QString& name) const
{
    auto* files = find<FileList>("File1");
    if (!untilListed(files))
        qFatal("File1 is still listing its folder after %d s, with %d workers running", kPatience / 1000,
               off_thread::running());
    const int row = rowOf(files, name);
    if (row < 0)
        qFatal("File1 does not list %s", qPrintable(name));
    files->setCurrentRow(row);
}

bool WindowFixture::waitForGlidesToEnd(int timeoutMs) const
{
    // Runs the event loop so that the row timers can fire; false on timeout.
    return QTest::qWaitFor(
        [this] {
            for (int n = 1; n <= kRows; ++n)
                if (form->row(n).timer()->isActive())
                    return false;
            return true;
        },
        timeoutMs);
}

void WindowFixture::finishGlides() const
{
    // At most 401 ticks a row (0 to 400), so a glide that never stops cannot hang the test.
    for (int n = 1; n <= kRows; ++n)
        for (int tick = 0; tick <= 2 * 200 && form->row(n).timer()->isActive(); ++tick)
            form->row(n).GlideTick();
}

QString WindowFixture::valueText(int order) const
{
    return form->row(order).valueLabel()->text();
}

void WindowTest::init()
{
    f = std::make_unique<WindowFixture>();
    f->form->show();
    if (shown_ == Shown::active)
        QVERIFY(QTest::qWaitForWindowActive(f->form.get()));
    else
        QVERIFY(QTest::qWaitForWindowExposed(f->form.get()));
}

void WindowTest::cleanup()
{
    // Left to the next init(), the new fixture would be built first, and the old one's destructor
    // would then move the current directory away from the new games folder.
    f.reset();
}

ListingsHeld::ListingsHeld() : wait_(off_thread::wait())
{
    off_thread::setBeforeWork([this] { gate.pass(); });
    off_thread::setWait(std::chrono::milliseconds(0));
}

ListingsHeld::~ListingsHeld()
{
    gate.open();
    off_thread::settle();
    off_thread::setBeforeWork({});
    off_thread::setWait(wait_);
}
