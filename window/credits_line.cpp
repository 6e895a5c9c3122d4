/*
 * A label that shows its credits until a notice takes their place, and may widen meanwhile. Each
 * setter stores its own text and calls showCurrent(), which picks one through notice(): focus
 * first, then brief, then standing. homeWidth_ holds the width to return to, negative when there
 * is none.
 */
#include "window/credits_line.h"

#include <QResizeEvent>
#include <QTimer>

CreditsLine::CreditsLine(QString credits, QWidget* parent)
    : QLabel(credits, parent), credits_(std::move(credits)), briefTimer_(new QTimer(this))
{
    briefTimer_->setSingleShot(true);
    connect(briefTimer_, &QTimer::timeout, this, [this] {
        brief_.clear();
        showCurrent();
    });
}

void CreditsLine::showBriefly(const QString& text, int milliseconds)
{
    brief_ = text;
    // A later text restarts the time, which runs on even while a focus notice hides the brief one.
    briefTimer_->start(milliseconds);
    showCurrent();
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
    return !focus_.isEmpty() ? focus_ : !brief_.isEmpty() ? brief_ : standing_;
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
    // At x 10 in a parent 500 wide the room is 490; a home width of 600 would be kept.
    const int room = parentWidget() ? parentWidget()->width() - x() : width();
    setToolTip(text);
    setAccessibleDescription(text);
    if (std::max(homeWidth_, room) != width())
        resize(std::max(homeWidth_, room), height());  // elides through resizeEvent
    setText(fontMetrics().elidedText(text, Qt::ElideMiddle, width()));
}
