#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "decoder/table_folders.h"
#include "window/compare/compare_work.h"
#include "window/work/off_thread.h"

class CompareModel;
struct CompareRows;
class ShownRows;
class MessageSink;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class WorkerWord;

// Every game file of a folder side by side: a row per file in the file
// list's order, a column per setting. Decoding runs on the readers behind
// `zelvaro-cli decode --jobs`, off the window's thread, rows filling in as
// they come. Sorting by any column, a filter for names, a reference row
// whose differing cells are marked; Enter or a double-click opens a file in
// the main window, Ctrl+C copies rows as tab-separated text, "Save as CSV..."
// writes what `zelvaro-cli decode --format csv FOLDER` prints.
class CompareWindow : public QWidget {
    Q_OBJECT

public:
    CompareWindow(zelvaro::TableFolders tables, MessageSink& messages, QWidget* parent = nullptr);
    ~CompareWindow() override;

    // Lists and decodes `folder` afresh; `reference` (a file of it, such as
    // the main window's extracted one) becomes the reference row.
    void compare(const std::filesystem::path& folder, const std::optional<std::filesystem::path>& reference = {});
    // Decoding still runs.
    bool isDecoding() const;
    // Stops the decoding; the rows read so far stay.
    void stop();
    // The shown rows (sorted, filtered) that are selected, as tab-separated
    // text with a header row, as Ctrl+C copies them.
    QString selectedRowsText() const;
    // Writes every file of the folder in listing order, as `zelvaro-cli
    // decode --format csv FOLDER` prints it, whole or not at all: once the
    // decoding is done, the files it did not reach (it was stopped) read on
    // the readers, off the window's thread. csvSaved() tells how it ended
    // (false: stopped, or not written, and a message says why).
    void saveCsv(const std::filesystem::path& file);
    // What Save as CSV offers for `folder`: "<folder>/<its name>.csv".
    static std::filesystem::path csvSuggestion(const std::filesystem::path& folder);
    // `file` as the CSV to write: ".csv" added when its name has no extension.
    static std::filesystem::path withCsvExtension(std::filesystem::path file);
    // Makes the row of `file` the reference.
    void setReference(const std::filesystem::path& file);
    // Runs on reader `job` before it reads block `block` of the next
    // comparison (tests hold a reader back with it).
    void setBeforeBlock(compare_work::BeforeBlock hook) { beforeBlock_ = std::move(hook); }

signals:
    // The player asked to open `file` in the main window.
    void openRequested(const std::filesystem::path& file);
    void csvSaved(bool saved);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeDecoded();
    void startSaving();
    void takeSaved();
    void finish();
    void openCurrent();
    void copyRows();
    void chooseCsvFile();
    void showTableMenu(const QPoint& at);
    void updateStatus();
    void updateSpans();
    void fitColumns();

    zelvaro::TableFolders tables_;
    MessageSink& messages_;
    CompareModel* model_;
    ShownRows* shownRows_;
    QLineEdit* filter_;
    QTableView* table_;
    QProgressBar* progress_;
    QPushButton* stopButton_;
    QPushButton* saveButton_;
    QLabel* status_;
    QLabel* empty_;                       // in the rows' place when the folder holds no game file
    WorkerWord* rowsWait_;                // the decoding's word: rows wait, or it is done
    WorkerWord* saveMoved_;               // the save's word: its progress, or its end
    bool decodingNow_ = false;            // from compare() until the last row is in
    std::unique_ptr<CompareRows> taken_;  // what the decoding delivered, on its way to the model

    compare_work::BeforeBlock beforeBlock_;
    std::shared_ptr<compare_work::Decoding> decoding_;
    off_thread::Work worker_;       // lists and reads the folder
    std::filesystem::path saveTo_;  // a save asked for, started once the decoding is done
    bool shown_ = false;
    std::shared_ptr<compare_work::Saving> saving_;
    off_thread::Work saver_;  // writes the CSV
};
