// The window itself: places, names, fonts, keys, focus, the contact link and ending.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <map>

#include "window/browser/file_list.h"
#include "window/common/message_sink.h"
#include "window/common/on_screen.h"
#include "window/common/paths.h"
#include "window/main/form_layout.h"
#include "window/main/link_label.h"
#include "window/main/setting_row.h"
#include "window_support.h"
#include "zelvaro/about.h"

// Checks the main window from outside: its size and place on the screen, the names, places and
// texts of its controls, message boxes, the mail link, keyboard focus and closing. Many tests find
// controls by object name in the fixture f that WindowTest provides; the tests of scaling, message
// boxes and URL encoding call static or free functions and need no control of the window.
// UrlCatcher takes the place of the mail program: while it is registered as the mailto handler, it
// records the URLs that a click would have opened. The table-driven tests pair a _data() method,
// which fills the rows, with the method of the same name that runs once per row.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this slot by its name, given as the string "open", and calls it with
    // a QUrl. Renaming it or changing its argument would still compile, but the handler would no
    // longer be reached.
    void open(const QUrl& url) { urls.append(url); }
};

class TestLayout : public WindowTest {
    Q_OBJECT

public:
    // The tab, Enter and Escape tests read QApplication::focusWidget(), which needs an active
    // window; being exposed is not enough for them.
    TestLayout() : WindowTest(Shown::active) {}

private slots:
    // Every screen from 800x600 to 3840x2160 at device pixel ratios 1 to 3,
    // with the default and a doubled desktop font: the window and its frame
    // fit the free area (in logical pixels, which a ratio makes fewer); the
    // designed size stays where it fits and the font asks for no more.
    void windowFitsEveryScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("points");
        // Five screens, four ratios and two font sizes make 40 rows.
        for (const QSize screen :
             {QSize(800, 600), QSize(1024, 768), QSize(1280, 800), QSize(1920, 1080), QSize(3840, 2160)})
            for (const double ratio : {1.0, 1.5, 2.0, 3.0})
                for (const double points : {9.0, 18.0})
                    QTest::addRow("%dx%d at %.1f, %.0f pt", screen.width(), screen.height(), ratio, points)
                        << screen << ratio << points;
    }
    void windowFitsEveryScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(double, ratio);
        QFETCH(double, points);
        constexpr int kTaskbar = 40;
        // Worked out in logical pixels: 800x600 at ratio 3 leaves 266 x 160, far less than the
        // designed 754 x 282, so the scale has to drop below 1 there. At ratio 1 the same screen
        // leaves 800 x 560.
        const QSize available(static_cast<int>(screen.width() / ratio),
                              static_cast<int>(screen.height() / ratio) - kTaskbar);
        QFont font;
        font.setPointSizeF(points);
        const double scale = form_layout::textScale(font, available);
        // The scale applies to the client area alone; the room for the frame is added unscaled
        // afterwards.
        const QSize window = form_layout::clientSize(scale) + QSize(form_layout::kFrameRoom, form_layout::kFrameRoom);
        QVERIFY2(window.width() <= available.width() && window.height() <= available.height(),
                 qPrintable(QString("%1x%2 in %3x%4")
                                .arg(window.width())
                                .arg(window.height())
                                .arg(available.width())
                                .arg(available.height())));
        // 754 x 282 is the designed client size, the one windowFrame() finds on the real window.
        const bool designedFits =
            754 + form_layout::kFrameRoom <= available.width() && 282 + form_layout::kFrameRoom <= available.height();
        // 9 points is the font the design was made for, so where the window fits the scale must be
        // exactly 1, with no rounding left over.
        if (designedFits && points == 9.0)
            QCOMPARE(scale, 1.0);
        // Where the designed size fits, a larger font may enlarge the window, but nothing may
        // shrink it.
        if (designedFits)
            QVERIFY(scale >= 1.0);
        // 18 points is twice 9 and asks for scale 2, a client area of 1508 x 564. A 3840x2160
        // screen at ratio 3 is 1280 wide, too narrow for that, so no exact scale is demanded
        // there.
        if (points == 18.0 && 2 * 754 + form_layout::kFrameRoom <= available.width() &&
            2 * 282 + form_layout::kFrameRoom <= available.height())
            QCOMPARE(scale, 2.0);
    }

    // The window opens in the middle of its screen's free area: offscreen,
    // with room left for a frame it does not get; under a window manager
    // (openbox, scripts/xcb-tests), the frame it gets centred within 2 px.
    void windowOpensCentred()
    {
        const QRect free = f->form->screen()->availableGeometry();
        // Measured anew at each call, because a window manager may still move the window while the
        // test waits.
        const auto off = [&] { return f->form->frameGeometry().center() - free.center(); };
        const auto said = [&] { return qPrintable(QString("%1,%2 off the centre").arg(off().x()).arg(off().y())); };
        if (QGuiApplication::platformName() == "offscreen") {
            QVERIFY2(off().manhattanLength() <= 30, said());
            return;
        }
        // The frame arrives some time after the window is shown, and until then frameGeometry()
        // has the size of the window itself. If none comes there is nothing to centre by, so the
        // test is skipped and not failed.
        if (!QTest::qWaitFor([this] { return f->form->frameGeometry().size() != f->form->size(); }, kPatience))
            QSKIP("no window manager gave the window a frame");
        QTRY_VERIFY2(std::abs(off().x()) <= 2 && std::abs(off().y()) <= 2, said());
    }

    void windowFrame()
    {
        Form1& form = *f->form;
        QCOMPARE(form.objectName(), QString("Form1"));
        QVERIFY(form.windowTitle().contains(ZELVARO_VERSION));
        QCOMPARE(form.size(), QSize(754, 282));
        // Equal limits mean that the user cannot resize the window, which the fixed places of its
        // controls rely on.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        const Qt::WindowFlags flags = form.windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // A tool window: kept out of the taskbar where the platform allows.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QCOMPARE(form.windowTitle(), QString("Zelvaro " ZELVARO_VERSION));
        // Its own icon: 32 x 32, at most 16 colours beside the transparent ones.
        const QIcon icon = form.windowIcon();
        QVERIFY(!icon.isNull());
        // The icon must offer this one size, so the pixmap taken below is the drawn image and not
        // a scaled one with blended colours.
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
        const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    colours.insert(image.pixel(x, y));
        // More than one colour shows that something is drawn; an empty or evenly filled icon would
        // otherwise pass the upper limit.
        QVERIFY2(colours.size() > 1 && colours.size() <= 16, qPrintable(QString::number(colours.size())));
    }

    void places_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("pixels");
        // Every place of the window's layout, in twips, as written down for it; 15 twips make a pixel.
        const auto twips = [](int left, int top, int width, int height) {
            // The divisions are whole for all the rows below, so nothing is rounded: Label1 at
            // 4800, 120 with 1095 x 255 becomes 320, 8 with 73 x 17 pixels.
            return QRect(left / 15, top / 15, width / 15, height / 15);
        };
        // 5160 / 15 = 344 lies below the client height of 282: the two buttons are out of sight,
        // yet they are real controls, enabled and part of the tab order.
        QTest::newRow("Command1 below the client area") << "Command1" << twips(120, 5160, 1335, 495);
        QTest::newRow("Command2 below the client area") << "Command2" << twips(1680, 5160, 1335, 495);
        QTest::newRow("Drive1") << "Drive1" << twips(120, 3240, 4455, 315);
        QTest::newRow("File1") << "File1" << twips(120, 120, 2295, 3015);
        QTest::newRow("Dir1") << "Dir1" << twips(2520, 120, 2055, 3015);
        QTest::newRow("Label1 caption") << "Label1" << twips(4800, 120, 1095, 255);
        QTest::newRow("Label2 caption") << "Label2" << twips(4800, 600, 1215, 255);
        QTest::newRow("Label3 caption") << "Label3" << twips(4800, 1080, 1215, 255);
        QTest::newRow("Label4 caption") << "Label4" << twips(4800, 1560, 1335, 255);
        QTest::newRow("Label5 caption") << "Label5" << twips(4800, 2040, 1215, 255);
        QTest::newRow("Label6 caption") << "Label6" << twips(4800, 2520, 1335, 255);
        QTest::newRow("Label7 caption") << "Label7" << twips(4800, 3000, 855, 255);
        QTest::newRow("HScroll1") << "HScroll1" << twips(6000, 120, 4695, 255);
        QTest::newRow("HScroll2") << "HScroll2" << twips(6000, 600, 4695, 255);
        QTest::newRow("HScroll3") << "HScroll3" << twips(6000, 1080, 4695, 255);
        QTest::newRow("HScroll4") << "HScroll4" << twips(6000, 1560, 4695, 255);
        QTest::newRow("HScroll5") << "HScroll5" << twips(6000, 2040, 4695, 255);
        QTest::newRow("HScroll6") << "HScroll6" << twips(6000, 2520, 4695, 255);
        QTest::newRow("HScroll7") << "HScroll7" << twips(6000, 3000, 4695, 255);
        // It starts at pixel 720 and is 49 wide, but the window ends at 754, which leaves 34
        // pixels in sight. The value labels below start at the same place and are cut as well.
        QTest::newRow("Label8 value, cut by the edge") << "Label8" << twips(10800, 120, 735, 255);
        QTest::newRow("Label9 value") << "Label9" << twips(10800, 600, 2175, 255);
        QTest::newRow("Label10 value") << "Label10" << twips(10800, 1080, 1815, 255);
        QTest::newRow("Label11 value") << "Label11" << twips(10800, 1560, 2535, 255);
        QTest::newRow("Label12 value") << "Label12" << twips(10800, 2040, 3135, 255);
        QTest::newRow("Label13 value") << "Label13" << twips(10800, 2520, 2535, 255);
        QTest::newRow("Label14 value") << "Label14" << twips(10800, 3000, 4095, 255);
        QTest::newRow("Command3 Extract") << "Command3" << twips(120, 3720, 2055, 375);
        QTest::newRow("Command4 Quit") << "Command4" << twips(2520, 3720, 2055, 375);
        QTest::newRow("Label15 prompt") << "Label15" << twips(4800, 3480, 3975, 255);
        QTest::newRow("Label16 mail link") << "Label16" << twips(8760, 3480, 1335, 255);
        QTest::newRow("Label17 credits") << "Label17" << twips(4800, 3840, 5295, 255);
    }
    void places()
    {
        QFETCH(QString, name);
        QFETCH(QRect, pixels);
        const QRect placed = f->find<QWidget>(qPrintable(name))->geometry();
        if (name == "Label16") {
            // A configured address longer than its place may take the room up to the window's edge.
            QCOMPARE(placed.topLeft(), pixels.topLeft());
            QCOMPARE(placed.height(), pixels.height());
            // The place is 89 pixels wide from x = 584. right() is the last pixel inside, so the
            // label may grow to 170 pixels, ending at 753 in a window 754 wide.
            QVERIFY(placed.width() >= pixels.width() && placed.right() < f->form->width());
            return;
        }
        QCOMPARE(placed, pixels);
    }

    void controlsByName()
    {
        for (int n = 1; n <= 4; ++n)
            QVERIFY(f->find<QPushButton>(qPrintable(QString("Command%1").arg(n))));
        for (int n = 1; n <= kRows; ++n) {
            auto* slider = f->find<QScrollBar>(qPrintable(QString("HScroll%1").arg(n)));
            QCOMPARE(slider->minimum(), -100);
            QCOMPARE(slider->maximum(), 100);
            QCOMPARE(slider->value(), 0);
            // Without tracking, a dragged thumb changes the value on release and not on the way;
            // the glide tests count on this.
            QVERIFY(!slider->hasTracking());
            auto* timer = f->find<QTimer>(qPrintable(QString("Timer%1").arg(n)));
            QCOMPARE(timer->interval(), 10);
            // Qt's default timer type is coarse and may stray from the interval by some per cent,
            // which a steady glide at 10 ms does not want.
            QCOMPARE(timer->timerType(), Qt::PreciseTimer);
            QVERIFY(!timer->isActive());
            QCOMPARE(f->form->row(n).valueLabel()->text(), QString("0 %"));
        }
        for (int n = 1; n <= 17; ++n)
            QVERIFY(f->find<QLabel>(qPrintable(QString("Label%1").arg(n))));
        QVERIFY(f->find<QComboBox>("Drive1"));
        QVERIFY(f->find<QListView>("Dir1"));
        QVERIFY(f->find<QListView>("File1"));
        QCOMPARE(f->find<QLabel>("Label5")->text(), QString("Suspension:"));
        QCOMPARE(f->find<QPushButton>("Command3")->text(), QString("Extract"));
        QVERIFY(f->find<QPushButton>("Command3")->isDefault());
        QVERIFY(f->find<QPushButton>("Command1")->isEnabled());
    }

    // The names tests, accessibility and the layout's places find controls by:
    // each names one object, and the rows' names are the known ones.
    void objectNamesAreUniqueAndKnown()
    {
        QHash<QString, int> uses;
        // Names that begin with qt_ are Qt's own, for inner parts such as a list's viewport, and
        // come up once in each widget that has such a part. They are left out of the count.
        for (const QObject* o : f->form->findChildren<QObject*>())
            if (!o->objectName().isEmpty() && !o->objectName().startsWith("qt_"))
                ++uses[o->objectName()];
        // findChildren() goes through all levels, so a name used deep inside another control
        // counts too. With a name used twice, a lookup could return either object.
        for (auto it = uses.cbegin(); it != uses.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + " names more than one object"));

        QStringList expected{"Command1", "Command2", "Command3", "Command4", "Drive1", "File1", "Dir1"};
        for (int n = 1; n <= 17; ++n)
            expected << QString("Label%1").arg(n);
        for (const char* prefix : {"HScroll", "Timer"})
            for (const int n : {1, 2, 3, 4, 5, 6, 7})
                expected << prefix + QString::number(n);
        // Checks that the known names are there, 38 in all: 7 listed, 17 labels and 7 each of
        // sliders and timers. Further names are allowed as long as they are unique.
        for (const QString& name : expected)
            QVERIFY2(uses.contains(name), qPrintable(name + " is missing"));
        // Row n has its caption in Label n and its value in Label n + 7, so row 1 shows its value
        // in Label8 and row 7 in Label14.
        QCOMPARE(f->form->row(1).valueLabel()->objectName(), QString("Label8"));
        QCOMPARE(f->form->row(7).valueLabel()->objectName(), QString("Label14"));
        QCOMPARE(f->form->row(7).caption()->objectName(), QString("Label7"));
        QCOMPARE(f->find<QLabel>("Label16")->text(), QString(ZELVARO_CONTACT_ADDRESS));
    }

    void textsAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const char* const captions[] = {"Engine tuning:", "Brake balance:", "Steering speed:", "Gear ratios:",
                                        "Suspension:",    "Aerodynamics:",  "Tires:"};
        for (int n = 1; n <= 7; ++n) {
            // Rows count from 1 and the array from 0, hence n - 1: Label5 takes captions[4],
            // "Suspension:".
            QTest::addRow("Label%d", n) << QString("Label%1").arg(n) << captions[n - 1];
            QTest::addRow("Label%d", n + 7) << QString("Label%1").arg(n + 7) << "0 %";
        }
        QTest::newRow("Command1") << "Command1"
                                  << "Command1";
        QTest::newRow("Command2") << "Command2"
                                  << "Command2";
        QTest::newRow("Command3") << "Command3"
                                  << "Extract";
        QTest::newRow("Command4") << "Command4"
                                  << "Quit";
        QTest::newRow("Label15") << "Label15"
                                 << "If you have any comments or sugestions, then mail me:";
        QTest::newRow("Label16") << "Label16" << ZELVARO_CONTACT_ADDRESS;
        QTest::newRow("Label17") << "Label17"
                                 << "Special thanx to: Morvik and Quellan";
    }
    // The window's own texts, as they stand, spelling included.
    void textsAsWritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QWidget* w = f->find<QWidget>(qPrintable(name));
        // A name in the table must belong to a label or a button. For any other kind of control
        // both casts give null, and the call to text() would go through it.
        const QString shown =
            qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text() : qobject_cast<QAbstractButton*>(w)->text();
        QCOMPARE(shown, text);
    }

    // A window wider or taller than the screen's free area opens at its
    // top left, never with an edge off the screen; a smaller one centred.
    void aWindowOpensOnTheScreen()
    {
        // Has no other use than to tell which screen a new window would belong to, and so which
        // free area to measure against.
        QWidget probe;
        const QRect free = probe.screen()->availableGeometry();
        // The first size exceeds the free area both ways, so checking the width is enough to tell
        // the two cases apart below.
        for (const QSize size : {free.size() + QSize(300, 200), QSize(200, 100)}) {
            QWidget window;
            window.resize(size);
            // The window is not shown before or after, so its position is read just as
            // placeOnScreen() set it, with no window manager in between.
            placeOnScreen(window, false);
            const bool larger = size.width() > free.width();
            QVERIFY(window.x() >= free.left() && window.y() >= free.top());
            if (larger)
                QCOMPARE(window.pos(), free.topLeft());
            else
                QVERIFY(std::abs(window.frameGeometry().center().x() - free.center().x()) <= 20);
        }
    }

    // "gotowe" and the other boxes: what each kind shows, without running one.
    void messageBoxes()
    {
        // makeBox() hands the box over without running it; a box that ran would wait here for an
        // answer.
        const auto inform = MessageBoxSink::makeBox(MessageBoxSink::Kind::inform, nullptr, "Zelvaro", "gotowe");
        QCOMPARE(inform->icon(), QMessageBox::NoIcon);
        QCOMPARE(inform->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(inform->text(), QString("gotowe"));
        QCOMPARE(inform->windowTitle(), QString("Zelvaro"));
        const auto warn = MessageBoxSink::makeBox(MessageBoxSink::Kind::warn, nullptr, "Zelvaro", "x");
        QCOMPARE(warn->icon(), QMessageBox::Warning);
        QCOMPARE(warn->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        const auto ask = MessageBoxSink::makeBox(MessageBoxSink::Kind::ask, nullptr, "Zelvaro", "x");
        QCOMPARE(ask->icon(), QMessageBox::Question);
        QCOMPARE(ask->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        // Enter presses the default button, so a question answered without reading it counts as
        // No.
        QCOMPARE(ask->defaultButton(), ask->button(QMessageBox::No));
    }

    // A long path in a box breaks after its separators, not after "C:" alone,
    // and Ctrl+C on the box copies the path as it was given.
    void aPathInABoxBreaksAtSeparators()
    {
        const QString path = "C:\\users\\steamuser\\AppData\\Local\\Racing\\SavedGames\\Season2026\\Monza\\"
                             "Qualifying\\WetSetupWithMoreDownforce\\Monza_qualifying_lap_12.rp3";
        const auto box = MessageBoxSink::makeBox(MessageBoxSink::Kind::warn, nullptr, "Zelvaro",
                                                 "Cannot read\n" + path + "\n\nIt is too short.");
        // The box has to be shown before its label has the width that the lines are measured
        // against below.
        box->show();
        // This is the object name that QMessageBox itself gives to its text label.
        const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        QVERIFY(label);
        // The label's lines, laid out as it lays them out.
        const QString text = QString(label->text()).replace('\n', QChar::LineSeparator);
        // QTextLayout does not start a new line at a plain newline, so the line separators put in
        // above keep the message's own breaks.
        QTextLayout layout(text, label->font());
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrap);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label->contentsRect().width());
            // The box marks the places where a path may break with zero-width spaces, U+200B. They
            // are taken out here, so that the last character of a line is the one the reader sees.
            lines << text.mid(line.textStart(), line.textLength()).remove(QChar(0x200B)).remove(QChar::LineSeparator);
        }
        layout.endLayout();
        const auto first = lines.indexOf(QRegularExpression("^C:.*"));
        const auto last = lines.indexOf(QRegularExpression(".*\\.rp3$"));
        // The path must take up more than one line; with first equal to last the loop below would
        // check nothing and the test would pass.
        QVERIFY2(first >= 0 && last > first, qPrintable(lines.join('|')));
        // The last line is left out, since it ends in the file name. "C:\" has three characters
        // and ends in a separator, so the length check is what rules it out as a line of its own.
        for (auto i = first; i < last; ++i)
            QVERIFY2(lines[i].size() > 3 && lines[i].endsWith('\\'), qPrintable(lines.join('|')));
        // Never between two separators in a row (a share's \\server, a link's //).
        const QString doubled = MessageBoxSink::makeBox(MessageBoxSink::Kind::warn, nullptr, "Zelvaro",
                                                        "\\\\server\\share or mailto://host/x")
                                    ->text();
        QVERIFY(!doubled.contains(QString("\\") + QChar(0x200B) + "\\"));
        QVERIFY(!doubled.contains(QString("/") + QChar(0x200B) + "/"));
        QVERIFY(doubled.contains(QString("server\\") + QChar(0x200B) + "share"));  // a single one still breaks
#ifdef Q_OS_WIN
        // Windows boxes copy their text with Ctrl+C; elsewhere Qt's do not.
        QApplication::clipboard()->clear();
        QTest::keySequence(box.get(), QKeySequence::Copy);
        // The newlines on both sides show that the path was copied whole, and a U+200B left
        // anywhere inside it would keep it from matching.
        QVERIFY2(QApplication::clipboard()->text().contains("\n" + path + "\n"),
                 qPrintable(QApplication::clipboard()->text()));
#endif
    }

    // The marks above capitals reach beyond the font's ascent, where a row
    // sized by it, or a text engine that clips there (GDI under wine, see
    // chooseTextEngine), cuts them off: "ŠKODA" drawn as "SKODA". Drawn in
    // File1's rows, a name with the marks has more ink than one without.
    void marksOnCapitalsAreDrawnInTheLists_data()
    {
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QString>("bare");
        QTest::newRow("caron") << QString::fromUtf8("ŠKODA Octavia.rp3") << QString("SKODA Octavia.rp3");
        // The two names differ in the first letter alone; the marks on the small letters stand in
        // both and cancel out.
        QTest::newRow("dot above") << QString::fromUtf8("Żółw.rp3") << QString::fromUtf8("Zółw.rp3");
        QTest::newRow("acute") << QString::fromUtf8("Ćwiczenia.rp3") << QString("Cwiczenia.rp3");
        QTest::newRow("ring") << QString::fromUtf8("Ålring.rp3") << QString("Alring.rp3");
    }
    void marksOnCapitalsAreDrawnInTheLists()
    {
        QFETCH(QString, marked);
        QFETCH(QString, bare);
        for (const QString& name : {marked, bare})
            std::filesystem::copy_file(f->games / "Baseline.rp3", f->games / toFsPath(name));
        auto* files = f->find<FileList>("File1");
        // The files were copied in after the window had listed the folder, so the list is told to
        // read it again, and the test waits until it has.
        QTest::keyClick(files, Qt::Key_F5);
        QVERIFY(untilListed(files));
        // A selected row has a highlight for background, which would upset the comparison of the
        // two names.
        files->selectionModel()->clear();
        f->find<QWidget>("Command3")->setFocus();  // no focus frame over the rows
        // Pixels of the text's colour: neither the row's background nor a highlight.
        const auto ink = [files](const QString& name) {
            const int row = rowOf(files, name);
            if (row < 0)
                return -1;
            // visualRect() is relative to the viewport, and a row scrolled out of it could not be
            // grabbed.
            files->scrollTo(files->model()->index(row, 0));
            const QImage image = files->viewport()->grab(files->visualRect(files->model()->index(row, 0))).toImage();
            std::map<int, int> grays;  // the commonest is the background
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ++grays[qGray(image.pixel(x, y))];
            // Takes the background from the picture itself, as the gray found most often, so the
            // test holds for light and dark colour schemes alike.
            const int background =
                std::max_element(grays.begin(), grays.end(), [](auto a, auto b) { return a.second < b.second; })->first;
            int drawn = 0;
            // A pixel counts as ink when its gray is more than 60 away from the background, which
            // leaves out the faintest edges of smoothed letters.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    drawn += std::abs(qGray(image.pixel(x, y)) - background) > 60;
            return drawn;
        };
        // The letters are otherwise the same, so any surplus comes from the mark. If it is cut
        // off, both counts are equal and the test fails.
        QVERIFY2(ink(marked) > ink(bare), qPrintable(QString("%1 against %2").arg(ink(marked)).arg(ink(bare))));
    }

    // No two controls placed on the window cover each other (an eighth row
    // added to the parameter table must find room, not land on a label); a
    // label counts by its text, where the places leave its box a pixel wider.
    void noTwoControlsOverlap()
    {
        QList<std::pair<QString, QRect>> placed;
        // Takes the window's direct children; the inner parts of a list or combo box lie on top of
        // their own parent and would count as overlaps.
        for (auto* w : f->form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Hidden controls cover nothing, and a child that is a window of its own is not placed
            // within this one.
            if (!w->isVisible() || w->isWindow())
                continue;
            QRect r = w->geometry();
            if (const auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                // Shrinks the label to the width of its text, but no further out than its box.
                // Label2 spans pixels 320 to 400 while HScroll2 starts at 400, so the whole boxes
                // would touch although the texts do not.
                const QSize text(label->fontMetrics().horizontalAdvance(label->text()), r.height());
                r = QStyle::alignedRect(label->layoutDirection(), label->alignment(), text.boundedTo(r.size()), r);
            }
            placed.push_back({w->objectName(), r});
        }
        // Guards against passing with nothing to compare, for instance if the window were not
        // visible and the loop had skipped its controls.
        QVERIFY(placed.size() > 20);
        // Starting j after i compares each pair once and no control with itself.
        for (qsizetype i = 0; i < placed.size(); ++i)
            for (qsizetype j = i + 1; j < placed.size(); ++j)
                QVERIFY2(!placed[i].second.intersects(placed[j].second),
                         qPrintable(QString("%1 (%2,%3 %4x%5) and %6 (%7,%8 %9x%10)")
                                        .arg(placed[i].first)
                                        .arg(placed[i].second.x())
                                        .arg(placed[i].second.y())
                                        .arg(placed[i].second.width())
                                        .arg(placed[i].second.height())
                                        .arg(placed[j].first)
                                        .arg(placed[j].second.x())
                                        .arg(placed[j].second.y())
                                        .arg(placed[j].second.width())
                                        .arg(placed[j].second.height())));
    }

    void textsReadInFull()
    {
        const int clientWidth = f->form->width();
        for (auto* label : f->form->findChildren<QLabel*>()) {
            // The part of a label beyond the window's edge cannot be read. For Label8 that leaves
            // min(49, 754 - 720) = 34 pixels for its text.
            const int visible = std::min(label->width(), clientWidth - label->x());
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= visible,
                     qPrintable(label->objectName() + ": " + label->text()));
        }
        // The labels show "0 %" at this point, so the loop above says nothing about longer values.
        // "-100 %" has the most characters that the range of -100 to 100 can produce.
        for (int n = 1; n <= kRows; ++n) {
            const QLabel* value = f->form->row(n).valueLabel();
            const int visible = std::min(value->width(), clientWidth - value->x());
            QVERIFY2(value->fontMetrics().horizontalAdvance("-100 %") <= visible, qPrintable(value->objectName()));
        }
        for (const char* name : {"Command3", "Command4"}) {
            auto* b = f->find<QPushButton>(name);
            QVERIFY(b->fontMetrics().horizontalAdvance(b->text()) < b->width());
        }
    }

    void contactLink()
    {
        auto* link = f->find<QLabel>("Label16");
        QCOMPARE(link->text(), QString(ZELVARO_CONTACT_ADDRESS));
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(link->font().underline());
        QCOMPARE(link->font().pointSizeF(), 8.25);
        // Its own family where the system has it, else the window's (never one to search a fallback for).
        QCOMPARE(link->font().family(),
                 form_layout::isInstalled("MS Sans Serif") ? QString("MS Sans Serif") : f->form->font().family());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

        UrlCatcher catcher;
        // From here on a mailto link goes to the catcher, so the click starts no mail program.
        QDesktopServices::setUrlHandler("mailto", &catcher, "open");
        QTest::mouseClick(link, Qt::LeftButton);
        // Taken off before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the handler pointing at a catcher that is gone.
        QDesktopServices::unsetUrlHandler("mailto");
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.front(), LinkLabel::mailUrl(ZELVARO_CONTACT_ADDRESS, "Zelvaro"));
        // Following the link must leave the window open.
        QVERIFY(f->form->isVisible());
    }

    void contactUrlIsEncoded_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "me@example.org"
                               << "mailto:me@example.org?subject=Zelvaro";
        // A bare # would begin a URL's fragment and cut the address short, so it turns into %23;
        // the plus sign may stay as it is.
        QTest::newRow("plus and hash") << "a+b#c@example.org"
                                       << "mailto:a+b%23c@example.org?subject=Zelvaro";
        // The question mark inside the address becomes %3F, so the one real query is the subject
        // that mailUrl() adds itself.
        QTest::newRow("query inside") << "x?subject=evil@example.org"
                                      << "mailto:x%3Fsubject=evil@example.org?subject=Zelvaro";
    }
    void contactUrlIsEncoded()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        QCOMPARE(QString::fromLatin1(LinkLabel::mailUrl(address, "Zelvaro").toEncoded()), url);
    }

    void tabOrder()
    {
        const QStringList cycle{"Command1", "Command2", "Drive1",   "File1",    "Dir1",
                                "HScroll1", "HScroll2", "HScroll3", "HScroll4", "HScroll5",
                                "HScroll6", "HScroll7", "Command3", "Command4", "Label16"};
        f->find<QWidget>("Command1")->setFocus();
        QStringList forward{QApplication::focusWidget()->objectName()};
        // Fifteen stops and fifteen presses of Tab: the last one must come back to Command1, which
        // proves that the cycle closes and has no further stop.
        for (int i = 0; i < cycle.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(forward, cycle + QStringList{"Command1"});

        // The forward round has left the focus on Command1, so two steps back pass over the start
        // to the end of the cycle.
        QStringList backward{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            backward << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(backward, (QStringList{"Command1", "Label16", "Command4"}));
    }

    // Extract is the default button from the start, not only once shown or
    // once Enter has been pressed; no other button is.
    void extractIsTheDefaultBeforeTheWindowIsShown()
    {
        // A second window of the test's own, which is not shown, since the one in f is already on
        // the screen and could have had its default button set by that.
        const WindowFixture unshown;
        QVERIFY(!unshown.form->isVisible());
        // QByteArray compares the characters; two plain char pointers would be compared by
        // address.
        for (const char* name : {"Command1", "Command2", "Command3", "Command4"})
            QCOMPARE(unshown.find<QPushButton>(name)->isDefault(), QByteArray(name) == "Command3");
    }

    void opensWithFocusOnTheFileList()
    {
        QCOMPARE(QApplication::focusWidget(), f->find<QWidget>("File1"));
    }

    void enterRunsExtractFromEveryControlButAPushButton_data()
    {
        QTest::addColumn<QString>("focus");
        for (const char* name : {"File1", "Dir1", "Drive1", "HScroll3"})
            QTest::newRow(name) << name;
    }
    void enterRunsExtractFromEveryControlButAPushButton()
    {
        QFETCH(QString, focus);
        auto* w = f->find<QWidget>(qPrintable(focus));
        w->setFocus();
        // The key goes to the focused control first. A list or combo box that kept Return for
        // itself would leave the message list empty.
        QTest::keyClick(w, Qt::Key_Return);
        // One message means that extraction ran once. Focus alone selects no file, so it ends with
        // this complaint and writes nothing the test would have to clean up.
        QCOMPARE(f->messages.messages.size(), 1);
        QVERIFY(f->messages.messages.front().text.startsWith("No game file is selected."));
    }

    void enterOnAFocusedButtonRunsThatButton()
    {
        QSignalSpy quit(f->form.get(), &Form1::quitRequested);
        auto* command4 = f->find<QPushButton>("Command4");
        command4->setFocus();
        QTest::keyClick(command4, Qt::Key_Return);
        QCOMPARE(quit.count(), 1);
        // Extraction would have left a message, as in the test above, so an empty list shows that
        // Enter did not go to the default button as well.
        QVERIFY(f->messages.messages.isEmpty());
    }

    void escapeDoesNothing()
    {
        QSignalSpy quit(f->form.get(), &Form1::quitRequested);
        // Sent to the focused control and then to the window itself, as a control could swallow
        // the key and hide what the window does with it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(f->form.get(), Qt::Key_Escape);
        QVERIFY(f->form->isVisible());
        QCOMPARE(quit.count(), 0);
        QVERIFY(f->messages.messages.isEmpty());
    }

    void closingDuringAGlideStopsIt()
    {
        QSignalSpy quit(f->form.get(), &Form1::quitRequested);
        f->form->StartGlide(1, 100);
        f->form->StartGlide(7, -100);
        // Waits until row 1 has really moved. With up to 100 steps to go at 10 ms each, the close
        // below falls in the middle of both glides.
        QTRY_VERIFY_WITH_TIMEOUT(f->form->row(1).slider()->value() > 0, kPatience);
        // close() returns false if the window refuses, so this also checks that a running glide
        // does not hold it open.
        QVERIFY(f->form->close());
        QCOMPARE(quit.count(), 1);
        // Goes through all the rows, not just the two started, since a timer left running would go
        // on moving a slider of a closed window.
        for (int n = 1; n <= kRows; ++n)
            QVERIFY(!f->form->row(n).timer()->isActive());
    }
};

// The moc file included after this line holds the meta-object code of both Q_OBJECT classes above.
// As they are defined in a .cpp file, the program would not link without it.
ZELVARO_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
