#pragma once

#include <QString>
#include <memory>

class QMessageBox;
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
    // A warning with a way on: a button of `action`'s text beside OK, OK the default; true when it was pressed.
    // Where no button can be offered, the warning alone.
    virtual bool warnOffering(QWidget* parent, const QString& title, const QString& text, const QString& action)
    {
        (void)action;
        warn(parent, title, text);
        return false;
    }
};

// Real, modal message boxes; the event loop (and so every glide) goes on while one is open.
class MessageBoxSink final : public MessageSink {
public:
    enum class Kind { inform, warn, ask };
    // The box each kind shows, unshown: its icon, buttons and texts.
    static std::unique_ptr<QMessageBox> makeBox(Kind kind, QWidget* parent, const QString& title, const QString& text);

    void inform(QWidget* parent, const QString& title, const QString& text) override;
    void warn(QWidget* parent, const QString& title, const QString& text) override;
    bool ask(QWidget* parent, const QString& title, const QString& text) override;
    bool warnOffering(QWidget* parent, const QString& title, const QString& text, const QString& action) override;
};
