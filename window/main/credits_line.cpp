/*
 * Keeps one label showing either the credits or the notice that ranks highest, with a focus notice
 * before a brief one and a brief one before a standing one. The setters store their text and call
 * showCurrent(), which picks the text and sets the label's width, and showText() then fits the
 * text to that width. Lower-ranking notices stay stored, so they reappear when the one above them
 * is cleared.
 */
#include "window/main/credits_line.h"

#include <QApplication>
#include <QResizeEvent>
#include <QTimer>

CreditsLine::CreditsLine(QString credits, QWidget* parent)
    : QLabel(credits, parent), credits_(std::move(credits)), briefTimer_(new QTimer(this))
{
    setTextFormat(Qt::PlainText);
    connect(this, &QLabel::linkActivated, this, &CreditsLine::noticeLinkActivated);
    briefTimer_->setSingleShot(true);
    connect(briefTimer_, &QTimer::timeout, this, [this] {
        brief_.clear();
        showCurrent();
    });
}

void CreditsLine::showBriefly(const QString& text, int milliseconds)
{
    brief_ = text;
    // Starting a running timer restarts it, so a second brief text gets its full time. The time
    // also runs while a focus notice hides the text.
    briefTimer_->start(milliseconds);
    showCurrent();
}

void CreditsLine::setStandingNotice(const QString& text, const QString& link, const QString& brief)
{
    standing_ = text;
    standingLink_ = link;
    standingBrief_ = brief;
    if (standing_.isEmpty())
        qApp->removeEventFilter(this);
    else
        qApp->installEventFilter(this);
    showCurrent();
}

bool CreditsLine::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    // The filter sits on the application and sees events for all its objects, so only widgets of
    // this window count. The event itself is passed on.
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::Drop) {
        // A click on the notice's own link is not a move away from it.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == window() && w != this)
            setStandingNotice({});
    }
    return QLabel::eventFilter(watched, event);
}

void CreditsLine::showText(const QString& text)
{
    // The link only with the standing notice it belongs to; the notice elided to leave it room.
    const bool linked = !standingLink_.isEmpty() && text == standing_ && focus_.isEmpty() && brief_.isEmpty();
    if (!linked) {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::NoTextInteraction);
        setText(fontMetrics().elidedText(text, Qt::ElideMiddle, width()));
        return;
    }
    const QString link = ' ' + standingLink_;
    const int room = std::max(0, width() - fontMetrics().horizontalAdvance(link));
    // With a width of 300 and a link of 80, room is 220: a text of 260 gives way to the brief one,
    // if there is one.
    const QString fitting =
        fontMetrics().horizontalAdvance(text) <= room || standingBrief_.isEmpty() ? text : standingBrief_;
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Elided before escaping, so that the cut cannot split an HTML entity.
    setText(fontMetrics().elidedText(fitting, Qt::ElideMiddle, room).toHtmlEscaped() + " <a href=\"#\">" +
            standingLink_.toHtmlEscaped() + "</a>");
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
        showText(notice());
}

void CreditsLine::showCurrent()
{
    const QString text = notice();
    if (text.isEmpty()) {
        if (homeWidth_ >= 0)
            resize(homeWidth_, height());
        homeWidth_ = -1;
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::NoTextInteraction);
        setText(credits_);
        setToolTip({});
        setAccessibleDescription({});
        return;
    }
    // Recorded only by the first notice; a later one would record the widened width, and the
    // credits would not get their own back.
    if (homeWidth_ < 0)
        homeWidth_ = width();
    const int room = parentWidget() ? parentWidget()->width() - x() : width();
    setToolTip(text);
    setAccessibleDescription(text);
    if (std::max(homeWidth_, room) != width())
        resize(std::max(homeWidth_, room), height());  // elides through resizeEvent
    showText(text);
}
