#pragma once

#include <QDialog>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>

#include "decoder/table_folders.h"
#include "decoder/tuning_parameter.h"

class CompareWindow;
class CreditsLine;
class FileBrowser;
class LinkLabel;
class MessageSink;
class QLabel;
class QPushButton;
class SettingRow;
class UnseenCommands;
class TablesFromSaves;

// The one window: file browser on the left, the setting rows on the right,
// Extract and Quit below; two unseen buttons run the table tools. Controls
// carry the names that tests and accessibility see (Command3, HScroll1);
// members are named by their role.
class Form1 : public QDialog {
    Q_OBJECT

public:
    // `tables` says where the signature tables are looked for (and where a
    // dropped table goes); `toolFolder` holds the table tools' samples and
    // output; the file browser opens at `startFolder` (where that cannot be
    // listed, home, then the root). Message boxes go to `messages`.
    Form1(zelvaro::TableFolders tables, std::filesystem::path toolFolder, const std::filesystem::path& startFolder,
          MessageSink& messages, QWidget* parent = nullptr);
    ~Form1() override;

    // The selected game file in the folder shown; none when no file is selected.
    std::optional<std::filesystem::path> ChosenFilePath() const;
    // Opens the game file's folder, selects the file and extracts it, as a
    // file named on the command line or dropped on the window is opened.
    void openGameFile(const std::filesystem::path& file);
    // What the command line names: a game file (opened as above), a folder
    // (shown); anything else is refused with a message saying why.
    void openArgument(const std::filesystem::path& path);
    // Copies dropped tables into the player's table folder under their
    // lower-case names, asking before one is replaced, and says what it took.
    void takeTables(const std::vector<std::filesystem::path>& files);
    // Shows `folder` in the file browser; false when it cannot be listed.
    bool openFolder(const std::filesystem::path& folder);
    // How much larger than designed the window is drawn (1: as designed).
    double scale() const { return scale_; }
    // The extracted file's settings as text to paste: its name, then
    // "Caption: value" (or why there is none) per row, as decoded, whatever
    // the sliders show; empty before anything was extracted.
    QString settingsText() const;
    // Sets row `order`'s target and starts its glide.
    void StartGlide(int order, zelvaro::SettingValue value);
    SettingRow& row(int order) const;

    // Opens the window that compares the files of the folder shown (or
    // brings it to the front and compares the folder shown now).
    void compareFolder();
    CompareWindow* compareWindow() const { return compare_.get(); }

    // Opens the dialog that makes the seven tables from the player's own
    // saves, watching the folder shown for them (or brings it to the front).
    void makeTablesFromSaves();
    TablesFromSaves* tablesFromSaves() const { return fromSaves_.get(); }

signals:
    // The user ended the program (Quit, or the frame's close button).
    void quitRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void extract();
    void extractFile(const std::filesystem::path& file);
    void copySettings();
    void noticeMissingTables();

    void createControls();
    void placeControls();
    void setTabOrder();

    zelvaro::TableFolders tables_;
    std::filesystem::path toolFolder_;
    MessageSink& messages_;
    bool shown_ = false;
    bool framed_ = false;  // placed again by the frame the window manager gave it
    double scale_ = 1.0;
    std::optional<std::filesystem::path> extracted_;  // the file last extracted
    QString copyText_;                                // its settings, for Ctrl+C

    UnseenCommands* tableCommands_ = nullptr;
    QPushButton* extractButton_ = nullptr;
    QPushButton* quitButton_ = nullptr;
    FileBrowser* browser_ = nullptr;
    QLabel* promptLabel_ = nullptr;
    LinkLabel* contactLink_ = nullptr;
    CreditsLine* creditsLabel_ = nullptr;
    std::array<SettingRow*, zelvaro::kParameterCount> rows_{};
    std::unique_ptr<CompareWindow> compare_;
    std::unique_ptr<TablesFromSaves> fromSaves_;
};
