/*
 * A form row whose scroll bar glides to a target, one unit a tick, while a label shows its value.
 * StartGlide() starts the timer, GlideTick() moves the bar, and the bar's valueChanged has
 * ShowSetting() rewrite the label. A row marked undecoded stays grey until the next StartGlide().
 */
#include "window/setting_row.h"

#include <QLabel>
#include <QScrollBar>
#include <QTimer>

#include "window/form_layout.h"

SettingRow::SettingRow(const zelvaro::TuningParameter& parameter, QWidget* form)
    : QObject(form),
      parameter_(parameter),
      caption_(
          new QLabel(QString::fromUtf8(parameter.caption.data(), static_cast<int>(parameter.caption.size())), form)),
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
    // A scroll bar inverts its keys by default, so Right would move the thumb left.
    slider_->setInvertedControls(false);

    timer_->setInterval(kTickMs);
    timer_->setTimerType(Qt::PreciseTimer);

    connect(slider_, &QScrollBar::valueChanged, this, &SettingRow::ShowSetting);
    connect(timer_, &QTimer::timeout, this, &SettingRow::GlideTick);
    // The bar already stood at 0 before the connection, so no signal has filled the label yet.
    ShowSetting();
}

void SettingRow::StartGlide(zelvaro::SettingValue value)
{
    // Must lie within -100 to 100: the bar clamps its value, so a target outside is never reached
    // and the timer never stops. A glide under way simply turns to the new target from where the
    // bar stands.
    target_ = value;
    setUndecoded(false, {});
    timer_->start();
}

void SettingRow::ShowSetting()
{
    valueLabel_->setText(
        QString::fromStdString(zelvaro::formatSetting(static_cast<zelvaro::SettingValue>(slider_->value()))));
}

void SettingRow::GlideTick()
{
    // From 0 to -3, three ticks move the bar and the fourth finds it there and stops the timer.
    if (slider_->value() == target_) {
        timer_->stop();
        return;
    }
    slider_->setValue(slider_->value() + (target_ > slider_->value() ? 1 : -1));
}

void SettingRow::markUndecoded(const QString& reason)
{
    setUndecoded(true, reason);
}

void SettingRow::setUndecoded(bool undecoded, const QString& reason)
{
    undecoded_ = undecoded;
    // Starts from the parent's palette, not the label's own, so that clearing the mark brings the
    // normal colour back.
    QPalette palette = valueLabel_->parentWidget()->palette();
    if (undecoded)
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    valueLabel_->setPalette(palette);
    valueLabel_->setToolTip(reason);
}

void SettingRow::stop()
{
    timer_->stop();
}
