/*
 * Shows a folder's game files as a sortable, filterable table and saves them as CSV, with the slow
 * work on two workers. compare() starts the decoding, whose word brings takeDecoded() to move
 * waiting rows into the model, and finish() closes it and starts a save that was waiting.
 * startSaving() and takeSaved() do the same for the save. Each worker shares a state object with
 * the window, and stop() only raises flags in it. The view counts rows as sorted and filtered, so
 * its row numbers go through shownRows_ before they reach the model.
 */
#include "window/compare/compare_window.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "batch/text_forms.h"
#include "window/common/file_dialogs.h"
#include "window/common/message_sink.h"
#include "window/common/on_screen.h"
#include "window/common/palette_colours.h"
#include "window/common/paths.h"
#include "window/common/reading_text.h"
#include "window/compare/compare_model.h"
#include "window/compare/compare_work.h"
#include "window/compare/shown_rows.h"
#include "window/work/worker_word.h"

namespace {

using zelvaro::kParameterCount;
using zelvaro::kTuningParameters;

// The selection's highlight covers a cell's background: a selected cell that
// differs keeps a bar of the difference's hue along its left edge.
class DifferenceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The bar is painted after the base class has drawn the cell, as the highlight would otherwise
    // cover it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if ((option.state & QStyle::State_Selected) && index.data(kDiffersRole).toBool())
            painter->fillRect(QRect(option.rect.left(), option.rect.top(), 4, option.rect.height()),
                              differenceMark(option.palette));
    }
};

}  // namespace

namespace {

// A plain QWidget is a pane to screen readers, whatever its window flags.
QAccessibleInterface* accessibleCompareWindow(const QString& className, QObject* object)
{
    if (className == QLatin1String("CompareWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    // Null leaves every other class to Qt's remaining factories.
    return nullptr;
}

}  // namespace

CompareWindow::CompareWindow(zelvaro::TableFolders tables, MessageSink& messages, QWidget* parent)
    : QWidget(parent, Qt::Window),
      tables_(std::move(tables)),
      messages_(messages),
      model_(new CompareModel(this)),
      shownRows_(new ShownRows(model_, this)),
      filter_(new QLineEdit(this)),
      table_(new QTableView(this)),
      progress_(new QProgressBar(this)),
      stopButton_(new QPushButton(tr("Stop"), this)),
      saveButton_(new QPushButton(tr("Save as CSV..."), this)),
      status_(new QLabel(this)),
      empty_(new QLabel(this)),
      rowsWait_(new WorkerWord(this,
                               [this] {
                                   // decoding_ is null until the first compare().
                                   if (decoding_)
                                       takeDecoded();
                               })),
      saveMoved_(new WorkerWord(this,
                                [this] {
                                    // takeSaved() drops saving_ at the end, so a word still on its
                                    // way after that finds nothing to take.
                                    if (saving_)
                                        takeSaved();
                                })),
      taken_(std::make_unique<CompareRows>())
{
    setObjectName("CompareWindow");
    // A function's static is set up once per process, so a second window does not install the
    // factory again. installFactory() returns nothing, hence the comma and the `true`.
    static const bool accessible = (QAccessible::installFactory(accessibleCompareWindow), true);
    Q_UNUSED(accessible);
    // Closing it leaves the program running: the main window ends it.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 520);

    table_->setObjectName("compareTable");
    table_->setModel(shownRows_);
    table_->setItemDelegate(new DifferenceDelegate(table_));
    table_->setSortingEnabled(true);
    table_->sortByColumn(0, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next widget in the tab order set below, rather than going from
    // cell to cell.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideMiddle);  // a name's start and its number both show
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    // The names take what they need, up to a share of the width
    // (fitColumns()); the settings share the rest.
    for (const auto& p : kTuningParameters)
        table_->horizontalHeader()->setSectionResizeMode(static_cast<int>(p.order), QHeaderView::Stretch);
    // A caption cut by a narrowed column keeps its start.
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Wide enough for the longest value a setting can show. fitColumns() reads this minimum back
    // to work out the room the settings need.
    table_->horizontalHeader()->setMinimumSectionSize(
        table_->fontMetrics().horizontalAdvance(QStringLiteral("-100 %")) + 12);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    table_->setAccessibleName(tr("Settings of the game files"));
    filter_->setObjectName("compareFilter");
    filter_->setPlaceholderText(tr("Filter names"));
    filter_->setClearButtonEnabled(true);
    filter_->setAccessibleName(tr("Filter names"));
    // The clear button is a child that setClearButtonEnabled() makes, so this has to come after
    // that call.
    for (auto* button : filter_->findChildren<QToolButton*>())
        button->setAccessibleName(tr("Clear the filter"));
    progress_->setObjectName("compareProgress");
    progress_->setAccessibleName(tr("Decoding progress"));
    status_->setObjectName("compareStatus");
    empty_->setObjectName("compareEmpty");
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->hide();
    saveButton_->setObjectName("compareSave");
    stopButton_->setObjectName("compareStop");

    auto* top = new QHBoxLayout;
    auto* filterLabel = new QLabel(tr("&Names:"), this);
    filterLabel->setBuddy(filter_);
    top->addWidget(filterLabel);
    top->addWidget(filter_, 1);
    top->addWidget(saveButton_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(progress_);
    bottom->addWidget(stopButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    // Shares the table's place: updateStatus() shows one of the two and hides the other.
    layout->addWidget(empty_, 1);
    layout->addLayout(bottom);
    setTabOrder(filter_, table_);
    setTabOrder(table_, saveButton_);
    setTabOrder(saveButton_, stopButton_);

    // Spans belong to row positions in the view, and a new filter moves the rows, so the spans are
    // laid again after it.
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        shownRows_->setFilter(text);
        updateSpans();
        updateStatus();
    });
    // Double-click and Enter; not `activated`, which some styles give on a single click.
    connect(table_, &QAbstractItemView::doubleClicked, this, [this] { openCurrent(); });
    // Lets eventFilter() see Enter before the table does.
    table_->installEventFilter(this);
    connect(table_, &QWidget::customContextMenuRequested, this, &CompareWindow::showTableMenu);
    // Sorting moves the rows under their spans, too.
    connect(shownRows_, &QAbstractItemModel::layoutChanged, this, &CompareWindow::updateSpans);
    connect(stopButton_, &QPushButton::clicked, this, &CompareWindow::stop);
    connect(saveButton_, &QPushButton::clicked, this, &CompareWindow::chooseCsvFile);

    auto* copy = new QAction(this);
    copy->setShortcut(QKeySequence::Copy);
    // Limited to the table, so that Ctrl+C in the filter field still copies the field's own text.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &CompareWindow::copyRows);
    table_->addAction(copy);
}

CompareWindow::~CompareWindow()
{
    // Raised here so that a running decoding or save ends at its next check instead of going
    // through the whole folder.
    stop();
}

// Ends whatever still runs for the earlier folder before starting on the new one. The order
// matters: the flags go up first, so the waits are short, and decoding_ is replaced only after its
// worker has ended.
void CompareWindow::compare(const std::filesystem::path& folder, const std::optional<std::filesystem::path>& reference)
{
    stop();
    worker_.wait();
    // The save still owes its csvSaved(). After the wait `finished` is set, so takeSaved() runs to
    // its end, reports and drops saving_.
    if (saving_) {
        saver_.wait();
        takeSaved();
    }
    setWindowTitle(tr("Compare: %1").arg(QDir::toNativeSeparators(fromFsPath(folder))));
    table_->setAccessibleDescription(
        tr("One row per game file of %1").arg(QDir::toNativeSeparators(fromFsPath(folder))));
    // takeDecoded() hands over a listing only while the model has no folder, so the old one must
    // go now.
    model_->setFolder(nullptr, {});
    decoding_ = std::make_shared<compare_work::Decoding>();
    decoding_->folder = folder;
    decoding_->reference = reference;
    // An empty range shows a busy bar until the number of files is known.
    progress_->setRange(0, 0);
    progress_->show();
    stopButton_->setEnabled(true);
    status_->setText(tr("Listing the folder..."));
    // The worker gets its own copies of the tables and the hook and a share in the state, so later
    // changes to the members do not reach it.
    worker_ = off_thread::Work([d = decoding_, tables = tables_, hook = beforeBlock_, word = rowsWait_] {
        compare_work::decode(*d, tables, hook, [word] { word->tell(); });
    });
    decodingNow_ = true;
}

bool CompareWindow::isDecoding() const
{
    // Not the same as decoding_->done: the worker may have ended while its last rows still wait
    // for takeDecoded(). It turns false in finish(), when they are in the model.
    return decodingNow_;
}

// Returns at once, without waiting. The decoding looks at its flag before it hands on a block, the
// save after each file, and both still send their last word, so finish() and takeSaved() run as
// usual.
void CompareWindow::stop()
{
    if (decoding_)
        decoding_->stop = true;
    if (saving_)
        saving_->stop = true;
}

// Takes whatever has gathered since the last call, which may be several blocks or none. The lock
// covers only the handover; sorting and painting come after it, so the readers are not held up by
// the table.
void CompareWindow::takeDecoded()
{
    const auto d = decoding_;
    bool done = false;
    {
        const std::lock_guard lock(d->mutex);
        // Nothing can be taken before the listing is there, and the decoding tells again once it
        // is.
        if (!d->listed)
            return;
        if (!model_->folder() && d->listing) {
            model_->setFolder(d->listing, d->tables);
            progress_->setRange(0, static_cast<int>(d->listing->names().size()));
        }
        // taken_ was emptied at the end of the last call, so the decoding gets an empty batch to
        // fill. Rows left in it would come back a second time.
        std::swap(*taken_, d->decoded);
        // Read under the same lock as the rows: the decoding sets it after its last append, so
        // when it is true no row can follow this batch.
        done = d->done;
    }
    const std::vector<int> longest = model_->longestNames();
    const bool wasEmpty = model_->rowCount() == 0;
    const bool arrived = taken_->size() > 0;
    // Every row that arrived goes in at once: 200,000 rows, sorted by a
    // setting, take 32 ms (docs/performance.md).
    model_->add(*taken_);
    taken_->clear();
    // Measuring names is needed only when a batch changed which are the longest.
    if (model_->longestNames() != longest)
        fitColumns();
    progress_->setValue(model_->rowCount());
    // The reference file may come in a later block, so it is looked for after each batch until
    // found. Once there is a reference it is left alone, even if the user chose another row
    // meanwhile.
    if (d->reference && model_->reference() < 0 && model_->folder()) {
        if (const int row = model_->rowOf(d->reference->filename().native()); row >= 0)
            model_->setReference(row);
    }
    // Gives the keyboard a row to start from, without moving a choice already made.
    if (wasEmpty && model_->rowCount() > 0 && !table_->currentIndex().isValid())
        table_->setCurrentIndex(shownRows_->index(0, 0));
    if (arrived)
        updateSpans();
    updateStatus();
    if (done)
        finish();
}

void CompareWindow::finish()
{
    decodingNow_ = false;
    progress_->hide();
    stopButton_->setEnabled(false);
    // `done` is set just before the worker's last word, so there is next to nothing left to wait
    // for.
    worker_.wait();
    // Comes before the save is dealt with, as both outcomes below put their own text in the status
    // line.
    updateStatus();
    // A path in saveTo_ means a save was asked for. One already running must not be started again,
    // since startSaving() would replace its state.
    if (!saveTo_.empty() && !saving_) {
        if (!decoding_->stop) {
            startSaving();
        } else {
            // Stop while a save waited for the decoding stops the save too.
            status_->setText(tr("Stopped: %1 was not saved").arg(QDir::toNativeSeparators(fromFsPath(saveTo_))));
            saveTo_.clear();
            saveButton_->setEnabled(true);
            emit csvSaved(false);
        }
    }
}

void CompareWindow::updateStatus()
{
    const auto* folder = model_->folder();
    if (!folder) {
        if (decoding_ && decoding_->done)
            status_->setText(tr("The folder could not be listed"));
        return;
    }
    // A listing that failed has no rows to count, so its message stands in for the numbers.
    if (folder->error()) {
        status_->setText(QString::fromStdString(folder->error()->message()));
        return;
    }
    const auto total = folder->names().size();
    // A folder without game files says so where the rows would be.
    const bool none = total == 0 && decoding_ && decoding_->done;
    empty_->setText(tr("No game files (.rp3) in %1").arg(QDir::toNativeSeparators(fromFsPath(decoding_->folder))));
    empty_->setVisible(none);
    table_->setVisible(!none);
    QString text = isDecoding() && model_->shown() < total
                       ? tr("%1 of %2 files decoded").arg(model_->shown()).arg(total)
                   : total == 1 ? tr("1 file")
                                : tr("%1 files").arg(total);
    // Only a stop that left files out is worth telling. With 1000 files and 640 rows the text is
    // "Stopped: 640 of 1000 files decoded"; with all 1000 in, it stays "1000 files".
    if (decoding_->stop && model_->shown() < total)
        text = tr("Stopped: %1 of %2 files decoded").arg(model_->shown()).arg(total);
    // The two counts differ when the filter hides rows: 12 left of 1000 adds ", 12 shown".
    if (shownRows_->rowCount() != model_->rowCount())
        text += tr(", %1 shown").arg(shownRows_->rowCount());
    status_->setText(text);
}

void CompareWindow::updateSpans()
{
    // An unreadable file's reason runs across its setting cells.
    table_->clearSpans();
    // errorRows() counts in the model's order. shownRow() gives the place in the view, negative
    // for a row filtered out, which gets no span. Column 0 keeps the name, so the span starts at
    // 1.
    for (const auto row : model_->errorRows())
        if (const int shown = shownRows_->shownRow(static_cast<int>(row)); shown >= 0)
            table_->setSpan(shown, 1, 1, static_cast<int>(kParameterCount));
}

void CompareWindow::openCurrent()
{
    const QModelIndex current = table_->currentIndex();
    if (current.isValid())
        emit openRequested(model_->pathOf(shownRows_->modelRow(current.row())));
}

void CompareWindow::setReference(const std::filesystem::path& file)
{
    // Only the file name is looked up; the folder part of `file` plays no role.
    model_->setReference(model_->rowOf(file.filename().native()));
}

void CompareWindow::showTableMenu(const QPoint& at)
{
    const QModelIndex index = table_->indexAt(at);
    QMenu menu(this);
    QAction* reference = menu.addAction(tr("Compare with this row"));
    // Off the rows there is nothing to compare with or open, while Copy works on the selection and
    // stays enabled.
    reference->setEnabled(index.isValid());
    QAction* copy = menu.addAction(tr("Copy"));
    copy->setShortcut(QKeySequence::Copy);
    QAction* open = menu.addAction(tr("Open in the main window"));
    open->setEnabled(index.isValid());
    // Null when the menu is dismissed, which matches none of the actions.
    QAction* chosen = menu.exec(table_->viewport()->mapToGlobal(at));
    if (chosen == reference)
        model_->setReference(shownRows_->modelRow(index.row()));
    else if (chosen == copy)
        copyRows();
    else if (chosen == open)
        emit openRequested(model_->pathOf(shownRows_->modelRow(index.row())));
}

QString CompareWindow::selectedRowsText() const
{
    // What a spreadsheet pastes as columns: a tab between cells, no tab or
    // line break inside one, no text taken for a formula.
    const auto cell = [](const QString& text) {
        QString plain = text;
        plain.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ');
        return QString::fromStdString(zelvaro::batch::spreadsheetText(plain.toStdString()));
    };
    QStringList header{tr("File")};
    for (const auto& p : kTuningParameters)
        header << cell(captionText(p));
    // The header goes in even when no row is selected.
    QStringList lines{header.join('\t')};
    const QItemSelectionModel* selection = table_->selectionModel();
    // Goes through the view's rows, not the selection's ranges, so the lines come in the order on
    // screen, whatever order they were picked in.
    for (int r = 0; r < shownRows_->rowCount(); ++r) {
        if (!selection->isRowSelected(r, {}))
            continue;
        const int row = shownRows_->modelRow(r);
        QStringList cells{cell(model_->nameOf(row))};
        // An unreadable file gives two cells, its name and the reason, in place of the values.
        if (const auto* error = model_->errorOf(row)) {
            cells << cell(QString::fromStdString(error->reason()));
        } else {
            for (int c = 1; c <= static_cast<int>(kParameterCount); ++c) {
                // For a setting's column the sort key is the value itself. kNoValue is -128 and
                // must not be copied as a number, so it becomes an empty cell.
                const int value = model_->sortKey(row, c);
                cells << (value == kNoValue ? QString() : QString::number(value));
            }
        }
        lines << cells.join('\t');
    }
    return lines.join('\n') + '\n';
}

void CompareWindow::copyRows()
{
    QApplication::clipboard()->setText(selectedRowsText());
}

void CompareWindow::saveCsv(const std::filesystem::path& file)
{
    if (!model_->folder()) {
        messages_.warn(this, windowTitle(), tr("There is nothing to save yet: the folder is still being listed."));
        emit csvSaved(false);
        return;
    }
    // Set before the test below, because finish() takes a path here as the sign that a save is
    // waiting.
    saveTo_ = file;
    // Off until the save has ended, so that the button cannot ask for a second one.
    saveButton_->setEnabled(false);
    // After a stopped decoding this holds as well: the save starts at once and reads the remaining
    // files itself.
    if (!isDecoding())
        startSaving();
    // Otherwise it starts once the decoding is done (finish()).
}

void CompareWindow::startSaving()
{
    // The rows read so far are written as they are; the files the decoding
    // did not reach (it was stopped) are read on the readers, then the whole
    // text is written in one replacement, all off the window's thread.
    auto rows = std::make_shared<CsvRows>(model_->csvRows());
    {
        const std::lock_guard lock(decoding_->mutex);
        // Shared ownership keeps the listing alive for as long as the save needs it.
        rows->folder = decoding_->listing;
    }
    saving_ = std::make_shared<compare_work::Saving>();
    progress_->setRange(0, static_cast<int>(rows->folder->names().size()));
    progress_->setValue(0);
    progress_->show();
    stopButton_->setEnabled(true);
    status_->setText(tr("Saving %1...").arg(QDir::toNativeSeparators(fromFsPath(saveTo_))));
    // CsvRows holds its rows by value, so the worker reads its own copy while the window goes on
    // using the model.
    saver_ = off_thread::Work([s = saving_, rows, file = saveTo_, hook = beforeBlock_, word = saveMoved_] {
        compare_work::save(*s, *rows, file, hook, [word] { word->tell(); });
    });
}

// Called for progress as well as for the end. Up to the test of `finished` it only moves the bar;
// after it the save is closed and csvSaved() is sent once.
void CompareWindow::takeSaved()
{
    const auto s = saving_;
    // A count for the bar only, with no other data depending on it, so relaxed order is enough.
    progress_->setValue(static_cast<int>(s->done.load(std::memory_order_relaxed)));
    if (!s->finished)
        return;
    saver_.wait();
    saving_.reset();
    progress_->hide();
    stopButton_->setEnabled(false);
    saveButton_->setEnabled(true);
    // Puts the usual count back first, so that the message of a stopped save can replace it.
    updateStatus();
    // Empties saveTo_ so that finish() sees no waiting save, and keeps the name for the messages.
    const auto file = QDir::toNativeSeparators(fromFsPath(std::exchange(saveTo_, {})));
    if (s->stop) {
        status_->setText(tr("Stopped: %1 was not saved").arg(file));
        emit csvSaved(false);
    } else if (s->error) {
        messages_.warn(this, windowTitle(),
                       tr("Cannot write %1:\n%2.").arg(file, QString::fromStdString(s->error->reason())));
        emit csvSaved(false);
    } else {
        emit csvSaved(true);
    }
}

std::filesystem::path CompareWindow::csvSuggestion(const std::filesystem::path& folder)
{
    auto name = folder.filename();
    // A path ending in a separator has an empty file name, so the name comes from its parent path.
    if (name.empty())
        name = folder.parent_path().filename();  // "games/"
    if (name.empty())
        name = "compare";  // a root
    // Appended rather than set as the extension: a folder "set.1" gives "set.1.csv", not
    // "set.csv".
    name += ".csv";
    return folder / name;
}

std::filesystem::path CompareWindow::withCsvExtension(std::filesystem::path file)
{
    if (!file.has_extension())
        file += ".csv";
    return file;
}

void CompareWindow::chooseCsvFile()
{
    // Before the first compare() there is no folder, and the empty path leads to plain
    // "compare.csv".
    const QString name = file_dialogs::saveFileName(
        this, tr("Save as CSV"), fromFsPath(csvSuggestion(decoding_ ? decoding_->folder : std::filesystem::path())),
        tr("CSV files (*.csv)"));
    if (!name.isEmpty())
        saveCsv(withCsvExtension(toFsPath(name)));
}

bool CompareWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Enter key of the number pad carries KeypadModifier, which is masked out so that both
        // keys work. With Shift, Ctrl or Alt the key goes on to the table.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            openCurrent();
            // Ends the key here, so the table does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CompareWindow::showEvent(QShowEvent* event)
{
    // Placed at the first showing only, so that a window shown again stays where the user left it.
    if (!shown_) {
        shown_ = true;
        placeOnScreen(*this, true);  // its Save and Stop buttons on the screen at any scale
    }
    QWidget::showEvent(event);
}

void CompareWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

void CompareWindow::fitColumns()
{
    auto* header = table_->horizontalHeader();
    const int padding = 2 * table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 16;
    int wanted =
        header->fontMetrics().horizontalAdvance(model_->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString());
    // Only the rows the model names as longest are measured, not every row, which keeps this cheap
    // enough for each resize.
    for (const int row : model_->longestNames())
        wanted = std::max(wanted, table_->fontMetrics().horizontalAdvance(model_->nameOf(row)));
    // The names take what the settings leave at their narrowest, and at
    // least half, so that a large font scrolls the settings rather than cut
    // every name; a wider name is elided in its middle, whole in its tooltip.
    const int width = table_->viewport()->width();
    const int settings = static_cast<int>(kParameterCount) * header->minimumSectionSize();
    // With 7 settings of at least 60 pixels in a width of 900, the names may take max(900 - 420,
    // 450) = 480. At 100 pixels each it is max(200, 450) = 450, and the settings scroll.
    const int share = std::max(width - settings, width / 2);
    // A short name gets just what it needs: 300 wanted of a share of 480 gives 300. The minimum
    // wins last, for a very narrow window.
    header->resizeSection(0, std::max(std::min(wanted + padding, share), header->minimumSectionSize()));
}

void CompareWindow::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget does not close on Escape by itself, as a dialog does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
