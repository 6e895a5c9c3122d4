// The setting rows: value labels, glide steps, and the user moving a slider.
#include <QLabel>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include "window/main/setting_row.h"
#include "window_support.h"

// Drives setting rows of a live window and compares slider value, label text and timer state. Some
// tests call GlideTick() by hand, so that single steps can be counted; others let the rows' own
// timers run and wait, up to kPatience, for the label to show the target. A glide begins with
// StartGlide(), moves the slider by one per tick, and ends with one further tick that finds the
// target reached and stops the timer. The mouse tests aim at the thumb through thumbCentre().
class TestGlide : public WindowTest {
    Q_OBJECT

public:
    TestGlide() : WindowTest(Shown::exposed) {}

private slots:
    void labelFollowsEveryStep_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("labels");  // after each tick, up to the one that stops
        // Starting on the target still starts the timer: one tick runs, changes nothing and stops
        // it, so there is one label and not an empty list.
        QTest::newRow("already there") << 0 << 0 << QStringList{"0 %"};
        // Four ticks go from 40 to 36; the fifth finds nothing left to do and stops the timer,
        // which is why 36 % stands twice.
        QTest::newRow("+40 down to +36") << 40 << 36 << QStringList{"39 %", "38 %", "37 %", "36 %", "36 %"};
        QTest::newRow("up through zero") << -2 << 1 << QStringList{"-1 %", "0 %", "1 %", "1 %"};
        QTest::newRow("to -100") << -98 << -100 << QStringList{"-99 %", "-100 %", "-100 %"};
    }
    void labelFollowsEveryStep()
    {
        QFETCH(int, from);
        QFETCH(int, target);
        QFETCH(QStringList, labels);
        SettingRow& row = f->form->row(3);
        row.slider()->setValue(from);
        row.StartGlide(static_cast<zelvaro::SettingValue>(target));
        QCOMPARE(row.slider()->value(), from);  // the first move waits for the first tick
        QVERIFY(row.timer()->isActive());
        QStringList seen;
        // The size limit lets at most one tick more than expected run. A glide that fails to stop
        // then ends as a list one entry too long, which the comparison reports, and not as an
        // endless loop.
        while (row.timer()->isActive() && seen.size() <= labels.size()) {
            row.GlideTick();
            seen << row.valueLabel()->text();
        }
        QCOMPARE(seen, labels);
        QVERIFY(!row.timer()->isActive());
    }

    void fullGlideTakesTwoHundredTicksAndTheStoppingOne()
    {
        SettingRow& row = f->form->row(6);
        row.slider()->setValue(-100);
        row.StartGlide(100);
        int ticks = 0;
        while (row.timer()->isActive() && ticks < 1000) {
            row.GlideTick();
            ++ticks;
        }
        // From -100 to 100 are 200 steps of one, and the tick that stops the timer makes 201.
        QCOMPARE(ticks, 201);
        QCOMPARE(row.valueLabel()->text(), QString("100 %"));
    }

    void timersGlideRowsIndependently()
    {
        f->form->StartGlide(1, -6);
        f->form->StartGlide(7, 20);
        f->form->StartGlide(4, 0);  // already there
        QTRY_COMPARE_WITH_TIMEOUT(f->valueText(1), QString("-6 %"), kPatience);
        QTRY_COMPARE_WITH_TIMEOUT(f->valueText(7), QString("20 %"), kPatience);
        // A label shows its target one tick before its timer stops, so the two waits above do not
        // yet mean that the glides have ended.
        QVERIFY(f->waitForGlidesToEnd());
        QCOMPARE(f->valueText(4), QString("0 %"));
        // Row 2 was given no glide, so a timer wired to the wrong row would show here.
        QCOMPARE(f->valueText(2), QString("0 %"));
    }

    void newTargetRedirectsARunningGlide()
    {
        SettingRow& row = f->form->row(2);
        row.StartGlide(100);
        row.GlideTick();
        row.GlideTick();
        // Two ticks have brought the row to 2. The new target turns it round from there: 1 comes
        // next, with no jump and no return to the start, then on down to -4.
        row.StartGlide(-4);
        QStringList seen;
        while (row.timer()->isActive())
            row.GlideTick(), seen << row.valueLabel()->text();
        QCOMPARE(seen.first(), QString("1 %"));
        QCOMPARE(seen.last(), QString("-4 %"));
        QCOMPARE(row.target(), zelvaro::SettingValue{-4});
    }

    void keysMoveTheSliderAndTheLabel_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("keypad");
        // As on a Windows scroll bar: up and left lower, down and right raise; the keypad's keys the same.
        const std::tuple<const char*, Qt::Key, const char*> keys[] = {
            {"right arrow", Qt::Key_Right, "1 %"}, {"down arrow", Qt::Key_Down, "1 %"},
            {"left arrow", Qt::Key_Left, "-1 %"},  {"up arrow", Qt::Key_Up, "-1 %"},
            {"page up", Qt::Key_PageUp, "-10 %"},  {"page down", Qt::Key_PageDown, "10 %"},
            {"home", Qt::Key_Home, "-100 %"},      {"end", Qt::Key_End, "100 %"},
        };
        // Eight keys, plain and from the keypad, make 16 rows; the suffix keeps their names apart.
        for (const bool keypad : {false, true})
            for (const auto& [name, key, label] : keys)
                QTest::newRow(qPrintable(QString(name) + (keypad ? " (keypad)" : "")))
                    << int(key) << QString(label) << keypad;
    }
    void keysMoveTheSliderAndTheLabel()
    {
        QFETCH(int, key);
        QFETCH(QString, label);
        QFETCH(bool, keypad);
        auto* slider = f->form->row(5).slider();
        slider->setFocus();
        QTest::keyClick(slider, static_cast<Qt::Key>(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(f->valueText(5), label);
        // A move by key is a plain change of value and must not start a glide.
        QVERIFY(!f->form->row(5).timer()->isActive());
    }

    void draggedThumbNotifiesWhenLetGo()
    {
        auto* slider = f->form->row(2).slider();
        const QPoint start = thumbCentre(slider);
        QTest::mousePress(slider, Qt::LeftButton, {}, start);
        // The bar is 313 pixels wide for 200 steps, and the thumb's travel is shorter still, so 45
        // pixels are worth at least 28 steps, clear of the 20 asked for below.
        QTest::mouseMove(slider, start + QPoint(45, 0));
        QVERIFY(slider->sliderPosition() > 20);
        // Tracking is off on these sliders: while the thumb is held sliderPosition() follows the
        // pointer, but value(), and the label with it, waits for the release.
        QCOMPARE(f->valueText(2), QString("0 %"));  // held: the label keeps its text
        QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(45, 0));
        QCOMPARE(slider->value(), slider->sliderPosition());
        QCOMPARE(f->valueText(2), QString("%1 %").arg(slider->value()));
        QVERIFY(slider->value() > 20);
    }

    void userDragDuringAGlideIsGlidedBack()
    {
        SettingRow& row = f->form->row(3);
        row.StartGlide(-20);
        row.GlideTick();
        auto* slider = row.slider();
        const QPoint start = thumbCentre(slider);
        QTest::mousePress(slider, Qt::LeftButton, {}, start);
        QTest::mouseMove(slider, start + QPoint(90, 0));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(90, 0));
        const int dropped = slider->value();
        QVERIFY(dropped > 20);
        row.GlideTick();
        // The glide keeps its target of -20 and goes on from where the thumb was dropped, one step
        // at a time.
        QCOMPARE(slider->value(), dropped - 1);
        QTRY_COMPARE_WITH_TIMEOUT(f->valueText(3), QString("-20 %"), kPatience);
        QVERIFY(f->waitForGlidesToEnd());
    }

    // From +50 down to -20, the thumb taken during the glide: while it is
    // held the ticks leave it under the pointer; let go, the glide goes on from there.
    void aHeldThumbStaysUnderThePointer()
    {
        SettingRow& row = f->form->row(4);
        auto* slider = row.slider();
        slider->setValue(50);
        row.StartGlide(-20);
        // Waits for the row's own timer to move the slider, so that the thumb is taken in the
        // middle of a running glide.
        QTRY_VERIFY_WITH_TIMEOUT(slider->value() < 48, kPatience);
        const QPoint start = thumbCentre(slider);
        QTest::mousePress(slider, Qt::LeftButton, {}, start);
        QTest::mouseMove(slider, start + QPoint(20, 0));
        const int held = slider->sliderPosition();
        const int valueWhenTaken = slider->value();
        QVERIFY(held > valueWhenTaken);
        QTest::qWait(10 * SettingRow::kTickMs);  // ticks come and go
        // One tick by hand, so that at least one surely falls while the thumb is held, whatever
        // the timer did during the wait.
        row.GlideTick();
        QCOMPARE(slider->sliderPosition(), held);
        QCOMPARE(slider->value(), valueWhenTaken);
        // The held thumb pauses the movement but not the timer; were it stopped, nothing would
        // take the glide up again after the release.
        QVERIFY(row.timer()->isActive());
        QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(20, 0));
        // The release turns the held position into the value, and the next tick steps down from
        // that.
        QCOMPARE(slider->value(), held);
        row.GlideTick();
        QCOMPARE(slider->value(), held - 1);
        QTRY_COMPARE_WITH_TIMEOUT(f->valueText(4), QString("-20 %"), kPatience);
    }

private:
    // Asks the style where the thumb is now, in the slider's own coordinates, as the mouse
    // functions take them. The option is filled by hand because QScrollBar's initStyleOption() is
    // protected. Call it after the slider has moved, since an earlier result no longer hits the
    // thumb.
    static QPoint thumbCentre(QScrollBar* slider)
    {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.singleStep = slider->singleStep();
        option.pageStep = slider->pageStep();
        option.subControls = QStyle::SC_All;
        return slider->style()
            ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, slider)
            .center();
    }
};

ZELVARO_TEST_MAIN(TestGlide)
#include "tst_glide.moc"
