/*
 * Runs the main dialog: it builds and places the controls, takes game files and signature tables
 * from the player, and shows what decoding yields. A game file arrives through the Extract button,
 * a drop, the command line or the compare window, and each of these ends in extractFile(), which
 * decodes it, starts the rows' glides and reports what failed. That method also sets extracted_
 * and copyText_ together, which compareFolder() and copySettings() read later. Tables arrive
 * through takeTables() or the window that makes them from saves, and both lead back to
 * noticeMissingTables(). Construction order matters: scale, then font, then controls, then their
 * places and tab order.
 */
#include "window/form1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QUrlQuery>

#include "decoder/found_name.h"
#include "decoder/game_file.h"
#include "tools/replace_file.h"
#include "tools/table_tools.h"
#include "window/browser/file_browser.h"
#include "window/browser/file_list.h"
#include "window/browser/folder_list.h"
#include "window/compare_window.h"
#include "window/credits_line.h"
#include "window/focus_button.h"
#include "window/focus_notices.h"
#include "window/form_layout.h"
#include "window/icon.h"
#include "window/link_label.h"
#include "window/message_sink.h"
#include "window/on_screen.h"
#include "window/paths.h"
#include "window/reading_text.h"
#include "window/setting_row.h"
#include "window/tables_from_saves.h"
#include "zelvaro/about.h"

namespace {

// Serves as the window title, the caption of the message boxes and the subject of contact mail, so
// a change shows in all three.
const QString kTitle = QStringLiteral("Zelvaro");
const QString kPrompt = QStringLiteral("If you have any comments or sugestions, then mail me:");
const QString kCredits = QStringLiteral("Special thanx to: Morvik and Quellan");
const QString kExtract = QStringLiteral("Extract");
const QString kQuit = QStringLiteral("Quit");
// Dereferenced while the program starts, so "aero" must stay a known parameter key. It must also
// stay above the two names below, which are built from it: objects in one source file are
// initialized from top to bottom.
const zelvaro::TuningParameter& kAero = *zelvaro::findParameter("aero");
const QString kAeroTable = fromUtf8(kAero.tableFile);
const QString kAeroText = fromUtf8(kAero.key) + ".txt";
const QString kLinkFamily = QStringLiteral("MS Sans Serif");

// Every fixed text of the window with the width its control leaves visible.
std::vector<form_layout::FittedText> fixedTexts(double scale)
{
    const auto width = [scale](const QString& name) { return form_layout::visibleWidth(name, scale); };
    // A button's frame takes part of its width, so its text has to fit in what is left.
    const int buttonFrame = form_layout::scaled(12, scale);
    std::vector<form_layout::FittedText> texts{
        {kPrompt, width(form_layout::promptLabelName())},
        {kCredits, width(form_layout::creditsLabelName())},
        {kExtract, width(form_layout::kExtractName) - buttonFrame},
        {kQuit, width(form_layout::kQuitName) - buttonFrame},
    };
    // Two entries for each parameter, its caption and its widest value: with seven parameters the
    // list holds 4 + 2 * 7 = 18 texts.
    for (const auto& p : zelvaro::kTuningParameters) {
        texts.push_back({fromUtf8(p.caption), width(form_layout::captionName(p.order))});
        // The widest value a row can show, struck through and slanted as an undecoded one is.
        texts.push_back({QStringLiteral("-100 % "), width(form_layout::valueLabelName(p.order))});
    }
    return texts;
}

}  // namespace

// `messages` is kept by reference and must outlive the window. The two table arguments are moved
// into members, so the body has to use tables_ and toolFolder_.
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
    // On macOS a tool window hides while its application is inactive; this keeps the window in
    // view.
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    // The screen showEvent() centres the window on.
    scale_ = form_layout::textScale(QApplication::font(), screen() ? screen()->availableGeometry().size() : QSize());
    // Relies on scale_ from the line above. The controls are later placed with the same scale_, so
    // that they fit this size.
    setFixedSize(form_layout::clientSize(scale_));
    // Chosen before the controls exist, so that they are made with it.
    setFont(form_layout::chooseWindowFont(fixedTexts(scale_), scale_));
    // Other windows (the compare window, message boxes) take no font from
    // this one: the same family at the desktop's size, not the platform's
    // dialog font (under wine a serif stand-in).
    QFont others = QApplication::font();
    others.setFamily(font().family());
    QApplication::setFont(others);
    setAcceptDrops(true);

    // Creation comes first because the next two steps look the controls up by the object names
    // given here, and end the program when one is not found.
    createControls();
    placeControls();
    setTabOrder();

    // Icons grow with the text: at a scale of 1.5 they are 24 by 24 pixels.
    browser_->folders()->setIconSize(QSize(16, 16) * scale_);
    if (!browser_->open(startFolder))
        browser_->openFirstOf({QDir::homePath(), QDir::rootPath()});
    // Enter right after start should run the visible default button, not the unseen table builder.
    browser_->files()->setFocus();
    // Comes last because it writes into the credits line, which createControls() has to have made.
    noticeMissingTables();
}

// Defaulted here, where the compare and table-making windows are complete types: a smart pointer
// cannot delete a type that is only declared.
Form1::~Form1() = default;

// The compare window is made at the first call and kept, so later calls only give it the folder
// now listed and bring it to the front.
void Form1::compareFolder()
{
    if (!compare_) {
        compare_ = std::make_unique<CompareWindow>(tables_, messages_);
        compare_->setWindowIcon(windowIcon());
        // A file picked over there goes through the same path as a dropped one; this window then
        // comes forward, since the result shows here.
        connect(compare_.get(), &CompareWindow::openRequested, this, [this](const std::filesystem::path& file) {
            openGameFile(file);
            activateWindow();
        });
    }
    const auto folder = browser_->folders()->nativePath();
    // The last extracted file is the reference only when it lies directly in the listed folder.
    // With /games/a.rp3 extracted, listing /games passes it on, while listing /games/old passes
    // none. The paths are compared as written, so another spelling of the same folder gives no
    // reference either.
    std::optional<std::filesystem::path> reference;
    if (extracted_ && extracted_->parent_path() == folder)
        reference = extracted_;
    compare_->compare(folder, reference);
    compare_->show();
    compare_->raise();
    compare_->activateWindow();
}

// The window is made once, starting from the folder listed at that moment; a later call shows the
// same window and does not pass on a newer folder. Its tables go where dropped ones go, with the
// samples in a "samples" folder beneath.
void Form1::makeTablesFromSaves()
{
    if (!fromSaves_) {
        const auto home = dropFolder();
        if (home.empty()) {
            messages_.warn(this, kTitle,
                           tr("Cannot make tables: the environment names no home folder of yours to keep them in."));
            return;
        }
        // Owned by the member and also a child of this window. The member is destroyed before the
        // base class deletes its children, and a dying child leaves its parent's list, so it is
        // deleted once.
        fromSaves_ = std::make_unique<TablesFromSaves>(browser_->folders()->nativePath(), home / "samples", home,
                                                       messages_, this);
        // New tables may complete the set, so the standing notice is worked out again.
        connect(fromSaves_.get(), &TablesFromSaves::tablesMade, this, &Form1::noticeMissingTables);
    }
    fromSaves_->show();
    fromSaves_->raise();
    fromSaves_->activateWindow();
}

// Each control gets this window as its parent, which deletes it. The object names set here are the
// keys that placeControls() and setTabOrder() search by, so the two sides must agree.
void Form1::createControls()
{
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new FocusButton(text, this);
        b->setObjectName(name);
        return b;
    };
    // The unseen commands' captions are their names, as they were designed.
    buildTableButton_ = button(form_layout::kBuildTableName, form_layout::kBuildTableName);
    dumpTableButton_ = button(form_layout::kDumpTableName, form_layout::kDumpTableName);
    extractButton_ = button(form_layout::kExtractName, kExtract);
    quitButton_ = button(form_layout::kQuitName, kQuit);
    extractButton_->setDefault(true);

    browser_ = new FileBrowser(this, messages_, kTitle);

    for (const auto& p : zelvaro::kTuningParameters)
        rows_[p.index()] = new SettingRow(p, this);

    const auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    promptLabel_ = label(form_layout::promptLabelName(), kPrompt);
    creditsLabel_ = new CreditsLine(kCredits, this);
    creditsLabel_->setObjectName(form_layout::creditsLabelName());
    // The label's text is the bare address: openContactLink() reads it back from there to build
    // the mail link.
    contactLink_ = new LinkLabel(QStringLiteral(ZELVARO_CONTACT_ADDRESS), this);
    contactLink_->setObjectName(form_layout::contactLabelName());

    connect(buildTableButton_, &QPushButton::clicked, this, &Form1::buildAeroTable);
    connect(dumpTableButton_, &QPushButton::clicked, this, &Form1::dumpAeroTable);
    connect(extractButton_, &QPushButton::clicked, this, &Form1::extract);
    // Quit goes through close(), so it takes the same way out as the frame's button: closeEvent()
    // stops the glides and emits quitRequested().
    connect(quitButton_, &QPushButton::clicked, this, &Form1::close);
    connect(contactLink_, &LinkLabel::clicked, this, &Form1::openContactLink);
    // The table commands sit outside the client area: say what Enter would do there.
    new FocusNotices(
        creditsLabel_,
        {{buildTableButton_, tr("Enter builds %1 from the samples in %2").arg(kAeroTable, fromFsPath(toolFolder_))},
         {dumpTableButton_, tr("Enter writes %1 out as %2 in %3").arg(kAeroTable, kAeroText, fromFsPath(toolFolder_))}},
        this);

    // F5 lists the folder again at once, as Windows' own lists do.
    auto* relist = new QAction(this);
    relist->setShortcut(QKeySequence(Qt::Key_F5));
    relist->setShortcutContext(Qt::WindowShortcut);
    connect(relist, &QAction::triggered, browser_, &FileBrowser::refresh);
    // A shortcut works only once its action belongs to a widget; with the window context it then
    // fires whichever control here has the focus.
    addAction(relist);

    auto* compare = new QAction(tr("Compare the files here..."), this);
    compare->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    compare->setShortcutContext(Qt::WindowShortcut);
    connect(compare, &QAction::triggered, this, &Form1::compareFolder);
    addAction(compare);
    // Added to the list as well as to the window: the ActionsContextMenu policy builds the list's
    // context menu from the list's own actions. The F5 and copy actions have no text and go to the
    // window alone.
    browser_->files()->addAction(compare);
    browser_->files()->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* fromSaves = new QAction(tr("Make tables from saves..."), this);
    fromSaves->setObjectName("makeTablesFromSaves");
    fromSaves->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    fromSaves->setShortcutContext(Qt::WindowShortcut);
    connect(fromSaves, &QAction::triggered, this, &Form1::makeTablesFromSaves);
    addAction(fromSaves);
    browser_->files()->addAction(fromSaves);
    // The link in the missing-tables notice runs the same command as the menu entry and its
    // shortcut.
    connect(creditsLabel_, &CreditsLine::noticeLinkActivated, this, &Form1::makeTablesFromSaves);

    auto* copy = new QAction(this);
    // The platform's own copy keys, not a fixed combination.
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WindowShortcut);
    connect(copy, &QAction::triggered, this, &Form1::copySettings);
    addAction(copy);

    buildTableButton_->setAccessibleName(tr("Build %1 from the samples").arg(kAeroTable));
    buildTableButton_->setAccessibleDescription(tr("Reads the samples in %1").arg(fromFsPath(toolFolder_)));
    dumpTableButton_->setAccessibleName(tr("Write %1 out as %2").arg(kAeroTable, kAeroText));
    dumpTableButton_->setAccessibleDescription(tr("Writes into %1").arg(fromFsPath(toolFolder_)));
    extractButton_->setAccessibleDescription(tr("Reads the settings of the selected game file"));
    quitButton_->setAccessibleDescription(tr("Ends Zelvaro"));
    // Ties the prompt to the link, so that a screen reader can announce the prompt as the link's
    // label.
    promptLabel_->setBuddy(contactLink_);
}

// Needs scale_, the window font and the named controls. The layout is kept in unscaled pixels and
// scaled here, and a name without a control stops the program at start instead of leaving
// something unplaced.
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
    // 8.25 points at scale 1, and 16.5 at scale 2.
    link.setPointSizeF(8.25 * scale_);
    link.setUnderline(true);
    contactLink_->setFont(link);
    // A configured address longer than its place may use the room up to the window's edge.
    const int needed = QFontMetrics(link).horizontalAdvance(contactLink_->text()) + 1;
    // Runs after the layout loop, since it reads the place the link was given. In a window 750
    // wide with the link at x = 500, a text needing 200 pixels gets 200, while one needing 300 is
    // held to the 250 left before the edge. The height stays as placed.
    if (needed > contactLink_->width())
        contactLink_->resize(std::min(needed, width() - contactLink_->x()), contactLink_->height());
}

// Qt takes the order as pairs, so each control is chained to the one before it: names A, B, C give
// A-B and B-C, and the line after the loop adds C-table builder. The first name has no predecessor
// and only starts the chain.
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
    QWidget::setTabOrder(previous, buildTableButton_);
}

SettingRow& Form1::row(int order) const
{
    // Orders count from 1: order 1 is rows_[0]. createControls() fills the array by p.index(), so
    // index() must equal order - 1. An order of 0 wraps to a huge index, and at() throws for it as
    // for one past the end.
    return *rows_.at(static_cast<std::size_t>(order - 1));
}

// The decoder's way into the window: extractFile() hands it over as the callback that receives a
// row's value.
void Form1::StartGlide(int order, zelvaro::SettingValue value)
{
    row(order).StartGlide(value);
}

std::optional<std::filesystem::path> Form1::ChosenFilePath() const
{
    return browser_->selectedFile();
}

QUrl Form1::contactUrl(const QString& address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // Give the address unencoded: setPath() takes plain text and escapes it itself, so a literal
    // "%" becomes "%25".
    url.setPath(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), kTitle);
    url.setQuery(query);
    return url;
}

void Form1::keyPressEvent(QKeyEvent* event)
{
    // No button cancels this window: Escape does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Returns before the base class sees the key, because QDialog rejects the dialog on
        // Escape.
        event->accept();
        return;
    }
    // Other keys must still reach QDialog, whose handler makes Enter press the default button.
    QDialog::keyPressEvent(event);
}

// The glides are stopped before the dialog handles the close, and quitRequested() goes out last,
// once that is done.
void Form1::closeEvent(QCloseEvent* event)
{
    for (auto* r : rows_)
        r->stop();
    QDialog::closeEvent(event);
    emit quitRequested();
}

void Form1::showEvent(QShowEvent* event)
{
    // Only the first showing places the window; after that it stays where the player moved it.
    if (!shown_) {
        shown_ = true;
        // Centred, and wholly on the screen's free area even when the frame is counted.
        placeOnScreen(*this, false);
    }
    QDialog::showEvent(event);
}

namespace {

// Looks at the name alone: "x.SIG" passes here, and takeTables() later refuses it if no table is
// called that.
bool isTableName(const std::filesystem::path& path)
{
    const auto name = path.filename().native();
    // More than four characters means something stands before the ".sig".
    return name.size() > 4 && zelvaro::equalsIgnoringAsciiCase(path.extension(), ".sig");
}

// What a drop brings: one game file, or tables (one or more); anything else is refused.
enum class Dropped { nothing, gameFile, tables };

// Fills `files` as it goes, so the list may be partly filled when the answer is `nothing`; callers
// use it only for the other two. A single address that is not a local file refuses the whole drop.
// One .rp3 is a game file, while two of them, or a .rp3 beside a .sig, are refused.
Dropped droppedKind(const QMimeData* data, std::vector<std::filesystem::path>& files)
{
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return Dropped::nothing;
        files.push_back(localPathOf(url));
    }
    if (files.size() == 1 && zelvaro::isGameFileName(files.front()))
        return Dropped::gameFile;
    // The check for an empty list is needed because all_of() is true of no files at all.
    if (!files.empty() && std::all_of(files.begin(), files.end(), isTableName))
        return Dropped::tables;
    return Dropped::nothing;
}

}  // namespace

// Judges by the same rule as dropEvent(), so the pointer shows beforehand what a drop will do. The
// paths gathered here are thrown away; without acceptance here Qt delivers no drop.
void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    std::vector<std::filesystem::path> files;
    if (droppedKind(event->mimeData(), files) != Dropped::nothing)
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    std::vector<std::filesystem::path> files;
    const Dropped kind = droppedKind(event->mimeData(), files);
    if (kind == Dropped::nothing)
        return;
    event->acceptProposedAction();
    // After the drop has returned: a message box opened inside it (under wine,
    // inside the system's drag loop) would never take input.
    QMetaObject::invokeMethod(
        this,
        [this, kind, files = std::move(files)] {
            // By now the drop event and its data are gone, which is why the kind and the paths
            // travel as copies. Qt discards the queued call if the window is destroyed first.
            if (kind == Dropped::gameFile)
                openGameFile(files.front());
            else
                takeTables(files);
        },
        Qt::QueuedConnection);
}

// An empty result means that there is nowhere to put tables, and callers must test for it. A
// player's folder wins; without one, the standard search gives nothing, and a search given by
// folder gives its first folder. The test for an empty list also guards front().
std::filesystem::path Form1::dropFolder() const
{
    // Without a player's folder (one folder given), tables go to the one folder
    // searched; in the standard search without one (no home), nowhere.
    if (!tables_.playerFolder.empty() || tables_.standard || tables_.folders.empty())
        return tables_.playerFolder;
    return tables_.folders.front();
}

QStringList Form1::searchedFolders() const
{
    QStringList searched;
    for (const auto& folder : tables_.folders)
        searched << QDir::toNativeSeparators(fromFsPath(folder));
    return searched;
}

// Files are handled one by one, so a refused one does not stop the rest, and a single message at
// the end covers them all. A file whose replacement the player declines is in none of the lists;
// if that was the only file, no message appears.
void Form1::takeTables(const std::vector<std::filesystem::path>& files)
{
    const auto folder = dropFolder();
    if (folder.empty()) {
        messages_.warn(this, kTitle,
                       tr("Cannot take the tables: the environment names no home folder of yours to keep them "
                          "in.\nCopy them into one of the folders searched:\n%1")
                           .arg(searchedFolders().join('\n')));
        return;
    }
    const QString where = QDir::toNativeSeparators(fromFsPath(folder));
    QStringList taken;
    QStringList refused;
    QStringList notes;  // taken, with something worth telling
    for (const auto& file : files) {
        const QString shown = QDir::toNativeSeparators(fromFsPath(file));
        // The table a name stands for, in any case ("ENGINE.SIG"); taken under the table's own name.
        const auto* parameter = zelvaro::findParameterOfTable(file.filename());
        if (!parameter) {
            QStringList names;
            for (const auto& p : zelvaro::kTuningParameters)
                names << fromUtf8(p.tableFile);
            refused << tr("%1: not one of the seven tables (%2)").arg(shown, names.join(", "));
            continue;
        }
        // Read before the question below, so that the player is not asked about a file that turns
        // out unusable. The bytes read here are the ones installed.
        const zelvaro::TableRead read = zelvaro::readTableToInstall(*parameter, file);
        if (read.error) {
            refused << tr("%1: %2").arg(shown, QString::fromStdString(read.error->reason()));
            continue;
        }
        const QString targetName = fromUtf8(parameter->tableFile);
        if (zelvaro::findInFolder(folder, parameter->tableFile).exists &&
            !messages_.ask(this, kTitle, tr("%1 already holds %2.\nReplace it with %3?").arg(where, targetName, shown)))
            continue;
        const zelvaro::ToolOutcome installed = zelvaro::installTable(*parameter, read.bytes, folder);
        for (const auto& warning : installed.warnings)
            notes << tr("%1: %2").arg(shown, QString::fromStdString(warning));
        if (const auto& failure = installed.error)
            refused << tr("%1: cannot write %2: %3")
                           .arg(shown, QDir::toNativeSeparators(fromFsPath(failure->path)),
                                QString::fromStdString(failure->reason()));
        else
            taken << targetName;
    }
    QString report;
    if (!taken.isEmpty())
        report = tr("Took %1 into %2.").arg(taken.join(", "), where);
    if (!refused.isEmpty())
        report += (report.isEmpty() ? QString() : QStringLiteral("\n\n")) + tr("Not taken:\n") + refused.join('\n');
    // No test for an empty report is needed: a file that leaves a note has also been listed as
    // taken or refused, so there is text before it.
    if (!notes.isEmpty())
        report += QStringLiteral("\n\n") + notes.join('\n');
    // Plain information only when nothing was refused or noted; otherwise the whole report goes
    // out as a warning.
    if (refused.isEmpty() && notes.isEmpty() && !report.isEmpty())
        messages_.inform(this, kTitle, report);
    else if (!report.isEmpty())
        messages_.warn(this, kTitle, report);
    // Tables just installed may end or shorten the notice; if some are still missing, it is put up
    // again.
    noticeMissingTables();
}

bool Form1::openFolder(const std::filesystem::path& folder)
{
    return browser_->open(folder);
}

// Takes a folder, which is listed, or a game file, which is extracted. Whether the file exists is
// not tested here, because reading it gives the better message.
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
    // A path that does not exist counts as no directory and goes on to the name test. So a missing
    // "a.rp3" reaches openGameFile() and is reported from the read, while "notes.txt" is turned
    // away below.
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
    // The file is selected before extract() runs, since extract() reads whatever the list has
    // selected. The folder may already have changed when the selection fails, and the file is then
    // read by its path alone.
    if (browser_->open(absolute.parent_path()) && browser_->select(absolute.filename())) {
        browser_->files()->setFocus();
        extract();
        return;
    }
    // Not listed (gone, unreadable, or no game file): Extract's own message says why.
    extractFile(absolute);
}

// Works the notice out afresh from the tables found now, so it can be called after any change to
// them. Calling it again does not install the event filter twice, as Qt keeps one entry for each
// filter object.
void Form1::noticeMissingTables()
{
    QStringList missing;
    for (const auto& p : zelvaro::kTuningParameters)
        if (!zelvaro::locateTable(p, tables_).found)
            missing << fromUtf8(p.tableFile);
    if (missing.isEmpty()) {
        creditsLabel_->setStandingNotice({});
        return;
    }
    QString where = QDir::toNativeSeparators(fromFsPath(dropFolder()));
    if (where.isEmpty())  // no home: a drop is refused, and the folders searched are where they go
        where = searchedFolders().join(tr(" or "));
    // With all tables missing the text is general; with two, it names them, and the count passed
    // to tr() picks the plural form. The last argument is the caption of the notice's link, left
    // empty when there is no folder to keep tables in, since makeTablesFromSaves() would then only
    // refuse.
    creditsLabel_->setStandingNotice(
        missing.size() == static_cast<qsizetype>(zelvaro::kParameterCount)
            ? tr("No signature tables found: put the .sig files in %1, or drop them here").arg(where)
            : tr("Missing %1: put it in %2, or drop it here", nullptr, static_cast<int>(missing.size()))
                  .arg(missing.join(", "), where),
        dropFolder().empty() ? QString() : tr("Make tables from saves..."));
    // Until the player's first action.
    qApp->installEventFilter(this);
}

// Installed on the application, so it sees events for other windows too and has to check that the
// receiver belongs to this one. The event itself is passed on. A drop clears the notice here
// first; the queued takeTables() puts it back later if tables are still missing.
bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::Drop) {
        // A click on the notice's own link is not a move away from it.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == this && w != creditsLabel_) {
            qApp->removeEventFilter(this);
            creditsLabel_->setStandingNotice({});
        }
    }
    return QDialog::eventFilter(watched, event);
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
    // extracted_ holds a file whenever copyText_ is not empty, because extractFile() sets both in
    // the same run.
    creditsLabel_->showBriefly(tr("Copied the settings of %1").arg(fromFsPath(extracted_->filename())));
}

void Form1::buildAeroTable()
{
    reportTool(zelvaro::BuildAeroTable(toolFolder_), tr("The aerodynamics table could not be built."));
}

void Form1::dumpAeroTable()
{
    reportTool(zelvaro::DumpAeroTable(toolFolder_), tr("The aerodynamics table could not be written out."));
}

// Warnings come in a box of their own before the outcome, so a run that succeeded with warnings
// shows two boxes.
void Form1::reportTool(const zelvaro::ToolOutcome& outcome, const QString& what)
{
    if (!outcome.warnings.empty()) {
        QStringList warnings;
        for (const auto& warning : outcome.warnings)
            warnings << sentenceText(warning) + '.';
        messages_.warn(this, kTitle, warnings.join('\n'));
    }
    if (outcome.error)
        messages_.warn(this, kTitle,
                       what + "\n\n" + fromFsPath(outcome.error->path) + "\n" +
                           QString::fromStdString(outcome.error->reason()));
    else
        messages_.inform(this, kTitle, QStringLiteral("gotowe"));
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

// The callback can start glides while decoding is still under way, before the result is looked at.
// If the file cannot be read at all, the method returns early, and extracted_ and copyText_ keep
// describing the file before it.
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
    QStringList copied{fromFsPath(file.filename())};
    // One line per parameter after the file's name: the caption, a colon, then the value or the
    // reason it is missing.
    for (const auto& p : zelvaro::kTuningParameters) {
        const auto& outcome = result.reading.rows[p.index()];
        copied << row(p.order).captionText() + ": " +
                      (outcome.value ? QString::fromStdString(zelvaro::formatSetting(*outcome.value))
                                     : missingReason(p, outcome));
    }
    copyText_ = copied.join('\n') + '\n';
    // Rows without a value are marked with the same reason that the copied text gives.
    for (const auto& p : zelvaro::kTuningParameters)
        if (const auto& outcome = result.reading.rows[p.index()]; !outcome.value)
            row(p.order).markUndecoded(missingReason(p, outcome));
    const zelvaro::ReadingFaults faults = zelvaro::faultsOf(result.reading);
    // Missing tables are gathered by name for one shared paragraph, while a damaged table gets its
    // own sentence, since the reasons can differ.
    QStringList failures, missing;
    for (const auto& fault : faults.tables) {
        if (fault.status == zelvaro::SettingStatus::tableMissing) {
            missing << fromUtf8(fault.parameter->tableFile);
            continue;
        }
        // A damaged table by its path, which the player may not know.
        QString text = sentenceText(fault.reason);
        // The path is added only when the error has one and the sentence does not already contain
        // it, so it is not shown twice.
        const auto& error = result.reading.rows[fault.parameter->index()].tableError;
        if (const QString path = error ? QDir::toNativeSeparators(fromFsPath(error->path)) : QString();
            !path.isEmpty() && !text.contains(path))
            text += tr(" (%1)").arg(path);
        failures << text + '.';
    }
    // Missing tables once, with where they were looked for and how to get them, not a paragraph each.
    if (!missing.isEmpty()) {
        // Empty when there is no home folder. The advice then leaves out dropping the tables here,
        // which takeTables() would refuse.
        const QString where = QDir::toNativeSeparators(fromFsPath(dropFolder()));
        QString text = missing.size() == 1 ? tr("The table %1 is missing: it is not in %2.")
                                                 .arg(missing.front(), searchedFolders().join(tr(" or ")))
                                           : tr("The tables %1 are missing: they are not in %2.")
                                                 .arg(missing.join(", "), searchedFolders().join(tr(" or ")));
        text += where.isEmpty()
                    ? tr("\nPut them there, or make them from your saves: Make tables from saves..., in the file "
                         "list's menu.")
                    : tr("\nPut them in %1, drop them on this window, or make them from your saves: Make tables from "
                         "saves..., in the file list's menu.")
                          .arg(where);
        failures.prepend(text);
    }
    // Handled last but put in front: the message reads short file first, then missing tables, then
    // damaged ones.
    if (faults.fileEndsEarly) {
        std::error_code ignored;
        const auto size = std::filesystem::file_size(file, ignored);
        // The range includes its last byte, hence the - 1: a block of 20 bytes at offset 100 would
        // read "100 to 119".
        failures.prepend(tr("The game file %1 is too short to hold every setting: it has %2 bytes, and the settings "
                            "take bytes %3 to %4.")
                             .arg(fromFsPath(file))
                             .arg(size)
                             .arg(zelvaro::kCodeBlockOffset)
                             .arg(zelvaro::kCodeBlockOffset + zelvaro::kCodeBlockSize - 1));
    }
    // Everything gathered goes into one box; when each setting was decoded, none appears.
    if (!failures.isEmpty())
        messages_.warn(this, kTitle, tr("Some settings could not be decoded:\n\n") + failures.join('\n'));
}

void Form1::openContactLink()
{
    // Where no program takes mail links, the address is offered to copy instead.
    if (!QDesktopServices::openUrl(contactUrl(contactLink_->text())) &&
        messages_.ask(this, kTitle,
                      tr("No program here opens mail links. Copy the address %1 instead?").arg(contactLink_->text())))
        contactLink_->copyAddress();
}
