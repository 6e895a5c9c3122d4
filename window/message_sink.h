#pragma once

#include <QString>

class QWidget;

// Where the window's message boxes go. The window shows them through this
// seam so that tests can read what would be shown without a modal loop.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A plain note with an OK button alone and no icon.
    virtual void inform(QWidget* parent, const QString& title, const QString& text) = 0;
    // Something went wrong; says what, and with which file.
    virtual void warn(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question with Yes and No, No the default; true for Yes.
    virtual bool ask(QWidget* parent, const QString& title, const QString& text) = 0;
};

// Real, modal message boxes; the event loop (and so every glide) goes on while one is open.
class MessageBoxSink final : public MessageSink {
public:
    void inform(QWidget* parent, const QString& title, const QString& text) override;
    void warn(QWidget* parent, const QString& title, const QString& text) override;
    bool ask(QWidget* parent, const QString& title, const QString& text) override;
};
