#pragma once

#include <QDialog>
#include <QUrl>
#include <array>
#include <filesystem>
#include <optional>

#include "decoder/tuning_parameter.h"

class DirectoryList;
class DriveList;
class FileList;
class LinkLabel;
class MessageSink;
class QLabel;
class QPushButton;
class SettingRow;
namespace zelvaro {
struct ToolOutcome;
}

// The one window: file browser on the left, the seven setting rows on the
// right, Extract and Quit below; two unseen buttons run the table tools.
class Form1 : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTwipsPerPixel = 15;
    static constexpr int kClientWidth = 11310 / kTwipsPerPixel;   // 754
    static constexpr int kClientHeight = 4230 / kTwipsPerPixel;   // 282

    // `tableFolder` holds the seven signature tables; `toolFolder` the table
    // tools' samples and output. Message boxes go to `messages`.
    Form1(std::filesystem::path tableFolder, std::filesystem::path toolFolder, MessageSink& messages,
          QWidget* parent = nullptr);
    ~Form1() override;

    // The selected game file in the directory shown; none when no file is selected.
    std::optional<std::filesystem::path> ChosenFilePath() const;
    // Sets row `order`'s target and starts its glide.
    void StartGlide(int order, zelvaro::SettingValue value);
    SettingRow& row(int order) const;

    // "mailto:<address>?subject=Zelvaro", encoded.
    static QUrl contactUrl(const QString& address);

signals:
    // The user ended the program (Quit, or the frame's close button).
    void quitRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void command1Click();
    void command2Click();
    void command3Click();
    void command4Click();
    void label16Click();
    void drive1Change();
    void dir1Change();

    void createControls();
    void placeControls();
    void setTabOrder();
    void reportTool(const zelvaro::ToolOutcome& outcome, const QString& what);

    std::filesystem::path tableFolder_;
    std::filesystem::path toolFolder_;
    MessageSink& messages_;
    bool shown_ = false;

    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    DriveList* Drive1 = nullptr;
    FileList* File1 = nullptr;
    DirectoryList* Dir1 = nullptr;
    QLabel* Label15 = nullptr;
    LinkLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    std::array<SettingRow*, zelvaro::kParameterCount> rows_{};
};
