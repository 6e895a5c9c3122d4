// The window itself: places, names, fonts, keys, focus, the contact link and ending.
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "window/form_layout.h"
#include "window/setting_row.h"
#include "window_support.h"

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class TestLayout : public QObject {
    Q_OBJECT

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
        const QSize available(static_cast<int>(screen.width() / ratio),
                              static_cast<int>(screen.height() / ratio) - kTaskbar);
        QFont font;
        font.setPointSizeF(points);
        const double scale = form_layout::textScale(font, available);
        const QSize window = form_layout::clientSize(scale) + QSize(form_layout::kFrameRoom, form_layout::kFrameRoom);
        QVERIFY2(window.width() <= available.width() && window.height() <= available.height(),
                 qPrintable(QString("%1x%2 in %3x%4")
                                .arg(window.width())
                                .arg(window.height())
                                .arg(available.width())
                                .arg(available.height())));
        const bool designedFits =
            754 + form_layout::kFrameRoom <= available.width() && 282 + form_layout::kFrameRoom <= available.height();
        if (designedFits && points == 9.0)
            QCOMPARE(scale, 1.0);
        if (designedFits)
            QVERIFY(scale >= 1.0);
        if (points == 18.0 && 2 * 754 + form_layout::kFrameRoom <= available.width() &&
            2 * 282 + form_layout::kFrameRoom <= available.height())
            QCOMPARE(scale, 2.0);
    }

    void init()
    {
        fixture = std::make_unique<WindowFixture>();
        fixture->form->show();
        QVERIFY(QTest::qWaitForWindowActive(fixture->form.get()));
    }
    void cleanup() { fixture.reset(); }

    void windowFrame()
    {
        Form1& form = *fixture->form;
        QCOMPARE(form.objectName(), QString("Form1"));
        QVERIFY(form.windowTitle().contains(ZELVARO_VERSION));
        QCOMPARE(form.size(), QSize(754, 282));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        const Qt::WindowFlags flags = form.windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!form.windowIcon().isNull());
        QCOMPARE(form.windowIcon().pixmap(32, 32).size(), QSize(32, 32));
    }

    void places_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("pixels");
        // Twips / 15, from the window's layout.
        QTest::newRow("Command1 below the client area") << "Command1" << QRect(8, 344, 89, 33);
        QTest::newRow("Command2 below the client area") << "Command2" << QRect(112, 344, 89, 33);
        QTest::newRow("Drive1") << "Drive1" << QRect(8, 216, 297, 21);
        QTest::newRow("File1") << "File1" << QRect(8, 8, 153, 201);
        QTest::newRow("Dir1") << "Dir1" << QRect(168, 8, 137, 201);
        QTest::newRow("Label3 caption") << "Label3" << QRect(320, 72, 81, 17);
        QTest::newRow("HScroll1") << "HScroll1" << QRect(400, 8, 313, 17);
        QTest::newRow("HScroll7") << "HScroll7" << QRect(400, 200, 313, 17);
        QTest::newRow("Label8 value, cut by the edge") << "Label8" << QRect(720, 8, 49, 17);
        QTest::newRow("Label14 value") << "Label14" << QRect(720, 200, 273, 17);
        QTest::newRow("Command3 Extract") << "Command3" << QRect(8, 248, 137, 25);
        QTest::newRow("Command4 Quit") << "Command4" << QRect(168, 248, 137, 25);
        QTest::newRow("Label15 prompt") << "Label15" << QRect(320, 232, 265, 17);
        QTest::newRow("Label17 credits") << "Label17" << QRect(320, 256, 353, 17);
    }
    void places()
    {
        QFETCH(QString, name);
        QFETCH(QRect, pixels);
        QCOMPARE(fixture->find<QWidget>(qPrintable(name))->geometry(), pixels);
    }

    void controlsByName()
    {
        for (int n = 1; n <= 4; ++n)
            QVERIFY(fixture->find<QPushButton>(qPrintable(QString("Command%1").arg(n))));
        for (int n = 1; n <= kRows; ++n) {
            auto* slider = fixture->find<QScrollBar>(qPrintable(QString("HScroll%1").arg(n)));
            QCOMPARE(slider->minimum(), -100);
            QCOMPARE(slider->maximum(), 100);
            QCOMPARE(slider->value(), 0);
            QVERIFY(!slider->hasTracking());
            auto* timer = fixture->find<QTimer>(qPrintable(QString("Timer%1").arg(n)));
            QCOMPARE(timer->interval(), 10);
            QCOMPARE(timer->timerType(), Qt::PreciseTimer);
            QVERIFY(!timer->isActive());
            QCOMPARE(fixture->form->row(n).valueLabel()->text(), QString("0 %"));
        }
        for (int n = 1; n <= 17; ++n)
            QVERIFY(fixture->find<QLabel>(qPrintable(QString("Label%1").arg(n))));
        QVERIFY(fixture->find<QComboBox>("Drive1"));
        QVERIFY(fixture->find<QListWidget>("Dir1"));
        QVERIFY(fixture->find<QListWidget>("File1"));
        QCOMPARE(fixture->find<QLabel>("Label5")->text(), QString("Suspension:"));
        QCOMPARE(fixture->find<QPushButton>("Command3")->text(), QString("Extract"));
        QVERIFY(fixture->find<QPushButton>("Command3")->isDefault());
        QVERIFY(fixture->find<QPushButton>("Command1")->isEnabled());
    }

    // The names tests, accessibility and the layout's places find controls by:
    // each names one object, and the rows' names are the known ones.
    void objectNamesAreUniqueAndKnown()
    {
        QHash<QString, int> uses;
        for (const QObject* o : fixture->form->findChildren<QObject*>())
            if (!o->objectName().isEmpty() && !o->objectName().startsWith("qt_"))
                ++uses[o->objectName()];
        for (auto it = uses.cbegin(); it != uses.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + " names more than one object"));

        QStringList expected{"Command1", "Command2", "Command3", "Command4", "Drive1", "File1", "Dir1"};
        for (int n = 1; n <= 17; ++n)
            expected << QString("Label%1").arg(n);
        for (const char* prefix : {"HScroll", "Timer"})
            for (const int n : {1, 2, 3, 4, 5, 6, 7})
                expected << prefix + QString::number(n);
        for (const QString& name : expected)
            QVERIFY2(uses.contains(name), qPrintable(name + " is missing"));
        QCOMPARE(fixture->form->row(1).valueLabel()->objectName(), QString("Label8"));
        QCOMPARE(fixture->form->row(7).valueLabel()->objectName(), QString("Label14"));
        QCOMPARE(fixture->form->row(7).caption()->objectName(), QString("Label7"));
        QCOMPARE(fixture->find<QLabel>("Label16")->text(), QString(ZELVARO_CONTACT_ADDRESS));
    }

    void textsReadInFull()
    {
        const int clientWidth = fixture->form->width();
        for (auto* label : fixture->form->findChildren<QLabel*>()) {
            const int visible = std::min(label->width(), clientWidth - label->x());
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= visible,
                     qPrintable(label->objectName() + ": " + label->text()));
        }
        for (int n = 1; n <= kRows; ++n) {
            const QLabel* value = fixture->form->row(n).valueLabel();
            const int visible = std::min(value->width(), clientWidth - value->x());
            QVERIFY2(value->fontMetrics().horizontalAdvance("-100 %") <= visible, qPrintable(value->objectName()));
        }
        for (const char* name : {"Command3", "Command4"}) {
            auto* b = fixture->find<QPushButton>(name);
            QVERIFY(b->fontMetrics().horizontalAdvance(b->text()) < b->width());
        }
    }

    void contactLink()
    {
        auto* link = fixture->find<QLabel>("Label16");
        QCOMPARE(link->text(), QString(ZELVARO_CONTACT_ADDRESS));
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(link->font().underline());
        QCOMPARE(link->font().pointSizeF(), 8.25);
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("mailto", &catcher, "open");
        QTest::mouseClick(link, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler("mailto");
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.front(), Form1::contactUrl(ZELVARO_CONTACT_ADDRESS));
        QVERIFY(fixture->form->isVisible());
    }

    void contactUrlIsEncoded_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "me@example.org"
                               << "mailto:me@example.org?subject=Zelvaro";
        QTest::newRow("plus and hash") << "a+b#c@example.org"
                                       << "mailto:a+b%23c@example.org?subject=Zelvaro";
        QTest::newRow("query inside") << "x?subject=evil@example.org"
                                      << "mailto:x%3Fsubject=evil@example.org?subject=Zelvaro";
    }
    void contactUrlIsEncoded()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        QCOMPARE(QString::fromLatin1(Form1::contactUrl(address).toEncoded()), url);
    }

    void tabOrder()
    {
        const QStringList cycle{"Command1", "Command2", "Drive1",   "File1",    "Dir1",
                                "HScroll1", "HScroll2", "HScroll3", "HScroll4", "HScroll5",
                                "HScroll6", "HScroll7", "Command3", "Command4", "Label16"};
        fixture->find<QWidget>("Command1")->setFocus();
        QStringList forward{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < cycle.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(forward, cycle + QStringList{"Command1"});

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
        const WindowFixture unshown;
        QVERIFY(!unshown.form->isVisible());
        for (const char* name : {"Command1", "Command2", "Command3", "Command4"})
            QCOMPARE(unshown.find<QPushButton>(name)->isDefault(), QByteArray(name) == "Command3");
    }

    void opensWithFocusOnTheFileList() { QCOMPARE(QApplication::focusWidget(), fixture->find<QWidget>("File1")); }

    void enterRunsExtractFromEveryControlButAPushButton_data()
    {
        QTest::addColumn<QString>("focus");
        for (const char* name : {"File1", "Dir1", "Drive1", "HScroll3"})
            QTest::newRow(name) << name;
    }
    void enterRunsExtractFromEveryControlButAPushButton()
    {
        QFETCH(QString, focus);
        auto* w = fixture->find<QWidget>(qPrintable(focus));
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(fixture->messages.messages.size(), 1);
        QVERIFY(fixture->messages.messages.front().text.startsWith("No game file is selected."));
    }

    void enterOnAFocusedButtonRunsThatButton()
    {
        QSignalSpy quit(fixture->form.get(), &Form1::quitRequested);
        auto* command4 = fixture->find<QPushButton>("Command4");
        command4->setFocus();
        QTest::keyClick(command4, Qt::Key_Return);
        QCOMPARE(quit.count(), 1);
        QVERIFY(fixture->messages.messages.isEmpty());
    }

    void escapeDoesNothing()
    {
        QSignalSpy quit(fixture->form.get(), &Form1::quitRequested);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(fixture->form.get(), Qt::Key_Escape);
        QVERIFY(fixture->form->isVisible());
        QCOMPARE(quit.count(), 0);
        QVERIFY(fixture->messages.messages.isEmpty());
    }

    void closingDuringAGlideStopsIt()
    {
        QSignalSpy quit(fixture->form.get(), &Form1::quitRequested);
        fixture->form->StartGlide(1, 100);
        fixture->form->StartGlide(7, -100);
        QTRY_VERIFY(fixture->form->row(1).slider()->value() > 0);
        QVERIFY(fixture->form->close());
        QCOMPARE(quit.count(), 1);
        for (int n = 1; n <= kRows; ++n)
            QVERIFY(!fixture->form->row(n).timer()->isActive());
    }

private:
    std::unique_ptr<WindowFixture> fixture;
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
