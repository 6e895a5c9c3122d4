#include "window/main/form1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "decoder/game_file.h"
#include "window/browser/file_browser.h"
#include "window/browser/file_list.h"
#include "window/browser/folder_list.h"
#include "window/common/icon.h"
#include "window/common/message_sink.h"
#include "window/common/on_screen.h"
#include "window/common/paths.h"
#include "window/common/reading_text.h"
#include "window/compare/compare_window.h"
#include "window/from_saves/tables_from_saves.h"
#include "window/main/credits_line.h"
#include "window/main/focus_button.h"
#include "window/main/form_layout.h"
#include "window/main/link_label.h"
#include "window/main/setting_row.h"
#include "window/main/table_home.h"
#include "window/main/unseen_commands.h"
#include "zelvaro/about.h"

namespace {

const QString kTitle = QStringLiteral("Zelvaro");
const QString kLinkFamily = QStringLiteral("MS Sans Serif");

}  // namespace

Form1::Form1(zelvaro::TableFolders tables, std::filesystem::path toolFolder, const std::filesystem::path& startFolder,
             MessageSink& messages, QWidget* parent)
    : QDialog(parent), tables_(std::move(tables)), toolFolder_(std::move(toolFolder)), messages_(messages)
{
    setObjectName(form_layout::kFormName);
    setWindowTitle(kTitle + ' ' + QStringLiteral(ZELVARO_VERSION));
    setWindowIcon(zelvaroIcon());
    // A fixed dialog frame with a close button and no minimize or maximize;
    // a tool window stays out of the taskbar where the platform allows.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    // The screen showEvent() centres the window on.
    scale_ = form_layout::textScale(QApplication::font(), screen() ? screen()->availableGeometry().size() : QSize());
    setFixedSize(form_layout::clientSize(scale_));
    // Chosen before the controls exist, so that they are made with it.
    setFont(form_layout::chooseWindowFont(form_layout::fixedTexts(scale_), scale_));
    // Other windows (the compare window, message boxes) take no font from
    // this one: the same family at the desktop's size, not the platform's
    // dialog font (under wine a serif stand-in).
    QFont others = QApplication::font();
    others.setFamily(font().family());
    QApplication::setFont(others);
    setAcceptDrops(true);

    createControls();
    placeControls();
    setTabOrder();

    browser_->folders()->setIconSize(QSize(16, 16) * scale_);
    if (!browser_->open(startFolder))
        browser_->openFirstOf({QDir::homePath(), QDir::rootPath()});
    // Enter right after start should run the visible default button, not the unseen table builder.
    browser_->files()->setFocus();
    noticeMissingTables();
}

Form1::~Form1() = default;

void Form1::compareFolder()
{
    if (!compare_) {
        compare_ = std::make_unique<CompareWindow>(tables_, messages_);
        compare_->setWindowIcon(windowIcon());
        connect(compare_.get(), &CompareWindow::openRequested, this, [this](const std::filesystem::path& file) {
            openGameFile(file);
            activateWindow();
        });
    }
    const auto folder = browser_->folders()->nativePath();
    std::optional<std::filesystem::path> reference;
    if (extracted_ && extracted_->parent_path() == folder)
        reference = extracted_;
    compare_->compare(folder, reference);
    compare_->show();
    compare_->raise();
    compare_->activateWindow();
}

void Form1::makeTablesFromSaves()
{
    if (!fromSaves_) {
        const auto home = table_home::dropFolder(tables_);
        if (home.empty()) {
            messages_.warn(this, kTitle,
                           tr("Cannot make tables: the environment names no home folder of yours to keep them in."));
            return;
        }
        fromSaves_ = std::make_unique<TablesFromSaves>(browser_->folders()->nativePath(), home / "samples", home,
                                                       messages_, this);
        connect(fromSaves_.get(), &TablesFromSaves::tablesMade, this, &Form1::noticeMissingTables);
    }
    fromSaves_->setShownFolder(browser_->folders()->nativePath());
    fromSaves_->show();
    fromSaves_->raise();
    fromSaves_->activateWindow();
}

void Form1::createControls()
{
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new FocusButton(text, this);
        b->setObjectName(name);
        return b;
    };
    extractButton_ = button(form_layout::kExtractName, form_layout::kExtractText);
    quitButton_ = button(form_layout::kQuitName, form_layout::kQuitText);
    extractButton_->setDefault(true);

    browser_ = new FileBrowser(this, messages_, kTitle);
    browser_->drives()->setObjectName(form_layout::kDrivesName);
    browser_->folders()->setObjectName(form_layout::kFoldersName);
    browser_->files()->setObjectName(form_layout::kFilesName);

    for (const auto& p : zelvaro::kTuningParameters)
        rows_[p.index()] = new SettingRow(p, this);

    const auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    promptLabel_ = label(form_layout::promptLabelName(), form_layout::kPromptText);
    creditsLabel_ = new CreditsLine(form_layout::kCreditsText, this);
    creditsLabel_->setObjectName(form_layout::creditsLabelName());
    contactLink_ = new LinkLabel(QStringLiteral(ZELVARO_CONTACT_ADDRESS), this);
    contactLink_->setObjectName(form_layout::contactLabelName());

    connect(extractButton_, &QPushButton::clicked, this, &Form1::extract);
    connect(quitButton_, &QPushButton::clicked, this, &Form1::close);
    connect(contactLink_, &LinkLabel::clicked, this, [this] {
        // Where no program takes mail links, the address is offered to copy instead.
        if (!contactLink_->openMail(kTitle) &&
            messages_.ask(
                this, kTitle,
                tr("No program here opens mail links. Copy the address %1 instead?").arg(contactLink_->text())))
            contactLink_->copyAddress();
    });
    tableCommands_ = new UnseenCommands(this, creditsLabel_, messages_, kTitle, toolFolder_);

    // Shortcuts of the whole window.
    const auto action = [this](const QString& text, const QKeySequence& keys, auto slot) {
        auto* a = new QAction(text, this);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    // F5 lists the folder again at once, as Windows' own lists do.
    action({}, Qt::Key_F5, [this] { browser_->refresh(); });
    action({}, QKeySequence::Copy, &Form1::copySettings);
    // The file list's menu.
    browser_->files()->addAction(
        action(tr("Compare the files here..."), Qt::CTRL | Qt::SHIFT | Qt::Key_E, &Form1::compareFolder));
    auto* fromSaves =
        action(tr("Make tables from saves..."), Qt::CTRL | Qt::SHIFT | Qt::Key_T, &Form1::makeTablesFromSaves);
    fromSaves->setObjectName("makeTablesFromSaves");
    browser_->files()->addAction(fromSaves);
    browser_->files()->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(creditsLabel_, &CreditsLine::noticeLinkActivated, this, &Form1::makeTablesFromSaves);

    extractButton_->setAccessibleDescription(tr("Reads the settings of the selected game file"));
    quitButton_->setAccessibleDescription(tr("Ends Zelvaro"));
    promptLabel_->setBuddy(contactLink_);
}

void Form1::placeControls()
{
    for (const auto& place : form_layout::places()) {
        auto* control = findChild<QWidget*>(place.name);
        if (!control)
            qFatal("the window has no control called %s to place", qPrintable(place.name));
        control->setGeometry(form_layout::scaled(place.pixels, scale_));
    }

    // The link's own family only where it is installed: asking for a missing
    // one makes every start search for a fallback.
    QFont link = font();
    if (form_layout::isInstalled(kLinkFamily))
        link.setFamily(kLinkFamily);
    link.setPointSizeF(8.25 * scale_);
    link.setUnderline(true);
    contactLink_->setFont(link);
    // A configured address longer than its place may use the room up to the window's edge.
    const int needed = QFontMetrics(link).horizontalAdvance(contactLink_->text()) + 1;
    if (needed > contactLink_->width())
        contactLink_->resize(std::min(needed, width() - contactLink_->x()), contactLink_->height());
}

void Form1::setTabOrder()
{
    QWidget* previous = nullptr;
    for (const QString& name : form_layout::tabOrder()) {
        auto* w = findChild<QWidget*>(name);
        if (!w)
            qFatal("the window has no control called %s for its tab order", qPrintable(name));
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
    QWidget::setTabOrder(previous, tableCommands_->buildButton());
}

SettingRow& Form1::row(int order) const
{
    return *rows_.at(static_cast<std::size_t>(order - 1));
}

void Form1::StartGlide(int order, zelvaro::SettingValue value)
{
    row(order).StartGlide(value);
}

std::optional<std::filesystem::path> Form1::ChosenFilePath() const
{
    return browser_->selectedFile();
}

void Form1::keyPressEvent(QKeyEvent* event)
{
    // No button cancels this window: Escape does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Form1::closeEvent(QCloseEvent* event)
{
    for (auto* r : rows_)
        r->stop();
    QDialog::closeEvent(event);
    emit quitRequested();
}

void Form1::showEvent(QShowEvent* event)
{
    if (!shown_) {
        shown_ = true;
        // Centred, and wholly on the screen's free area even when the frame is counted.
        placeOnScreen(*this, false);
    }
    QDialog::showEvent(event);
}

// A window manager tells the frame only once the window is on the screen,
// and places it by its client area until then: centred again, once, by the
// frame it has, as the first paint or activation shows it.
bool Form1::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    const auto type = event->type();
    if (shown_ && !framed_ && (type == QEvent::Paint || type == QEvent::WindowActivate) &&
        frameGeometry().size() != size()) {
        framed_ = true;
        placeOnScreen(*this, false);
    }
    return handled;
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    std::vector<std::filesystem::path> files;
    if (table_home::droppedKind(event->mimeData(), files) != table_home::Dropped::nothing)
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    std::vector<std::filesystem::path> files;
    const auto kind = table_home::droppedKind(event->mimeData(), files);
    if (kind == table_home::Dropped::nothing)
        return;
    event->acceptProposedAction();
    // After the drop has returned: a message box opened inside it (under wine,
    // inside the system's drag loop) would never take input.
    QMetaObject::invokeMethod(
        this,
        [this, kind, files = std::move(files)] {
            if (kind == table_home::Dropped::gameFile)
                openGameFile(files.front());
            else
                takeTables(files);
        },
        Qt::QueuedConnection);
}

void Form1::takeTables(const std::vector<std::filesystem::path>& files)
{
    table_home::takeTables(this, messages_, kTitle, tables_, files);
    noticeMissingTables();
}

bool Form1::openFolder(const std::filesystem::path& folder)
{
    return browser_->open(folder);
}

void Form1::openArgument(const std::filesystem::path& path)
{
    if (path.empty()) {
        messages_.warn(this, kTitle, tr("The command line gave an empty name, which names no file or folder."));
        return;
    }
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    const QString shown = QDir::toNativeSeparators(fromFsPath(error ? path : absolute));
    if (error) {
        messages_.warn(this, kTitle,
                       tr("Cannot open %1:\n%2 (has the current folder been removed?).")
                           .arg(shown, QString::fromStdString(error.message())));
        return;
    }
    if (std::filesystem::is_directory(absolute, error)) {
        if (!openFolder(absolute))
            messages_.warn(this, kTitle, tr("Cannot open the folder\n%1.").arg(shown));
        return;
    }
    if (!zelvaro::isGameFileName(absolute)) {
        messages_.warn(this, kTitle, tr("%1 is not a game file: Zelvaro opens .rp3 files.").arg(shown));
        return;
    }
    openGameFile(absolute);
}

void Form1::openGameFile(const std::filesystem::path& file)
{
    std::error_code error;
    auto absolute = std::filesystem::absolute(file, error);
    if (error)
        absolute = file;  // the current folder has gone: the name as given, whose reading says why
    if (browser_->open(absolute.parent_path()) && browser_->select(absolute.filename())) {
        browser_->files()->setFocus();
        extract();
        return;
    }
    // Not listed (gone, unreadable, or no game file): Extract's own message says why.
    extractFile(absolute);
}

void Form1::noticeMissingTables()
{
    const QString notice = table_home::missingNotice(tables_);
    const bool makeable = !notice.isEmpty() && !table_home::dropFolder(tables_).empty();
    creditsLabel_->setStandingNotice(notice, makeable ? tr("Make tables from saves...") : QString(),
                                     makeable ? table_home::missingBrief(tables_) : QString());
}

QString Form1::settingsText() const
{
    return copyText_;
}

void Form1::copySettings()
{
    if (copyText_.isEmpty()) {
        creditsLabel_->showBriefly(tr("Nothing to copy yet: extract a game file first"));
        return;
    }
    QApplication::clipboard()->setText(copyText_);
    creditsLabel_->showBriefly(tr("Copied the settings of %1").arg(fromFsPath(extracted_->filename())));
}

void Form1::extract()
{
    const auto path = ChosenFilePath();
    if (!path) {
        messages_.warn(this, kTitle, tr("No game file is selected.\nChoose a .rp3 file in the list on the left."));
        return;
    }
    extractFile(*path);
}

void Form1::extractFile(const std::filesystem::path& file)
{
    const auto result =
        zelvaro::DecodeGameFile(file, tables_, [this](int order, zelvaro::SettingValue v) { StartGlide(order, v); });
    if (result.error) {
        messages_.warn(this, kTitle,
                       tr("Cannot read the game file\n%1\n\n%2.")
                           .arg(fromFsPath(result.error->path), QString::fromStdString(result.error->reason())));
        return;
    }
    extracted_ = file;
    // What the file holds, whatever the sliders show while they glide or after the player moves one.
    copyText_ = copyText(file, result.reading);
    for (const auto& p : zelvaro::kTuningParameters)
        if (const auto& outcome = result.reading.rows[p.index()]; !outcome.value)
            row(p.order).markUndecoded(missingReason(p, outcome));
    const QString faults = table_home::decodingFaults(file, result.reading, tables_);
    if (faults.isEmpty())
        return;
    // Tables missing (the reading says which), and a home to make them in: the way to make them, at hand.
    const auto faultsOfTables = zelvaro::faultsOf(result.reading).tables;
    const bool missing = std::ranges::any_of(
        faultsOfTables, [](const auto& fault) { return fault.status == zelvaro::SettingStatus::tableMissing; });
    if (missing && !table_home::dropFolder(tables_).empty()) {
        if (messages_.warnOffering(this, kTitle, faults, tr("Make tables from saves...")))
            makeTablesFromSaves();
        return;
    }
    messages_.warn(this, kTitle, faults);
}
