#pragma once

#include <QObject>
#include <QString>
#include <filesystem>

class CreditsLine;
class MessageSink;
class QPushButton;
class QWidget;
namespace zelvaro {
struct ToolOutcome;
}

// The window's two unseen commands, which run the table tools on their fixed
// folder: Command1 builds the aerodynamics table from the samples there,
// Command2 writes it out as text. Their buttons are children of `window`;
// while one has the focus `line` says what Enter would do; what a tool did
// is said in boxes captioned `title`.
class UnseenCommands : public QObject {
    Q_OBJECT

public:
    UnseenCommands(QWidget* window, CreditsLine* line, MessageSink& messages, QString title,
                   std::filesystem::path toolFolder);

    // The first of the two, which follows the window's last stop in the tab order.
    QPushButton* buildButton() const { return build_; }

private:
    void report(const zelvaro::ToolOutcome& outcome, const QString& what);

    QWidget* window_;
    MessageSink& messages_;
    QString title_;
    std::filesystem::path toolFolder_;
    QPushButton* build_;
    QPushButton* dump_;
};
