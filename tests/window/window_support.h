#pragma once

// Fixtures for the window tests: a message seam that records, and the demo data in temporary folders.

#include <QList>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <memory>

#include "demo/demo_data.h"
#include "support/demo_folders.h"
#include "support/gate.h"
#include "support/own_home.h"
#include "support/temp_dir.h"
#include "window/browser/browser_list.h"
#include "window/browser/file_list.h"
#include "window/common/message_sink.h"
#include "window/main/form1.h"

class RecordingSink final : public MessageSink {
public:
    struct Message {
        bool warning;
        QString title;
        QString text;
    };
    void inform(QWidget*, const QString& title, const QString& text) override { messages.append({false, title, text}); }
    void warn(QWidget*, const QString& title, const QString& text) override { messages.append({true, title, text}); }
    bool ask(QWidget*, const QString&, const QString& text) override
    {
        questions.append(text);
        return answer;
    }

    bool warnOffering(QWidget* parent, const QString& title, const QString& text, const QString& action) override
    {
        warn(parent, title, text);
        offers.append(action);
        return takeOffer;
    }

    QList<Message> messages;
    QStringList questions;
    QStringList offers;      // the buttons offered beside OK
    bool answer = true;      // what every question is answered
    bool takeOffer = false;  // whether an offered button is pressed
};

// How long a test waits for what comes at once or within about a second (a
// listing, the watch's notice, a glide): a bound on a hang, not a measure.
// Under wine beside a full build, a listing of a few names has taken tens of
// seconds; what the tests check is that it comes, and in which order.
constexpr int kPatience = 60000;

// How long the program waits for a listing before it goes on without it;
// the tests themselves wait far longer, so that every listing is inline.
extern std::chrono::milliseconds programListingWait;

// The shown texts of a list's rows, trimmed.
QStringList rowTexts(const BrowserList* list);
// The first row whose text matches `text` as `flags` say, or -1.
int rowOf(const BrowserList* list, const QString& text, Qt::MatchFlags flags = Qt::MatchExactly);
// Waits until `files` holds its folder's names (up to kPatience).
bool untilListed(const FileList* files);
// The selected row's text, or a null string.
QString selectedText(const BrowserList* list);

// For its lifetime every listing of the windows waits at `gate` before it
// runs, and the window's thread waits for none: a test lets them through
// one by one. At its end the gate opens and every worker ends.
class ListingsHeld {
public:
    ListingsHeld();
    ~ListingsHeld();
    ListingsHeld(const ListingsHeld&) = delete;
    ListingsHeld& operator=(const ListingsHeld&) = delete;

    zelvaro::testing::Gate gate;

private:
    std::chrono::milliseconds wait_;
};

// A dark theme's palette, as a desktop might set it.
QPalette darkPalette();

// Rows of the window, one per tuning parameter.
inline constexpr int kRows = static_cast<int>(zelvaro::kParameterCount);

// A window on demo tables and demo games; the games folder is the one the window opens at.
struct WindowFixture : zelvaro::testing::DemoFolders {
    WindowFixture();
    ~WindowFixture();

    template <typename T>
    T* find(const char* name) const
    {
        auto* w = form->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Selects `name` in File1 (which must list it).
    void select(const QString& name) const;
    // Waits until no row glides any more.
    bool waitForGlidesToEnd(int timeoutMs = kPatience) const;
    // Runs every glide's remaining ticks now, one after another: for a test
    // that looks at where the sliders end, not at how they get there.
    void finishGlides() const;
    QString valueText(int order) const;

    zelvaro::testing::TempDir tools;
    RecordingSink messages;
    QString previousDirectory;
    std::unique_ptr<Form1> form;
};

// The base of a test class each of whose tests runs on a fresh window, in
// `f`, shown and exposed, or also active (given the keyboard focus) where
// the tests need keys or focus. A test class's own cleanup() runs its own
// steps, then WindowTest::cleanup().
class WindowTest : public QObject {
    Q_OBJECT

public:
    enum class Shown { exposed, active };
    explicit WindowTest(Shown shown = Shown::active) : shown_(shown) {}

protected slots:
    void init();
    void cleanup();

protected:
    std::unique_ptr<WindowFixture> f;

private:
    Shown shown_;
};

// QTEST_MAIN, with the program in a home of its own (OwnHome) from before
// Qt starts, so that Qt too reads and writes only the fixture's settings.
#define ZELVARO_TEST_MAIN(TestObject)                                                                                  \
    QTEST_MAIN_WRAPPER(TestObject, const zelvaro::testing::OwnHome home; QTEST_MAIN_SETUP())
