#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "tools/sample_set.h"
#include "window/work/off_thread.h"

class FolderWatch;
class MessageSink;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// "Make tables from saves...": walks the player through one set of 101
// saves. It says what to set for sample k, watches the folder the game saves
// into, and takes each new save there, once it has stood still for the
// settle, as sample k: a copy into a samples folder of its own (the game's
// file is never moved or changed), checked at once against its neighbours,
// the copy made of the bytes checked. What it has taken stays, so that it
// resumes at the first missing sample. With all 101 it asks for a few check
// saves (tools/sample_set.h: checkSamples), since a slider saved a step off
// leaves no trace in the codes; a check that disagrees names the samples to
// take again. Then it makes the seven tables, installs them (asking before
// it replaces any), and shows one sample decoded with them. Closed, it
// watches nothing. What to set and every check are the table tools'.
class TablesFromSaves : public QDialog {
    Q_OBJECT

public:
    TablesFromSaves(const std::filesystem::path& gameFolder, std::filesystem::path samplesFolder,
                    std::filesystem::path tableFolder, MessageSink& messages, QWidget* parent = nullptr);
    ~TablesFromSaves() override;

    // The first sample missing (1 ... 101); 102 once all are taken.
    int nextSample() const { return next_; }
    // While all are taken and the set is being checked: the sample whose
    // settings the next check save is made with; none otherwise.
    std::optional<int> checkSample() const;
    // The samples a check pointed at, to be taken again (takeAgain()).
    const std::set<int>& toTakeAgain() const { return retake_; }
    // The saves in the game's folder are known, so that the next one made there is taken.
    bool watching() const { return seen_.has_value(); }
    // The tables made from this set are the ones installed.
    bool tablesInstalled() const { return done_; }
    // Says what is going on: the last sample taken, or what is wrong.
    QString status() const;
    // Watches `folder` for the game's saves instead.
    void setGameFolder(const std::filesystem::path& folder);
    // The folder the main window shows: where it is not the one watched, the dialog says so,
    // as the game may save there.
    void setShownFolder(const std::filesystem::path& folder);
    const std::filesystem::path& gameFolder() const { return gameFolder_; }
    // How long a save must stand unchanged before it is taken (the game may still be writing it).
    void setSettle(int milliseconds);
    // Looks at the game's folder for a new save now.
    void takeNewSave();
    // Goes back one sample: the last one taken is dropped, to be saved again.
    void back();
    // Drops the samples a check pointed at, to be saved again.
    void takeAgain();
    // After asking, removes every sample, to begin a set anew.
    void startNewSet();
    // Makes and installs the tables once the set is taken and checked; false when something stood in the way.
    bool makeTables();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

signals:
    // The seven tables were installed.
    void tablesMade();

private:
    using Stamp = std::pair<qint64, std::uintmax_t>;  // last written (ms), size
    using Saves = std::map<std::filesystem::path, Stamp>;
    struct Taken {
        std::filesystem::path name;
        zelvaro::SampleCodes codes;
        int k;
    };

    static Saves listSaves(const std::filesystem::path& folder);
    void resume();
    void pause();
    void look();
    void consider(const Saves& saves);
    void take(const std::filesystem::path& name, const Stamp& stamp);
    void takeSample(const std::filesystem::path& name, const zelvaro::SampleCodes& codes,
                    const std::vector<std::uint8_t>& bytes);
    void takeCheck(const std::filesystem::path& name, const zelvaro::SampleCodes& codes);
    void startChecks();
    void markCareful(int k);
    void showStep();
    void say(const QString& text);
    void sayWaiting();
    void chooseFolder();
    bool installedFromThisSet() const;
    QString samplesSummary() const;
    void countCaptureSaves();

    std::filesystem::path gameFolder_;
    std::filesystem::path samplesFolder_;
    std::filesystem::path tableFolder_;
    MessageSink& messages_;
    int next_ = 1;
    std::set<int> careful_;  // samples refused, taken again or after Back: checked beside
    std::vector<int> checks_;
    std::size_t checked_ = 0;  // of checks_, those that agreed
    std::set<int> retake_;
    bool done_ = false;
    std::optional<Saves> seen_;  // the saves there at the last take; none until listed
    std::optional<std::pair<std::filesystem::path, Stamp>> still_;  // the newest save, as the last look saw it
    std::optional<Taken> lastTaken_;
    bool lookAgain_ = false;  // a change came while a listing ran

    QLineEdit* folderEdit_;
    QPushButton* chooseButton_;
    QLabel* stepLabel_;
    QProgressBar* progress_;
    QLabel* instruction_;
    QLabel* status_;
    QPushButton* backButton_;
    QPushButton* againButton_;
    QPushButton* newSetButton_;
    QPushButton* makeButton_;
    QPushButton* closeButton_;
    FolderWatch* watch_;
    QTimer* settle_;
    QTimer* look_ = nullptr;  // where the watch hears no writes
    std::filesystem::path shownFolder_;
    OffThread<Saves> listing_;
    OffThread<int> counting_;
};
