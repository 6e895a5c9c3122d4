#include "window/main/focus_notices.h"

#include <QApplication>

#include "window/main/credits_line.h"

FocusNotices::FocusNotices(CreditsLine* line, std::vector<Notice> notices, QObject* parent)
    : QObject(parent), line_(line), notices_(std::move(notices))
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

void FocusNotices::focusMoved(QWidget* now)
{
    // The focus also moves while a window's controls go: the line may be gone.
    if (!line_)
        return;
    QString text;
    for (const Notice& n : notices_)
        if (n.control && n.control == now)
            text = n.text;
    line_->setFocusNotice(text);
}
