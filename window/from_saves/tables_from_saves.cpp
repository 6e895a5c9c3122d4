/*
 * Runs a dialog that collects numbered samples from the saves appearing in a watched folder, then
 * builds and installs tables from them. A heard change or a timer leads to look(), which lists the
 * folder on a worker and hands the result to consider(). That compares it with the baseline in
 * seen_ and gives a save that stood still to take(), which sends it on to takeSample() or
 * takeCheck(). The samples on disk decide how far the set has come: next_ is worked out from them,
 * and resume() rebuilds the state whenever the dialog is shown. next_, done_, retake_ and checks_
 * with checked_ together give the stage, which showStep() turns into labels and enabled buttons,
 * so it has to run after they change.
 */
#include "window/from_saves/tables_from_saves.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <random>

#include "decoder/found_name.h"
#include "decoder/game_file.h"
#include "tools/replace_file.h"
#include "tools/sample_names.h"
#include "tools/sample_set.h"
#include "window/browser/folder_watch.h"
#include "window/common/file_dialogs.h"
#include "window/common/message_sink.h"
#include "window/common/paths.h"
#include "window/common/utf8_text.h"

namespace {

const char* const kTitle = "Make tables from saves";
// The samples that needed care, kept beside them so that a set resumed later is checked as closely.
const char* const kCarefulFile = "to-check.txt";
// A save is some kilobytes; a file far larger is no save, and is not read.
constexpr std::uintmax_t kLargestSave = 64u << 20;

QString errorText(const zelvaro::FileError& error)
{
    return QString::fromStdString(error.message());
}

// A value and its "%" never part at a line's end.
QString keptWhole(QString text)
{
    // Turns "50 %" into "50", a no-break space and "%", so word wrap in the labels cannot split
    // the pair.
    return text.replace(" %", QString(QChar(0xA0)) + '%');
}

QString instructionFor(int k)
{
    return keptWhole(fromUtf8(zelvaro::sampleInstruction(k))) + '.';
}

std::filesystem::path samplePath(const std::filesystem::path& folder, int k)
{
    // Goes through findInFolder, as hasSample() does, so that a sample found there is also the one
    // read, replaced or removed.
    return zelvaro::findInFolder(folder, zelvaro::sampleFileName(k)).path;
}

bool hasSample(const std::filesystem::path& folder, int k)
{
    return zelvaro::findInFolder(folder, zelvaro::sampleFileName(k)).exists;
}

// 1 ... 101, or 102 when every sample is there.
int firstMissingSample(const std::filesystem::path& folder)
{
    // With samples 1, 2 and 4 on disk this gives 3; once 3 is there it passes over 4 and gives 5.
    // Samples beyond a gap are therefore kept and not asked for again.
    int k = 1;
    while (k <= zelvaro::kSampleSetSize && hasSample(folder, k))
        ++k;
    return k;
}

}  // namespace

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
      againButton_(new QPushButton(tr("&Take them again"), this)),
      newSetButton_(new QPushButton(tr("Start a &new set..."), this)),
      makeButton_(new QPushButton(tr("&Make the tables"), this)),
      closeButton_(new QPushButton(tr("Close"), this)),
      watch_(new FolderWatch(this, true)),  // a save overwritten in place is a new save
      settle_(new QTimer(this)),
      listing_(this),
      counting_(this)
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
    progress_->setFormat(tr("%v of %m"));
    progress_->setAccessibleName(tr("Samples taken"));
    instruction_->setObjectName("sampleInstruction");
    instruction_->setWordWrap(true);
    instruction_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    instruction_->setFocusPolicy(Qt::StrongFocus);  // read by a screen reader as the focus reaches it
    status_->setObjectName("sampleStatus");
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    status_->setFocusPolicy(Qt::StrongFocus);
    backButton_->setObjectName("backSample");
    againButton_->setObjectName("takeAgain");
    newSetButton_->setObjectName("startNewSet");
    // Push buttons in a QDialog are auto-default, so Enter could press one that nobody made the
    // default. This one leads to removing samples, so it opts out.
    newSetButton_->setAutoDefault(false);
    makeButton_->setObjectName("makeTables");
    closeButton_->setObjectName("closeTablesFromSaves");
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
    buttons->addWidget(againButton_);
    buttons->addWidget(newSetButton_);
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
    resize(600, 380);

    // Single-shot, as each look has to be asked for: by a heard change, by consider() when a save
    // needs a second look, or by look() when a change came during a listing.
    settle_->setSingleShot(true);
    settle_->setInterval(800);
    // Bounded: a game writing a save bit by bit does not hold the look back.
    connect(watch_, &FolderWatch::changed, this, [this] {
        // When `whole` is set the look is made whatever the names say; otherwise at least one
        // changed name must be that of a game file.
        const FolderWatch::Changes changes = watch_->takeChanges();
        bool saves = changes.whole;
        for (const auto& name : changes.names)
            saves = saves || zelvaro::isGameFileName(std::filesystem::path(name));
        // A running timer is left alone: changes at 0, 300 and 600 ms still give a look at 800 ms,
        // where restarting it would push the look to 1400 ms.
        if (saves && !settle_->isActive())
            settle_->start();
    });
    connect(settle_, &QTimer::timeout, this, &TablesFromSaves::look);
    if (!FolderWatch::hearsWrites()) {
        // A save overwritten in place goes unheard: look every second while the dialog is open.
        look_ = new QTimer(this);
        look_->setInterval(1000);
        connect(look_, &QTimer::timeout, this, &TablesFromSaves::look);
    }
    connect(chooseButton_, &QPushButton::clicked, this, &TablesFromSaves::chooseFolder);
    connect(backButton_, &QPushButton::clicked, this, &TablesFromSaves::back);
    connect(againButton_, &QPushButton::clicked, this, &TablesFromSaves::takeAgain);
    connect(newSetButton_, &QPushButton::clicked, this, &TablesFromSaves::startNewSet);
    connect(makeButton_, &QPushButton::clicked, this, &TablesFromSaves::makeTables);
    // reject() hides the dialog, so Close ends in hideEvent() and pause() like any other way of
    // hiding it.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    gameFolder_ = gameFolder;
    folderEdit_->setText(QDir::toNativeSeparators(fromFsPath(gameFolder_)));
}

TablesFromSaves::~TablesFromSaves() = default;

void TablesFromSaves::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored.
    // Resuming on those would take a new baseline, and a save made while the window was minimised
    // would count as old.
    if (!event->spontaneous())
        resume();
}

void TablesFromSaves::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimising must not pause: the player is likely to be in the game just then, and the saves
    // made there are the ones waited for.
    if (!event->spontaneous())
        pause();
}

// Closed means closed: no watch, no look, no listing.
void TablesFromSaves::pause()
{
    watch_->stop();
    settle_->stop();
    if (look_)
        look_->stop();
    listing_.cancel();
    counting_.cancel();
    // Without a baseline the next listing becomes one, so saves made while the dialog was closed
    // are not taken for samples.
    seen_.reset();
    still_.reset();
    lookAgain_ = false;
}

// From the samples on disk, as the player may have changed them meanwhile.
void TablesFromSaves::resume()
{
    // Also reached while visible, from setGameFolder() and startNewSet(), so whatever still runs
    // for the old folder or set is stopped first.
    pause();
    next_ = firstMissingSample(samplesFolder_);
    careful_.clear();
    QFile careful(fromFsPath(samplesFolder_ / kCarefulFile));
    if (careful.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QByteArray& line : careful.readAll().split('\n')) {
            // The heading written by markCareful() and the empty piece after the last line break
            // fail to parse as numbers and are skipped.
            bool number = false;
            if (const int k = line.trimmed().toInt(&number); number)
                careful_.insert(k);
        }
    retake_.clear();
    lastTaken_.reset();
    // Found by comparing bytes, not remembered in a file, so tables replaced since then make the
    // set count as not installed. The comparison needs the full set and is reached only when no
    // sample is missing.
    done_ = next_ > zelvaro::kSampleSetSize && installedFromThisSet();
    checks_.clear();
    checked_ = 0;
    // Progress through the checks is not stored: a full set that is not installed begins its
    // checks anew at each resume. careful_ must be loaded by now, since startChecks() passes it
    // on.
    if (next_ > zelvaro::kSampleSetSize && !done_)
        startChecks();
    showStep();
    if (done_) {
        say(tr("The tables made from these samples are installed in %1.\n%2")
                .arg(QDir::toNativeSeparators(fromFsPath(tableFolder_)), samplesSummary()));
        // After say(), because the count is added to whatever the status shows when the worker is
        // done.
        countCaptureSaves();
    } else if (next_ > 1)
        say(tr("Took %1 of %2 samples before; on with %3.")
                .arg(next_ - 1)
                .arg(zelvaro::kSampleSetSize)
                .arg(next_ <= zelvaro::kSampleSetSize ? tr("sample %1").arg(next_) : tr("the check saves")));
    else
        sayWaiting();
    // Only saves made from now on count: what is there now is the baseline.
    watch_->watch(gameFolder_);
    if (look_)
        look_->start();
    // Fills seen_. The watch is already on, so a save written while this listing runs is still
    // heard.
    look();
}

std::optional<int> TablesFromSaves::checkSample() const
{
    // None also means that every check agreed: with checks_ of 5 and checked_ at 3 this gives
    // checks_[3], the fourth, and at 5 nothing is left. showStep() and makeTables() rely on that
    // to tell a finished set.
    if (next_ <= zelvaro::kSampleSetSize || done_ || !retake_.empty() || checked_ >= checks_.size())
        return std::nullopt;
    return checks_[checked_];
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
    // A visible dialog resumes, since the baseline of the old folder says nothing about the new
    // one. A hidden one only keeps the path until showEvent() resumes.
    gameFolder_ = folder;
    folderEdit_->setText(QDir::toNativeSeparators(fromFsPath(folder)));
    if (isVisible())
        resume();
}

void TablesFromSaves::chooseFolder()
{
    const QString chosen =
        file_dialogs::existingFolder(this, tr("The folder the game saves into"), fromFsPath(gameFolder_));
    if (!chosen.isEmpty())
        setGameFolder(toFsPath(chosen));
}

// On a worker: the folder may hold thousands of files.
TablesFromSaves::Saves TablesFromSaves::listSaves(const std::filesystem::path& folder)
{
    // Static and given its folder, so the worker touches no member of the dialog. The calls that
    // take an error_code do not throw: a folder that cannot be opened gives an empty map, and an
    // error midway ends the list there.
    Saves saves;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (!zelvaro::isGameFileName(it->path()) || !it->is_regular_file(ignored))
            continue;
        // Milliseconds, which Qt reads on every platform (MinGW's own clock of files counts whole seconds).
        const qint64 written = QFileInfo(fromFsPath(it->path())).lastModified().toMSecsSinceEpoch();
        // Keyed by file name alone; take() joins it to gameFolder_ again.
        saves[it->path().filename()] = {written, it->file_size(ignored)};
    }
    return saves;
}

void TablesFromSaves::takeNewSave()
{
    // A save first seen by this look is not taken at once: consider() still wants to find it
    // unchanged in a later one.
    look();
}

void TablesFromSaves::look()
{
    if (!isVisible())
        return;
    if (listing_.running()) {
        // The running listing may already have passed the file that changed, so its end asks for
        // another look instead of a second listing starting beside it.
        lookAgain_ = true;
        return;
    }
    // The worker gets its own copy of the path, as gameFolder_ can change while it runs.
    listing_.start([folder = gameFolder_] { return listSaves(folder); },
                   [this](const Saves& saves) {
                       // consider() comes first because it may start the settle itself, and that
                       // look then serves for the repeat too. The exchange stands before the timer
                       // test so that the flag is cleared either way.
                       consider(saves);
                       if (std::exchange(lookAgain_, false) && !settle_->isActive())
                           settle_->start();
                   });
}

void TablesFromSaves::consider(const Saves& saves)
{
    if (!seen_) {
        seen_ = saves;
        return;
    }
    // The save made since the last one taken; of several, the newest.
    const Saves::value_type* newest = nullptr;
    // A save is new when its name is unknown or its time or size differs from seen_. With A
    // changed at 5000 ms and C at 6000 ms, C is picked; A keeps its old stamp in seen_ and so is
    // still new for a later look. Deleted saves play no part, as only files present are walked.
    for (const auto& entry : saves) {
        const auto before = seen_->find(entry.first);
        if (before != seen_->end() && before->second == entry.second)
            continue;
        if (!newest || entry.second.first > newest->second.first)
            newest = &entry;
    }
    if (!newest) {
        // The save waited for is gone or back at its known stamp, so a later one starts its two
        // looks from the beginning.
        still_.reset();
        return;
    }
    // Taken once it stood still from one look to the next, a settle apart.
    if (still_ && still_->first == newest->first && still_->second == newest->second) {
        // Cleared before take(), which can return without accepting the save; it must then stand
        // still over two looks again. `newest` points into `saves`, so this does not disturb it.
        still_.reset();
        take(newest->first, newest->second);
        return;
    }
    // Replaces any earlier candidate: a save seen at 10000 bytes and then at 14000 waits once
    // more, now with the second stamp.
    still_.emplace(newest->first, newest->second);
    settle_->start();
}

void TablesFromSaves::take(const std::filesystem::path& name, const Stamp& stamp)
{
    const auto file = gameFolder_ / name;
    // Accepting writes the stamp into seen_, so this state of the file is not offered again.
    // Returns before it leave the save new for the next look. seen_ is set here, as consider()
    // gets this far only with a baseline.
    const auto accept = [&] { (*seen_)[name] = stamp; };
    // Tested before the buffer is allocated from the listed size. Exactly 67108864 bytes still
    // pass.
    if (stamp.second > kLargestSave) {
        accept();
        say(tr("Cannot take %1: %2 bytes, too large for a save.").arg(fromFsPath(name)).arg(stamp.second));
        return;
    }
    // One read: what is checked is what is kept. One byte more than listed
    // shows it grew meanwhile.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stamp.second) + 1);
    const zelvaro::ReadResult read = zelvaro::readAt(file, 0, bytes);
    if (read.error) {
        accept();
        say(tr("Cannot take %1: %2").arg(fromFsPath(name), QString::fromStdString(read.error.message())));
        return;
    }
    // For a listed size of 5000 the buffer has 5001 bytes. An unchanged file reads 5000 and 5000 +
    // 1 matches; a grown one fills all 5001, and one cut to 4000 gives 4001, so both are left for
    // a later look.
    if (read.count + 1 != bytes.size())
        return;  // changed since it was listed: looked at again at its next change
    // Drops the spare byte, so that what is decoded and stored is exactly the file's content.
    bytes.pop_back();
    const auto codes = zelvaro::sampleCodesOf(bytes);
    if (!codes)
        return;  // not yet a save (cut short, or its settings still zeros): its next change comes
    // From here the save is used up whatever follows: one refused as a sample is tried again only
    // after the file is written again.
    accept();
    // The save just taken, finished or written again with the same settings: the same sample.
    if (lastTaken_ && lastTaken_->name == name && lastTaken_->codes == *codes &&
        hasSample(samplesFolder_, lastTaken_->k)) {
        // Only the copy of the same number is renewed and next_ stays. Without this branch, saving
        // twice with unchanged sliders would offer the second save as the next sample.
        const zelvaro::ReplaceOutcome written = zelvaro::replaceFile(samplePath(samplesFolder_, lastTaken_->k), bytes);
        if (written.error)
            say(tr("Cannot keep sample %1: %2").arg(lastTaken_->k).arg(errorText(*written.error)));
        else
            say(tr("%1 holds the settings of sample %2 again; its copy is up to date. %3")
                    .arg(fromFsPath(name))
                    .arg(lastTaken_->k)
                    .arg(next_ <= zelvaro::kSampleSetSize ? tr("Set the sliders for sample %1 and save.").arg(next_)
                                                          : QString()));
        return;
    }
    // While samples wait to be taken again, or once every check has agreed, neither branch applies
    // and the save is merely marked as seen.
    if (next_ <= zelvaro::kSampleSetSize)
        takeSample(name, *codes, bytes);
    else if (checkSample())
        takeCheck(name, *codes);
}

void TablesFromSaves::takeSample(const std::filesystem::path& name, const zelvaro::SampleCodes& codes,
                                 const std::vector<std::uint8_t>& bytes)
{
    // Kept apart from next_, which moves on below while the messages still speak of this sample.
    const int k = next_;
    // Against the sample before and, where one is taken again between others, the one after.
    for (const int neighbour : {k - 1, k + 1}) {
        // Sample 1 has none before it and sample 101 none after. In a set taken in order k + 1 is
        // not there yet, so only the sample before is compared.
        if (neighbour < 1 || neighbour > zelvaro::kSampleSetSize || !hasSample(samplesFolder_, neighbour))
            continue;
        const zelvaro::SampleRead other = zelvaro::readSample(samplePath(samplesFolder_, neighbour));
        if (other.error) {
            say(tr("Sample %1 cannot be read (%2): take it again.").arg(neighbour).arg(errorText(*other.error)));
            return;
        }
        // The later of the pair goes second and gives the number. Taking 50 again between 49 and
        // 51 checks 49 with 50 as step 50, then 50 with 51 as step 51.
        const auto problem = neighbour < k ? zelvaro::checkNextSample(other.codes, codes, k)
                                           : zelvaro::checkNextSample(codes, other.codes, neighbour);
        if (problem) {
            // The refusal is remembered even if the next try fits, so that k is passed to
            // checkSamples() once the set is full.
            markCareful(k);
            say(tr("%1 was not taken as sample %2:\n%3.")
                    .arg(fromFsPath(name))
                    .arg(k)
                    .arg(keptWhole(fromUtf8(*problem)).replace('\n', ".\n")));
            return;
        }
    }
    // Done at every sample, as the folder may not exist before the first one or may have been
    // removed since.
    if (const auto refused = zelvaro::makeFolders(samplesFolder_)) {
        say(tr("Cannot keep sample %1: %2").arg(k).arg(errorText(*refused)));
        return;
    }
    const zelvaro::ReplaceOutcome written = zelvaro::replaceFile(samplesFolder_ / zelvaro::sampleFileName(k), bytes);
    if (written.error) {
        say(tr("Cannot keep sample %1: %2").arg(k).arg(errorText(*written.error)));
        return;
    }
    // Set only after the copy is written, so lastTaken_ never names a sample that failed to be
    // stored.
    lastTaken_ = Taken{name, codes, k};
    // Looked up on disk, not counted up: when 50 was the only gap, the next is 102 and the checks
    // begin at once.
    next_ = firstMissingSample(samplesFolder_);
    if (next_ > zelvaro::kSampleSetSize)
        startChecks();
    showStep();
    say(tr("Took %1 as sample %2.").arg(fromFsPath(name)).arg(k) +
        (checkSample() ? tr(" All samples are taken: now the check saves.") : QString()));
}

void TablesFromSaves::startChecks()
{
    // A new seed for each round, passed on with the careful samples. Runs only when no sample is
    // missing, after markCareful() and resume() have filled careful_.
    std::random_device random;
    checks_ = zelvaro::checkSamples(careful_, random());
    checked_ = 0;
    retake_.clear();
}

void TablesFromSaves::takeCheck(const std::filesystem::path& name, const zelvaro::SampleCodes& codes)
{
    // Needs a check to be waiting; take() tests that before it calls.
    const int k = *checkSample();
    // Read from disk again for each check, so a sample that changed or became unreadable since the
    // last one is noticed.
    const zelvaro::SampleCodeSetRead set = zelvaro::readSampleCodes(samplesFolder_);
    if (set.error) {
        say(tr("A sample cannot be read (%1): take it again.").arg(errorText(*set.error)));
        return;
    }
    if (const auto disagreement = zelvaro::checkSave(set.samples, k, codes)) {
        // With retake_ filled checkSample() gives none, so further saves are not used as checks
        // until takeAgain() or back() has cleared it.
        retake_ = disagreement->retake;
        QStringList numbers;
        for (const int j : retake_)
            numbers << QString::number(j);
        showStep();
        say(tr("%1, the check save with the settings of sample %2, disagrees with the samples:\n%3.\nTake "
               "sample(s) %4 again.")
                .arg(fromFsPath(name))
                .arg(k)
                .arg(keptWhole(fromUtf8(disagreement->reason)).replace('\n', ".\n"))
                .arg(numbers.join(", ")));
        return;
    }
    // Counted before showStep(): after the third of 5 checks checked_ is 3, and the dialog asks
    // for checks_[3] as "Check save 4 of 5".
    ++checked_;
    showStep();
    if (checked_ < checks_.size()) {
        say(tr("%1 agrees with the samples (check %2 of %3).").arg(fromFsPath(name)).arg(checked_).arg(checks_.size()));
        return;
    }
    say(tr("%1 agrees with the samples: every check does.").arg(fromFsPath(name)));
    makeTables();
}

void TablesFromSaves::markCareful(int k)
{
    // A number already in the set needs no second write.
    if (!careful_.insert(k).second)
        return;
    std::string text = "# Samples to check with a save before tables are made from this set\n";
    // The whole file is written anew from the set, one number to a line in rising order, the form
    // that resume() reads back.
    for (const int j : careful_)
        text += std::to_string(j) + '\n';
    // Kept in memory too: only a set resumed after a failed write here is checked less closely.
    if (!zelvaro::makeFolders(samplesFolder_))
        (void)zelvaro::replaceFile(samplesFolder_ / kCarefulFile,
                                   std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void TablesFromSaves::say(const QString& text)
{
    status_->setText(text);
    status_->setAccessibleDescription(text);
}

void TablesFromSaves::sayWaiting()
{
    QString text = tr("Waiting for a new save in %1.").arg(QDir::toNativeSeparators(fromFsPath(gameFolder_)));
    // The paths are compared as written; two spellings of one folder count as different.
    if (!shownFolder_.empty() && shownFolder_ != gameFolder_)
        text += tr("\nThe main window shows %1: if the game saves there, choose it above.")
                    .arg(QDir::toNativeSeparators(fromFsPath(shownFolder_)));
    say(text);
}

void TablesFromSaves::setShownFolder(const std::filesystem::path& folder)
{
    shownFolder_ = folder;
    // Only before the first sample is taken: later the status tells of samples and checks, which
    // this text would overwrite.
    if (isVisible() && next_ == 1)
        sayWaiting();
}

// The saves in the game's folder made for this set (they hold a sample's
// settings), counted once on a worker: the folder may hold thousands.
void TablesFromSaves::countCaptureSaves()
{
    const zelvaro::SampleCodeSetRead set = zelvaro::readSampleCodes(samplesFolder_);
    if (set.error)
        return;
    // Samples are numbered from 1, so entry 0 is no sample and is left out. A set makes the test
    // for each game file a quick lookup.
    std::set<zelvaro::SampleCodes> made(set.samples.begin() + 1, set.samples.end());
    // Only saves written since the set began: a player's own save may hold a sample's settings (all at 0 %).
    auto since = std::filesystem::file_time_type::max();
    for (int k = 1; k <= zelvaro::kSampleSetSize; ++k) {
        std::error_code ignored;
        since = std::min(since, std::filesystem::last_write_time(set.paths[k], ignored));
    }
    // With the oldest copy written at 10:00:00, game files from 09:59:00 on are counted.
    since -= std::chrono::minutes(1);  // the game's save comes a moment before its copy
    // The worker owns its folder path and codes, so it shares nothing with the dialog while it
    // runs.
    counting_.start(
        [folder = gameFolder_, made = std::move(made), since] {
            int count = 0;
            std::error_code error;
            for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
                std::error_code ignored;
                // The time is tested before the file is read, so that older saves are not opened
                // at all.
                if (!zelvaro::isGameFileName(it->path()) || it->last_write_time(ignored) < since)
                    continue;
                const zelvaro::SampleRead read = zelvaro::readSample(it->path());
                // The error is tested first, so the codes of a failed read are never looked up;
                // such a file counts as 0.
                count += !read.error && made.contains(read.codes) ? 1 : 0;
            }
            return count;
        },
        [this](int count) {
            // done_ is asked again, as the stage may have changed while the worker ran. The text
            // is added to status() so that the message about the tables stays. In the plural the
            // count fills %1, which leaves %2 as the lowest marker for the folder, so one .arg()
            // serves both forms.
            if (done_ && count > 0)
                say(status() + '\n' +
                    (count == 1
                         ? tr("1 save in %1, written while the set was taken, holds a sample's settings")
                         : tr("%1 saves in %2, written while the set was taken, hold a sample's settings").arg(count))
                        .arg(QDir::toNativeSeparators(fromFsPath(gameFolder_))) +
                    tr(". Zelvaro never deletes a game file: those you made only for the samples are yours to "
                       "delete in the game."));
        });
}

void TablesFromSaves::showStep()
{
    const bool taking = next_ <= zelvaro::kSampleSetSize;
    const auto check = checkSample();
    // Counts the samples before the first gap: with 40 missing the bar shows 39 even if later ones
    // exist. At 102 it shows the full 101.
    progress_->setValue(next_ - 1);
    QString instruction;
    // The order of the branches matters: a missing sample comes before everything else, and a
    // disagreement is tested before the check, which is none while retake_ is filled. The last
    // branch is left for a set whose checks all agreed.
    if (taking) {
        stepLabel_->setText(tr("Sample %1 of %2").arg(next_).arg(zelvaro::kSampleSetSize));
        instruction = instructionFor(next_);
    } else if (done_) {
        stepLabel_->setText(tr("Done: the tables are installed"));
        instruction = tr("Close this window, or start a new set.");
    } else if (!retake_.empty()) {
        stepLabel_->setText(tr("A check disagrees"));
        instruction = tr("Press Take them again, then save the samples named below once more.");
    } else if (check) {
        stepLabel_->setText(tr("Check save %1 of %2").arg(checked_ + 1).arg(checks_.size()));
        instruction = tr("To check the samples: ") + instructionFor(*check);
    } else {
        stepLabel_->setText(tr("All %1 samples taken and checked").arg(zelvaro::kSampleSetSize));
        instruction = tr("Make the tables from them.");
    }
    instruction_->setText(instruction);
    instruction_->setAccessibleName(stepLabel_->text() + ": " + instruction);
    progress_->setAccessibleDescription(stepLabel_->text());
    backButton_->setEnabled(next_ > 1 && !done_);
    againButton_->setVisible(!retake_.empty());
    againButton_->setDefault(!retake_.empty());
    // The same conditions as the guard in makeTables(); the two must change together, or the
    // button would lead only to a refusal.
    const bool makeable = !taking && !done_ && retake_.empty() && !check;
    makeButton_->setEnabled(makeable);
    makeButton_->setDefault(makeable);
    newSetButton_->setEnabled(next_ > 1);
    closeButton_->setDefault(done_);
    // makeButton_, which may have held the focus, has just been disabled.
    if (done_)
        closeButton_->setFocus();
}

void TablesFromSaves::back()
{
    if (next_ <= 1 || done_)
        return;
    // All samples below next_ were found, so k is there to drop. From 102 this removes 101 and
    // leads from the checks back to taking samples.
    const int k = next_ - 1;
    std::error_code ignored;
    std::filesystem::remove(samplePath(samplesFolder_, k), ignored);
    markCareful(k);
    next_ = k;
    // The checks belong to the full set; startChecks() chooses them anew once the gap is filled,
    // now with k among the careful ones.
    checks_.clear();
    checked_ = 0;
    retake_.clear();
    lastTaken_.reset();
    showStep();
    say(tr("Sample %1 dropped: save it again.").arg(k));
}

void TablesFromSaves::takeAgain()
{
    if (retake_.empty())
        return;
    std::error_code ignored;
    // retake_ is cleared only after the loop, since the loop walks it.
    for (const int k : retake_) {
        std::filesystem::remove(samplePath(samplesFolder_, k), ignored);
        markCareful(k);
    }
    retake_.clear();
    checks_.clear();
    checked_ = 0;
    lastTaken_.reset();
    // With 30 and 31 dropped this gives 30, then 31 after the next take, then 102 with a new round
    // of checks.
    next_ = firstMissingSample(samplesFolder_);
    showStep();
    say(tr("Dropped: save sample %1 again.").arg(next_));
}

void TablesFromSaves::startNewSet()
{
    if (!messages_.ask(this, tr(kTitle),
                       tr("Remove the %1 samples taken from %2 and start a new set?")
                           .arg(next_ - 1)
                           .arg(QDir::toNativeSeparators(fromFsPath(samplesFolder_)))))
        return;
    std::error_code ignored;
    // Runs over all the numbers, not only those below next_, as samples may exist beyond a gap.
    // The inner loop repeats in case findInFolder finds another file for the same number, and ends
    // when a removal fails.
    for (int k = 1; k <= zelvaro::kSampleSetSize; ++k)
        while (hasSample(samplesFolder_, k) && std::filesystem::remove(samplePath(samplesFolder_, k), ignored)) {}
    // Removed before resume(), which would otherwise load the old set's careful samples into the
    // new one.
    std::filesystem::remove(samplesFolder_ / kCarefulFile, ignored);
    resume();
}

bool TablesFromSaves::installedFromThisSet() const
{
    // Works the tables out from the samples in memory and installs nothing. One table that is
    // missing, unreadable or different by a byte is enough for false.
    const zelvaro::SampleSetTables set = zelvaro::readSampleSet(samplesFolder_);
    if (set.error)
        return false;
    for (const auto& p : zelvaro::kTuningParameters) {
        const zelvaro::TableRead installed =
            zelvaro::readFullTable(p, zelvaro::findInFolder(tableFolder_, p.tableFile).path);
        if (installed.error || installed.bytes != set.tables[p.index()])
            return false;
    }
    return true;
}

QString TablesFromSaves::samplesSummary() const
{
    std::uintmax_t bytes = 0;
    for (int k = 1; k <= zelvaro::kSampleSetSize; ++k) {
        std::error_code ignored;
        const auto size = std::filesystem::file_size(samplePath(samplesFolder_, k), ignored);
        // On failure file_size returns the largest value of its type, which would wrap the sum, so
        // a failed sample adds 0.
        bytes += ignored ? 0 : size;
    }
    return tr("The samples (%1) stay in %2 until you remove them (Start a new set removes them).")
        .arg(QLocale::system().formattedDataSize(static_cast<qint64>(bytes)))
        .arg(QDir::toNativeSeparators(fromFsPath(samplesFolder_)));
}

bool TablesFromSaves::makeTables()
{
    // Tested here as well as through the button, since the method is public and takeCheck() calls
    // it directly.
    if (next_ <= zelvaro::kSampleSetSize || checkSample() || !retake_.empty() || done_) {
        say(tr("The tables are made once every sample is taken and checked."));
        return false;
    }
    const auto existing = zelvaro::existingTables(tableFolder_);
    if (!existing.empty() &&
        !messages_.ask(this, tr(kTitle),
                       existing.size() == 1
                           ? tr("%1 already holds a table. Replace it with the one made from your saves?")
                                 .arg(QDir::toNativeSeparators(fromFsPath(tableFolder_)))
                           : tr("%1 already holds %2 tables. Replace them with the ones made from your saves?")
                                 .arg(QDir::toNativeSeparators(fromFsPath(tableFolder_)))
                                 .arg(existing.size()))) {
        // Nothing but the screen changes on a refusal: the checks stay passed, so the button can
        // be pressed again without new saves.
        showStep();
        say(tr("The tables there were kept; the samples stay, to make the tables when you wish."));
        return false;
    }
    const zelvaro::SampleSetOutcome made = zelvaro::buildTables(samplesFolder_, tableFolder_, true);
    // done_ stays false here, so the set keeps its stage and the tables can be made again from the
    // same samples.
    if (made.error) {
        showStep();
        say(tr("The tables were not all installed: %1").arg(errorText(*made.error)));
        messages_.warn(this, tr(kTitle), tr("The tables were not all installed:\n\n%1").arg(errorText(*made.error)));
        return false;
    }
    // Set before countCaptureSaves(), whose result is shown only when done_ holds.
    done_ = true;
    showStep();
    // Proof: the middle sample, decoded with the tables just installed.
    const int proof = (zelvaro::kSampleSetSize + 1) / 2;
    // (101 + 1) / 2 is 51, with 50 samples on either side. The tables are taken from tableFolder_,
    // so the values shown come from the installed files.
    const auto decoded =
        zelvaro::DecodeGameFile(samplePath(samplesFolder_, proof), zelvaro::TableFolders(tableFolder_));
    QStringList values;
    for (const auto& p : zelvaro::kTuningParameters) {
        // A setting that could not be decoded has no value and is shown as "(none)" instead of
        // being dereferenced.
        const auto& row = decoded.reading.rows[p.index()];
        values << keptWhole(tr("%1 %2").arg(fromUtf8(zelvaro::settingName(p)),
                                            row.value ? fromUtf8(zelvaro::formatSetting(*row.value)) : tr("(none)")));
    }
    say(tr("Made the seven tables in %1.\nSample %2 decoded with them: %3.\n%4")
            .arg(QDir::toNativeSeparators(fromFsPath(tableFolder_)))
            .arg(proof)
            .arg(values.join(", "))
            .arg(samplesSummary()));
    countCaptureSaves();
    // Last, so that whoever listens finds done_ set and the status already written.
    emit tablesMade();
    return true;
}
