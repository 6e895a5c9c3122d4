#include "window/common/message_sink.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr QChar kBreak(0x200B);  // zero width space: a place to break a line

// A path such as "C:\users\..." offers no place to break but after "C:",
// so a long one is cut there and runs on past the box's width; a break
// after each separator lets it wrap as a path, one folder after another.
QString withBreaksInPaths(const QString& text)
{
    QString broken;
    broken.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        broken += text[i];
        const bool separator = text[i] == '/' || text[i] == '\\';
        if (separator && i + 1 < text.size() && !text[i + 1].isSpace() && text[i + 1] != text[i])
            broken += kBreak;
    }
    return broken;
}

// What Ctrl+C copies from a box is its text as it was given, without the breaks.
class PathBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        QMessageBox::keyPressEvent(event);
        if (event->matches(QKeySequence::Copy)) {
            QClipboard* clipboard = QApplication::clipboard();
            if (const QString copied = clipboard->text(); copied.contains(kBreak))
                clipboard->setText(QString(copied).remove(kBreak));
        }
    }
};

}  // namespace

std::unique_ptr<QMessageBox> MessageBoxSink::makeBox(Kind kind, QWidget* parent, const QString& title,
                                                     const QString& text)
{
    const QString shown = withBreaksInPaths(text);
    switch (kind) {
    case Kind::inform:
        return std::make_unique<PathBox>(QMessageBox::NoIcon, title, shown, QMessageBox::Ok, parent);
    case Kind::warn:
        return std::make_unique<PathBox>(QMessageBox::Warning, title, shown, QMessageBox::Ok, parent);
    case Kind::ask:
        break;
    }
    auto box =
        std::make_unique<PathBox>(QMessageBox::Question, title, shown, QMessageBox::Yes | QMessageBox::No, parent);
    box->setDefaultButton(QMessageBox::No);
    return box;
}

void MessageBoxSink::inform(QWidget* parent, const QString& title, const QString& text)
{
    makeBox(Kind::inform, parent, title, text)->exec();
}

void MessageBoxSink::warn(QWidget* parent, const QString& title, const QString& text)
{
    makeBox(Kind::warn, parent, title, text)->exec();
}

bool MessageBoxSink::ask(QWidget* parent, const QString& title, const QString& text)
{
    return makeBox(Kind::ask, parent, title, text)->exec() == QMessageBox::Yes;
}

bool MessageBoxSink::warnOffering(QWidget* parent, const QString& title, const QString& text, const QString& action)
{
    const auto box = makeBox(Kind::warn, parent, title, text);
    QPushButton* offered = box->addButton(action, QMessageBox::ActionRole);
    box->setDefaultButton(QMessageBox::Ok);
    box->exec();
    return box->clickedButton() == offered;
}
