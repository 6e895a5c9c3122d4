#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>
#include <map>
#include <utility>

class FolderWatch;
class MessageSink;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// "Make tables from saves...": walks the player through one set of 101
// saves. It says what to set for sample k, watches the folder the game saves
// into, and takes each new save there as sample k: a copy into a samples
// folder of its own (the game's file is never moved or changed), checked at
// once against sample k - 1. What it has taken stays, so that it resumes at
// the first missing sample. With all 101 it makes the seven tables, installs
// them (asking before it replaces any), and shows one sample decoded with
// them. What to set and every check are the table tools' (tools/sample_set.h).
class TablesFromSaves : public QDialog {
    Q_OBJECT

public:
    TablesFromSaves(const std::filesystem::path& gameFolder, std::filesystem::path samplesFolder,
                    std::filesystem::path tableFolder, MessageSink& messages, QWidget* parent = nullptr);
    ~TablesFromSaves() override;

    // The sample asked for (1 ... 101); 102 once all are taken.
    int nextSample() const { return next_; }
    // Says what is going on: the last sample taken, or what is wrong.
    QString status() const;
    // Watches `folder` for the game's saves instead.
    void setGameFolder(const std::filesystem::path& folder);
    const std::filesystem::path& gameFolder() const { return gameFolder_; }
    // How long a save must stand unchanged before it is taken (the game may still be writing it).
    void setSettle(int milliseconds);
    // Looks at the game's folder for a new save now.
    void takeNewSave();
    // Goes back one sample: the last one taken is dropped, to be saved again.
    void back();
    // Makes and installs the tables from the samples taken; false when something stood in the way.
    bool makeTables();

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // The seven tables were installed.
    void tablesMade();

private:
    using Stamp = std::pair<qint64, std::uintmax_t>;  // last written (ms), size
    std::map<std::filesystem::path, Stamp> listSaves() const;
    void showStep();
    void say(const QString& text);
    void chooseFolder();

    std::filesystem::path gameFolder_;
    std::filesystem::path samplesFolder_;
    std::filesystem::path tableFolder_;
    MessageSink& messages_;
    int next_ = 1;
    std::map<std::filesystem::path, Stamp> seen_;  // the saves there when the last one was looked at

    QLineEdit* folderEdit_;
    QPushButton* chooseButton_;
    QLabel* stepLabel_;
    QProgressBar* progress_;
    QLabel* instruction_;
    QLabel* status_;
    QPushButton* backButton_;
    QPushButton* makeButton_;
    QPushButton* closeButton_;
    FolderWatch* watch_;
    QTimer* settle_;
    QTimer* look_ = nullptr;  // where the watch hears no writes
};
