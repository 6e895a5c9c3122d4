#pragma once

#include <QObject>

#include "decoder/tuning_parameter.h"

class QLabel;
class QScrollBar;
class QTimer;
class QWidget;

// One row of the window: caption, slider from -100 to 100, value label and
// the timer that glides the slider one unit per tick onto the row's target.
class SettingRow : public QObject {
    Q_OBJECT

public:
    static constexpr int kTickMs = 10;

    // Makes the row's controls as children of `form`, named after the row's
    // order as form_layout says (Label1, HScroll1, Label8, Timer1 for row 1).
    SettingRow(const zelvaro::TuningParameter& parameter, QWidget* form);

    // Sets the target and lets the timer run; the slider first moves on the next tick.
    void StartGlide(zelvaro::SettingValue value);
    // The value label follows the slider ("-38 %").
    void ShowSetting();
    // One step toward the target, or stops the timer when the slider is on it.
    // While the user holds the thumb, the tick waits and leaves it under the pointer.
    void GlideTick();

    // Marks the value as not decoded (struck through, with the reason as
    // tooltip) until the row is decoded again.
    void markUndecoded(const QString& reason);
    bool isUndecoded() const { return undecoded_; }
    // "Engine tuning: -38 %", or the caption and why the row has no value.
    QString summary() const;
    // The caption without its colon ("Engine tuning").
    const QString& captionText() const { return captionText_; }

    void stop();

    const zelvaro::TuningParameter& parameter() const { return parameter_; }
    QLabel* caption() const { return caption_; }
    QScrollBar* slider() const { return slider_; }
    QLabel* valueLabel() const { return valueLabel_; }
    QTimer* timer() const { return timer_; }
    zelvaro::SettingValue target() const { return target_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUndecoded(bool undecoded, const QString& reason);
    void showFocus(bool focused);
    void updateLook();

    const zelvaro::TuningParameter& parameter_;
    QString captionText_;  // without the colon, for people and screen readers
    QLabel* caption_;
    QScrollBar* slider_;
    QLabel* valueLabel_;
    QTimer* timer_;
    zelvaro::SettingValue target_ = 0;
    bool undecoded_ = false;
    bool focused_ = false;
};
