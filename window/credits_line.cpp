#include "window/credits_line.h"

#include <QResizeEvent>

CreditsLine::CreditsLine(QString credits, QWidget* parent) : QLabel(credits, parent), credits_(std::move(credits))
{
}

void CreditsLine::setStandingNotice(const QString& text)
{
    standing_ = text;
    showCurrent();
}

void CreditsLine::setFocusNotice(const QString& text)
{
    focus_ = text;
    showCurrent();
}

QString CreditsLine::notice() const
{
    return !focus_.isEmpty() ? focus_ : standing_;
}

void CreditsLine::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (!notice().isEmpty())
        setText(fontMetrics().elidedText(notice(), Qt::ElideMiddle, width()));
}

void CreditsLine::showCurrent()
{
    const QString text = notice();
    if (text.isEmpty()) {
        if (homeWidth_ >= 0)
            resize(homeWidth_, height());
        homeWidth_ = -1;
        setText(credits_);
        setToolTip({});
        setAccessibleDescription({});
        return;
    }
    if (homeWidth_ < 0)
        homeWidth_ = width();
    const int room = parentWidget() ? parentWidget()->width() - x() : width();
    setToolTip(text);
    setAccessibleDescription(text);
    if (std::max(homeWidth_, room) != width())
        resize(std::max(homeWidth_, room), height());  // elides through resizeEvent
    setText(fontMetrics().elidedText(text, Qt::ElideMiddle, width()));
}
