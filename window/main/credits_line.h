#pragma once

#include <QLabel>

class QTimer;

// The line below the mail address: the credits, or a notice for the player
// in their place. A notice for the focused control (what Enter does on an
// unseen table command) takes the line while that control has the focus; a
// standing notice (tables found nowhere) holds it until it is withdrawn or
// the player acts in the window (a key, a click, a drop elsewhere than on
// the line's own link). A
// notice may use the room up to the window's edge, elided in the middle, with
// the whole text as tooltip and description.
class CreditsLine : public QLabel {
    Q_OBJECT

public:
    CreditsLine(QString credits, QWidget* parent);

    // With `link`, the notice ends in a link of that text, which noticeLinkActivated() reports.
    // Where `text` does not fit, `brief` (if given) stands in its place, so that what it must
    // show whole (a folder) is not cut; only what still does not fit is elided.
    void setStandingNotice(const QString& text, const QString& link = {}, const QString& brief = {});
    // A notice for a few seconds, then what stood before.
    void showBriefly(const QString& text, int milliseconds = 4000);
    void setFocusNotice(const QString& text);  // empty: none
    QString notice() const;                    // what holds the line instead of the credits; empty: none

    const QString& credits() const { return credits_; }

signals:
    void noticeLinkActivated();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCurrent();

    QString credits_;
    void showText(const QString& text);

    QString standing_;
    QString standingLink_;
    QString standingBrief_;
    QString brief_;
    QString focus_;
    QTimer* briefTimer_;
    int homeWidth_ = -1;  // the width of the credits' own place, while a notice widens the line
};
