/*
 * Runs one slider with its caption and value label, and moves the slider step by step to a decoded
 * value. StartGlide stores the target and starts the timer; each tick moves the slider by one, and
 * the slider's valueChanged signal updates the text, so glides and user changes share one path.
 * The undecoded and focus flags feed updateLook, which sets the look of both labels from the
 * form's palette and font. An event filter on the slider supplies focus changes, theme changes and
 * the scrolling keys.
 */
#include "window/main/setting_row.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <optional>

#include "window/common/palette_colours.h"
#include "window/common/reading_text.h"
#include "window/main/form_layout.h"

namespace {

// Keys of a scroll bar on the platform the window comes from: Left and Up
// lower the value, Right and Down raise it.
std::optional<QAbstractSlider::SliderAction> actionOfKey(int key)
{
    // A single step is 1 and a page step 10, as the constructor sets them. The slider keeps the
    // result in range, so Page Down at 95 stops at 100. Other keys give no action and stay with
    // the scroll bar.
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp:
        return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown:
        return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home:
        return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End:
        return QAbstractSlider::SliderToMaximum;
    default:
        return std::nullopt;
    }
}

}  // namespace

// The form owns the row and its controls, so nothing is deleted here. The parameter is kept by
// reference and must outlive the row.
SettingRow::SettingRow(const zelvaro::TuningParameter& parameter, QWidget* form)
    : QObject(form),
      parameter_(parameter),
      captionText_(::captionText(parameter)),
      caption_(new QLabel(fromUtf8(parameter.caption), form)),  // with its colon, as the window shows it
      slider_(new QScrollBar(Qt::Horizontal, form)),
      valueLabel_(new QLabel(form)),
      timer_(new QTimer(form))
{
    const int n = parameter.order;
    caption_->setObjectName(form_layout::captionName(n));
    slider_->setObjectName(form_layout::sliderName(n));
    valueLabel_->setObjectName(form_layout::valueLabelName(n));
    timer_->setObjectName(form_layout::timerName(n));

    slider_->setRange(-100, 100);
    slider_->setValue(0);
    slider_->setSingleStep(1);
    slider_->setPageStep(10);
    // A dragged thumb notifies once, when it is let go.
    slider_->setTracking(false);
    slider_->setFocusPolicy(Qt::StrongFocus);
    slider_->installEventFilter(this);
    slider_->setAccessibleName(captionText_);
    caption_->setBuddy(slider_);
    // The caption shows the slider's focus by its background.
    caption_->setAutoFillBackground(false);

    timer_->setInterval(kTickMs);
    timer_->setTimerType(Qt::PreciseTimer);

    connect(slider_, &QScrollBar::valueChanged, this, &SettingRow::ShowSetting);
    connect(timer_, &QTimer::timeout, this, &SettingRow::GlideTick);
    // The slider already stood at 0, before the connection was made, so no signal has filled the
    // value label; it is filled here.
    ShowSetting();
}

// The value must lie within -100 to 100: the slider stops at its limits, and the timer stops only
// when slider and target are equal. From 0 to -38 takes 38 ticks of 10 ms, and the next tick stops
// the timer.
void SettingRow::StartGlide(zelvaro::SettingValue value)
{
    target_ = value;
    setUndecoded(false, {});
    timer_->start();
}

void SettingRow::ShowSetting()
{
    valueLabel_->setText(
        QString::fromStdString(zelvaro::formatSetting(static_cast<zelvaro::SettingValue>(slider_->value()))));
    // Must follow setText, because summary() reads the value back from the label.
    slider_->setAccessibleDescription(summary());
}

void SettingRow::GlideTick()
{
    if (slider_->isSliderDown())
        return;  // the thumb is the user's until let go; the glide then goes on from there
    if (slider_->value() == target_) {
        timer_->stop();
        return;
    }
    slider_->setValue(slider_->value() + (target_ > slider_->value() ? 1 : -1));
}

// Leaves slider, target and timer alone; halting a glide is up to stop(). The next StartGlide
// removes the mark.
void SettingRow::markUndecoded(const QString& reason)
{
    setUndecoded(true, reason);
}

QString SettingRow::summary() const
{
    return captionText_ + ": " + (undecoded_ ? valueLabel_->toolTip() : valueLabel_->text());
}

void SettingRow::setUndecoded(bool undecoded, const QString& reason)
{
    undecoded_ = undecoded;
    // The tooltip is also where the reason is stored: summary() reads it from there, so it is set
    // before the description below is made.
    valueLabel_->setToolTip(reason);
    updateLook();
    slider_->setAccessibleDescription(summary());
}

void SettingRow::showFocus(bool focused)
{
    focused_ = focused;
    updateLook();
}

void SettingRow::updateLook()
{
    // Each call starts from the form's palette and font, not from the labels' own, so an earlier
    // strike-out or highlight cannot linger when its flag is cleared.
    const QPalette base = caption_->parentWidget()->palette();

    // Not decoded: the old value stays readable but struck through and
    // slanted, which no decoded value ever is.
    QFont valueFont = valueLabel_->parentWidget()->font();
    valueFont.setStrikeOut(undecoded_);
    valueFont.setItalic(undecoded_);
    valueLabel_->setFont(valueFont);
    QPalette valuePalette = base;
    if (undecoded_)
        valuePalette.setColor(QPalette::WindowText, mutedText(base));
    valueLabel_->setPalette(valuePalette);

    QPalette captionPalette = base;
    if (focused_) {
        captionPalette.setColor(QPalette::Window, base.color(QPalette::Highlight));
        captionPalette.setColor(QPalette::WindowText, base.color(QPalette::HighlightedText));
    }
    caption_->setPalette(captionPalette);
    caption_->setAutoFillBackground(focused_);
}

bool SettingRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == slider_) {
        switch (event->type()) {
        case QEvent::FocusIn:
            showFocus(true);
            break;
        case QEvent::FocusOut:
            showFocus(false);
            break;
        // The labels carry palettes of their own, so a theme change is picked up through the
        // slider. updateLook does not touch the slider's palette and so cannot set this off again.
        case QEvent::PaletteChange:
            updateLook();
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Arrows on the numeric keypad carry the keypad modifier and still count. With Shift,
            // Ctrl or Alt the key goes on to the scroll bar.
            if (key->modifiers() & ~Qt::KeypadModifier)
                break;
            if (const auto action = actionOfKey(key->key())) {
                slider_->triggerAction(*action);
                // Marks the key as dealt with, so the scroll bar does not act on it a second time.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SettingRow::stop()
{
    // The slider stays where the glide had brought it, and the target is kept.
    timer_->stop();
}
