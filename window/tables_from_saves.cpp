/*
 * Guides the player through a fixed series of saves and builds the tables from them. A change in
 * the game folder starts a short wait, after which takeNewSave compares the folder with seen_,
 * checks the newest new save against the sample before it and copies it into the samples folder.
 * next_ is the number of the sample awaited and goes one past the set's size when all are there;
 * showStep draws the dialog from it and has to follow each change. The last sample leads straight
 * on to makeTables.
 */
#include "window/tables_from_saves.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "decoder/found_name.h"
#include "decoder/game_file.h"
#include "tools/replace_file.h"
#include "tools/sample_names.h"
#include "tools/sample_set.h"
#include "window/browser/folder_watch.h"
#include "window/message_sink.h"
#include "window/paths.h"
#include "window/utf8_text.h"

namespace {

const char* const kTitle = "Make tables from saves";

QString errorText(const zelvaro::FileError& error)
{
    return QString::fromStdString(error.message());
}

}  // namespace

// Builds the widgets, connects the timers and buttons, then finds the place to go on from. The
// order at the end matters: the samples on disk are counted into next_ before showStep reads it,
// and setGameFolder fills seen_ before a look can compare with it.
TablesFromSaves::TablesFromSaves(const std::filesystem::path& gameFolder, std::filesystem::path samplesFolder,
                                 std::filesystem::path tableFolder, MessageSink& messages, QWidget* parent)
    : QDialog(parent),
      samplesFolder_(std::move(samplesFolder)),
      tableFolder_(std::move(tableFolder)),
      messages_(messages),
      folderEdit_(new QLineEdit(this)),
      chooseButton_(new QPushButton(tr("&Choose folder..."), this)),
      stepLabel_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      instruction_(new QLabel(this)),
      status_(new QLabel(this)),
      backButton_(new QPushButton(tr("&Back one sample"), this)),
      makeButton_(new QPushButton(tr("&Make the tables"), this)),
      closeButton_(new QPushButton(tr("Close"), this)),
      watch_(new FolderWatch(this, true)),  // a save overwritten in place is a new save
      settle_(new QTimer(this))
{
    setObjectName("tablesFromSaves");
    setWindowTitle(tr(kTitle));
    folderEdit_->setObjectName("gameFolder");
    folderEdit_->setReadOnly(true);
    auto* folderLabel = new QLabel(tr("The game saves &into:"), this);
    folderLabel->setBuddy(folderEdit_);
    folderEdit_->setAccessibleName(tr("Folder the game saves into"));
    chooseButton_->setObjectName("chooseFolder");
    stepLabel_->setObjectName("sampleStep");
    progress_->setObjectName("sampleProgress");
    progress_->setRange(0, zelvaro::kSampleSetSize);
    progress_->setAccessibleName(tr("Samples taken"));
    instruction_->setObjectName("sampleInstruction");
    instruction_->setWordWrap(true);
    // Selectable by keyboard as well as mouse, so the text can be copied without a mouse.
    instruction_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    instruction_->setFocusPolicy(Qt::StrongFocus);  // read by a screen reader as the focus reaches it
    status_->setObjectName("sampleStatus");
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    status_->setFocusPolicy(Qt::StrongFocus);
    backButton_->setObjectName("backSample");
    makeButton_->setObjectName("makeTables");
    closeButton_->setObjectName("closeTablesFromSaves");
    // Push buttons in a QDialog are auto-default, so Enter could otherwise fall to Close and end
    // the dialog.
    closeButton_->setAutoDefault(false);

    auto* intro = new QLabel(tr("Each save teaches every table: set the sliders as said below, save in the game, and "
                                "Zelvaro takes the new save as the next sample (a copy: your save stays as it is)."),
                             this);
    intro->setWordWrap(true);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folderEdit_, 1);
    folderRow->addWidget(chooseButton_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(backButton_);
    buttons->addStretch(1);
    buttons->addWidget(makeButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(folderLabel);
    layout->addLayout(folderRow);
    layout->addWidget(stepLabel_);
    layout->addWidget(progress_);
    layout->addWidget(instruction_);
    layout->addWidget(status_, 1);
    layout->addLayout(buttons);
    resize(560, 340);

    settle_->setSingleShot(true);
    settle_->setInterval(500);
    // Bounded: a game writing to another file all the while does not hold a new save back.
    connect(watch_, &FolderWatch::changed, settle_, [this] {
        // A change during the wait does not restart it. With the 500 ms set above, changes at 0,
        // 200 and 400 ms lead to one look at 500 ms, and a change at 600 ms starts the next wait.
        if (!settle_->isActive())
            settle_->start();
    });
    connect(settle_, &QTimer::timeout, this, &TablesFromSaves::takeNewSave);
    if (!FolderWatch::hearsWrites()) {
        // A save overwritten in place goes unheard: look every second while the dialog is open.
        auto* look = new QTimer(this);
        // These looks go to takeNewSave directly, without the settling wait; a save caught half
        // written is left for a later look by the checks there. The timer is started in showEvent,
        // not here, so a dialog that has not been shown does not poll.
        look->setInterval(1000);
        connect(look, &QTimer::timeout, this, &TablesFromSaves::takeNewSave);
        connect(this, &QDialog::finished, look, &QTimer::stop);
        look_ = look;
    }
    connect(chooseButton_, &QPushButton::clicked, this, &TablesFromSaves::chooseFolder);
    connect(backButton_, &QPushButton::clicked, this, &TablesFromSaves::back);
    connect(makeButton_, &QPushButton::clicked, this, &TablesFromSaves::makeTables);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    // What was taken before stays: on at the first sample missing.
    while (next_ <= zelvaro::kSampleSetSize &&
           zelvaro::findInFolder(samplesFolder_, zelvaro::sampleFileName(next_)).exists)
        ++next_;
    setGameFolder(gameFolder);
    showStep();
    // When the samples were already complete, the dialog opens with the Make button enabled and
    // does not start makeTables by itself.
    if (next_ > 1)
        say(tr("Took %1 of %2 samples before; on with sample %3.")
                .arg(next_ - 1)
                .arg(zelvaro::kSampleSetSize)
                .arg(std::min(next_, zelvaro::kSampleSetSize)));
}

TablesFromSaves::~TablesFromSaves() = default;

// Starts the polling again on each showing, as `finished` stops it; look_ is set only where the
// watch does not hear writes.
void TablesFromSaves::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (look_)
        look_->start();
}

QString TablesFromSaves::status() const
{
    return status_->text();
}

void TablesFromSaves::setSettle(int milliseconds)
{
    settle_->setInterval(milliseconds);
}

void TablesFromSaves::setGameFolder(const std::filesystem::path& folder)
{
    gameFolder_ = folder;
    folderEdit_->setText(QDir::toNativeSeparators(fromFsPath(folder)));
    // Only saves made from now on count.
    seen_ = listSaves();
    // A save that lands between the listing and the start of the watch is not lost: it is not in
    // seen_, so the next look finds it.
    watch_->watch(folder);
}

void TablesFromSaves::chooseFolder()
{
    const QString chosen =
        QFileDialog::getExistingDirectory(this, tr("The folder the game saves into"), fromFsPath(gameFolder_));
    if (!chosen.isEmpty())
        setGameFolder(toFsPath(chosen));
}

// Keyed by file name alone, with time and size as the stamp; a save counts as new if its name is
// unknown or either part of the stamp differs. The error-code overloads keep an unreadable folder
// from throwing: the loop ends and the map holds what was read so far, perhaps nothing.
std::map<std::filesystem::path, TablesFromSaves::Stamp> TablesFromSaves::listSaves() const
{
    std::map<std::filesystem::path, Stamp> saves;
    std::error_code error;
    for (std::filesystem::directory_iterator it(gameFolder_, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (!zelvaro::isGameFileName(it->path()) || !it->is_regular_file(ignored))
            continue;
        // Milliseconds, which Qt reads on every platform (MinGW's own clock of files counts whole seconds).
        const qint64 written = QFileInfo(fromFsPath(it->path())).lastModified().toMSecsSinceEpoch();
        saves[it->path().filename()] = {written, it->file_size(ignored)};
    }
    return saves;
}

// The text is also set as the accessible description, so a screen reader gets the message with the
// label.
void TablesFromSaves::say(const QString& text)
{
    status_->setText(text);
    status_->setAccessibleDescription(text);
}

void TablesFromSaves::showStep()
{
    // next_ may be one past the last sample, for which there is no instruction, so k is held at
    // the set's size. While sample 4 is awaited, the bar stands at 3 and the label names sample 4.
    const int k = std::min(next_, zelvaro::kSampleSetSize);
    const bool done = next_ > zelvaro::kSampleSetSize;
    progress_->setValue(next_ - 1);
    stepLabel_->setText(done ? tr("All %1 samples taken").arg(zelvaro::kSampleSetSize)
                             : tr("Sample %1 of %2").arg(k).arg(zelvaro::kSampleSetSize));
    const QString instruction = done ? tr("Make the tables from them.") : fromUtf8(zelvaro::sampleInstruction(k)) + '.';
    instruction_->setText(instruction);
    instruction_->setAccessibleName(stepLabel_->text() + ": " + instruction);
    progress_->setAccessibleDescription(stepLabel_->text());
    backButton_->setEnabled(next_ > 1);
    makeButton_->setEnabled(done);
    // Enter makes the tables only once the set is complete; going back one sample takes the
    // default away again.
    makeButton_->setDefault(done);
}

// Takes at most one save per look. What happens to seen_ on each way out decides whether a save is
// tried again: set to `saves`, the file is passed over until it changes; left alone or with its
// entry erased, the next look considers it again.
void TablesFromSaves::takeNewSave()
{
    if (next_ > zelvaro::kSampleSetSize)
        return;
    // The save made since the last look; of several, the newest.
    const auto saves = listSaves();
    const std::filesystem::path* newest = nullptr;
    for (const auto& [name, stamp] : saves) {
        const auto before = seen_.find(name);
        if (before != seen_.end() && before->second == stamp)
            continue;
        // `newest` points at a key inside `saves`, which has to live until the end of the
        // function. On equal times the name that comes first in the map stays.
        if (!newest || stamp.first > saves.at(*newest).first)
            newest = &name;
    }
    if (!newest)
        return;
    const auto file = gameFolder_ / *newest;
    // A save is some kilobytes; a file far larger is no save, and is not copied.
    constexpr std::uintmax_t kLargestSave = 64u << 20;
    // The limit is 64 * 1048576 = 67108864 bytes. It is tested before the file is read, and it
    // also bounds the buffer allocated below.
    if (saves.at(*newest).second > kLargestSave) {
        // Marked as seen, so the message comes once and not at every look.
        seen_ = saves;
        say(tr("Cannot take %1: %2 bytes, too large for a save.")
                .arg(fromFsPath(*newest))
                .arg(saves.at(*newest).second));
        return;
    }
    const zelvaro::SampleRead read = zelvaro::readSample(file);
    if (read.error) {
        // seen_ stays as it was, so the same file still counts as new when the rest has been
        // written.
        if (read.error->code == zelvaro::FileErrc::too_short)
            return;  // still being written: its next change comes
        seen_ = saves;
        say(tr("Cannot take %1: %2").arg(fromFsPath(*newest), errorText(*read.error)));
        return;
    }
    // From here the save counts as seen even if it is refused below, and so do older new saves
    // found in the same look. The player has to save again to offer another.
    seen_ = saves;
    const int k = next_;
    // The first sample has nothing before it to be compared with. Later ones are compared with the
    // copy in the samples folder, not with the game's file, which may have been overwritten since.
    if (k > 1) {
        const zelvaro::SampleRead previous =
            zelvaro::readSample(zelvaro::findInFolder(samplesFolder_, zelvaro::sampleFileName(k - 1)).path);
        if (previous.error) {
            say(tr("Sample %1 cannot be read (%2): go back one sample and save it again.")
                    .arg(k - 1)
                    .arg(errorText(*previous.error)));
            return;
        }
        if (const auto problem = zelvaro::checkNextSample(previous.codes, read.codes, k)) {
            say(tr("%1 was not taken as sample %2:\n%3.")
                    .arg(fromFsPath(*newest))
                    .arg(k)
                    .arg(fromUtf8(*problem).replace('\n', ".\n")));
            return;
        }
    }
    // A copy, whole: the game's own file stays as it is.
    std::error_code error;
    // The error is not looked at here: if the folder could not be made, replaceFile fails on it
    // and its message is shown.
    std::filesystem::create_directories(samplesFolder_, error);
    // As large as it was listed, one byte more to see it grew meanwhile (the game still writing).
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(saves.at(*newest).second) + 1);
    const zelvaro::ReadResult whole = zelvaro::readAt(file, 0, bytes);
    if (whole.error) {
        say(tr("Cannot take %1: %2").arg(fromFsPath(*newest), QString::fromStdString(whole.error.message())));
        return;
    }
    // For a file listed with 8192 bytes the buffer has 8193. Reading 8192 passes; 8193 means it
    // grew and fewer means it shrank, and either way the copy would not be the file that was
    // listed.
    if (whole.count + 1 != bytes.size()) {
        seen_.erase(*newest);  // changed since it was listed: looked at again at its next change
        return;
    }
    // Drops the spare byte, so the sample has exactly the length of the save.
    bytes.pop_back();
    const auto copy = samplesFolder_ / zelvaro::sampleFileName(k);
    const zelvaro::ReplaceOutcome written = zelvaro::replaceFile(copy, bytes);
    if (written.error) {
        say(tr("Cannot keep sample %1: %2").arg(k).arg(errorText(*written.error)));
        return;
    }
    // Advances only after the copy is on the disk, so next_ agrees with the files that the
    // constructor counts when the dialog is opened again.
    ++next_;
    showStep();
    say(tr("Took %1 as sample %2.").arg(fromFsPath(*newest)).arg(k));
    if (next_ > zelvaro::kSampleSetSize)
        makeTables();
}

// Steps back onto the last sample taken and deletes its copy, which also makes a reopened dialog
// resume there. The game's own save is not touched.
void TablesFromSaves::back()
{
    if (next_ <= 1)
        return;
    --next_;
    std::error_code ignored;
    std::filesystem::remove(zelvaro::findInFolder(samplesFolder_, zelvaro::sampleFileName(next_)).path, ignored);
    // What is in the game folder now counts as old, so the save just dropped is not taken again at
    // the next look; only one written after this is.
    seen_ = listSaves();
    showStep();
    say(tr("Sample %1 dropped: save it again.").arg(next_));
}

// Runs from the button and by itself after the last sample. False means that the user kept the old
// tables or that building failed; the samples are not removed here in either case, so the button
// can be pressed again.
bool TablesFromSaves::makeTables()
{
    const auto existing = zelvaro::existingTables(tableFolder_);
    if (!existing.empty() &&
        !messages_.ask(this, tr(kTitle),
                       existing.size() == 1
                           ? tr("%1 already holds a table. Replace it with the one made from your saves?")
                                 .arg(QDir::toNativeSeparators(fromFsPath(tableFolder_)))
                           : tr("%1 already holds %2 tables. Replace them with the ones made from your saves?")
                                 .arg(QDir::toNativeSeparators(fromFsPath(tableFolder_)))
                                 .arg(existing.size()))) {
        say(tr("The tables there were kept; the samples stay, to make the tables when you wish."));
        return false;
    }
    const zelvaro::SampleSetOutcome made = zelvaro::buildTables(samplesFolder_, tableFolder_, true);
    if (made.error) {
        say(tr("No tables were made: %1").arg(errorText(*made.error)));
        // The status line keeps the error readable after the box is closed.
        messages_.warn(this, tr(kTitle), tr("No tables were made:\n\n%1").arg(errorText(*made.error)));
        return false;
    }
    // Proof: the middle sample, decoded with the tables just installed.
    const int proof = (zelvaro::kSampleSetSize + 1) / 2;
    // The search is given tableFolder_ alone, so the values shown come from the tables just made.
    // For a set of 5 the middle sample would be (5 + 1) / 2 = 3.
    const auto decoded =
        zelvaro::DecodeGameFile(samplesFolder_ / zelvaro::sampleFileName(proof), zelvaro::TableFolders(tableFolder_));
    QStringList values;
    for (const auto& p : zelvaro::kTuningParameters) {
        // A setting that could not be decoded is shown as "(none)" and does not turn the result
        // into a failure; the player judges the values.
        const auto& row = decoded.reading.rows[p.index()];
        values << tr("%1 %2").arg(fromUtf8(zelvaro::settingName(p)),
                                  row.value ? fromUtf8(zelvaro::formatSetting(*row.value)) : tr("(none)"));
    }
    say(tr("Made the seven tables in %1.\nSample %2 decoded with them: %3.")
            .arg(QDir::toNativeSeparators(fromFsPath(tableFolder_)))
            .arg(proof)
            .arg(values.join(", ")));
    // Sent after the tables are in place, so a receiver can read them at once.
    emit tablesMade();
    return true;
}
