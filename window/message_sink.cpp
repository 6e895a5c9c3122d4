/*
 * Shows messages as modal QMessageBox dialogs. inform(), warn() and ask() each run a box from
 * makeBox() with exec(), which returns only when the box is closed, so the caller goes on after
 * the answer.
 */
#include "window/message_sink.h"

#include <QMessageBox>

std::unique_ptr<QMessageBox> MessageBoxSink::makeBox(Kind kind, QWidget* parent, const QString& title,
                                                     const QString& text)
{
    switch (kind) {
    case Kind::inform:
        return std::make_unique<QMessageBox>(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    case Kind::warn:
        return std::make_unique<QMessageBox>(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    case Kind::ask:
        break;
    }
    auto box =
        std::make_unique<QMessageBox>(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Enter pressed without thought then declines.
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
    // Escape counts as No, the only button of its role, so a dismissed question gives false.
    return makeBox(Kind::ask, parent, title, text)->exec() == QMessageBox::Yes;
}
