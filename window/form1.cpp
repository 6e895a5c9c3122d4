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

#include "decoder/game_file.h"
#include "tools/table_tools.h"
#include "window/directory_list.h"
#include "window/file_browser.h"
#include "window/file_list.h"
#include "window/focus_button.h"
#include "window/form_layout.h"
#include "window/icon.h"
#include "window/link_label.h"
#include "window/message_sink.h"
#include "window/paths.h"
#include "window/setting_row.h"

namespace {

const QString kTitle = QStringLiteral("Zelvaro");
const QString kPrompt = QStringLiteral("If you have any comments or sugestions, then mail me:");
const QString kCredits = QStringLiteral("Special thanx to: Morvik and Quellan");
const QString kExtract = QStringLiteral("Extract");
const QString kQuit = QStringLiteral("Quit");
const zelvaro::TuningParameter& kAero = *zelvaro::findParameter("aero");
const QString kAeroTable = QString::fromUtf8(kAero.tableFile.data(), static_cast<qsizetype>(kAero.tableFile.size()));
const QString kAeroText = QString::fromUtf8(kAero.key.data(), static_cast<qsizetype>(kAero.key.size())) + ".txt";
const QString kLinkFamily = QStringLiteral("MS Sans Serif");

// Every fixed text of the window with the width its control leaves visible.
std::vector<form_layout::FittedText> fixedTexts(double scale)
{
    const auto width = [scale](const QString& name) { return form_layout::visibleWidth(name, scale); };
    const int buttonFrame = form_layout::scaled(12, scale);
    std::vector<form_layout::FittedText> texts{
        {kPrompt, width(form_layout::promptLabelName())},
        {kCredits, width(form_layout::creditsLabelName())},
        {kExtract, width("Command3") - buttonFrame},
        {kQuit, width("Command4") - buttonFrame},
    };
    for (const auto& p : zelvaro::kTuningParameters) {
        texts.push_back({QString::fromUtf8(p.caption.data(), static_cast<qsizetype>(p.caption.size())),
                         width(form_layout::captionName(p.order))});
        // The widest value a row can show, struck through and slanted as an undecoded one is.
        texts.push_back({QStringLiteral("-100 % "), width(form_layout::valueLabelName(p.order))});
    }
    return texts;
}

QString sentence(const std::string& text)
{
    QString s = QString::fromStdString(text);
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

}  // namespace

Form1::Form1(std::filesystem::path tableFolder, std::filesystem::path toolFolder, MessageSink& messages,
             QWidget* parent)
    : QDialog(parent), tableFolder_(std::move(tableFolder)), toolFolder_(std::move(toolFolder)), messages_(messages)
{
    setObjectName("Form1");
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
    setFont(form_layout::chooseWindowFont(fixedTexts(scale_), scale_));
    setAcceptDrops(true);

    createControls();
    placeControls();
    setTabOrder();

    browser_->directories()->setIconSize(QSize(16, 16) * scale_);
    // The process's current directory; where that cannot be listed, home, then the root.
    browser_->openFirstOf({QDir::currentPath(), QDir::homePath(), QDir::rootPath()});
    // Enter right after start should run the visible default button, not the unseen table builder.
    browser_->files()->setFocus();
}

Form1::~Form1()
{
    // The focus moves while the children go, after this object has stopped being a Form1.
    disconnect(focusWatch_);
}

void Form1::createControls()
{
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new FocusButton(text, this);
        b->setObjectName(name);
        return b;
    };
    buildTableButton_ = button("Command1", "Command1");
    dumpTableButton_ = button("Command2", "Command2");
    extractButton_ = button("Command3", kExtract);
    quitButton_ = button("Command4", kQuit);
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
    creditsLabel_ = label(form_layout::creditsLabelName(), kCredits);
    contactLink_ = new LinkLabel(QStringLiteral(ZELVARO_CONTACT_ADDRESS), this);
    contactLink_->setObjectName(form_layout::contactLabelName());

    connect(buildTableButton_, &QPushButton::clicked, this, &Form1::buildAeroTable);
    connect(dumpTableButton_, &QPushButton::clicked, this, &Form1::dumpAeroTable);
    connect(extractButton_, &QPushButton::clicked, this, &Form1::extract);
    connect(quitButton_, &QPushButton::clicked, this, &Form1::close);
    connect(contactLink_, &LinkLabel::clicked, this, &Form1::openContactLink);
    focusWatch_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { showFocusNotice(now); });

    auto* copy = new QAction(this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WindowShortcut);
    connect(copy, &QAction::triggered, this, &Form1::copySettings);
    addAction(copy);

    buildTableButton_->setAccessibleName(tr("Build %1 from the samples").arg(kAeroTable));
    buildTableButton_->setAccessibleDescription(tr("Reads the samples in %1").arg(fromFsPath(toolFolder_)));
    dumpTableButton_->setAccessibleName(tr("Write %1 out as %2").arg(kAeroTable, kAeroText));
    dumpTableButton_->setAccessibleDescription(tr("Writes into %1").arg(fromFsPath(toolFolder_)));
    extractButton_->setAccessibleDescription(tr("Reads the settings of the selected game file"));
    promptLabel_->setBuddy(contactLink_);
}

void Form1::placeControls()
{
    for (const auto& place : form_layout::places())
        findChild<QWidget*>(place.name)->setGeometry(form_layout::scaled(place.pixels, scale_));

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
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
    QWidget::setTabOrder(previous, buildTableButton_);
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

QUrl Form1::contactUrl(const QString& address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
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
        if (const QScreen* s = screen()) {
            // Centred, and wholly on the screen's free area even when the frame is counted.
            const QRect free = s->availableGeometry();
            const QPoint centred = free.center() - rect().center();
            move(std::clamp(centred.x(), free.left(), std::max(free.left(), free.right() - width())),
                 std::clamp(centred.y(), free.top(), std::max(free.top(), free.bottom() - height())));
        }
    }
    QDialog::showEvent(event);
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile() && zelvaro::isGameFileName(toFsPath(urls.front().toLocalFile())))
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    openGameFile(toFsPath(urls.front().toLocalFile()));
}

void Form1::openGameFile(const std::filesystem::path& file)
{
    const auto absolute = std::filesystem::absolute(file);
    if (browser_->openFirstOf({fromFsPath(absolute.parent_path())}) && browser_->select(absolute.filename())) {
        browser_->files()->setFocus();
        extract();
        return;
    }
    // Not listed (gone, unreadable, or no game file): Extract's own message says why.
    extractFile(absolute);
}

void Form1::showFocusNotice(QWidget* now)
{
    // The table commands sit outside the client area: say what Enter would do there.
    QString notice;
    if (now == buildTableButton_)
        notice = tr("Enter builds %1 from the samples in %2").arg(kAeroTable, fromFsPath(toolFolder_));
    else if (now == dumpTableButton_)
        notice = tr("Enter writes %1 out as %2 in %3").arg(kAeroTable, kAeroText, fromFsPath(toolFolder_));
    if (notice.isEmpty()) {
        creditsLabel_->setText(kCredits);
        creditsLabel_->setToolTip({});
        creditsLabel_->setGeometry(form_layout::scaled(form_layout::placeOf(creditsLabel_->objectName()), scale_));
        return;
    }
    const int room = width() - creditsLabel_->x();
    creditsLabel_->resize(std::max(creditsLabel_->width(), room), creditsLabel_->height());
    creditsLabel_->setText(creditsLabel_->fontMetrics().elidedText(notice, Qt::ElideMiddle, room));
    creditsLabel_->setToolTip(notice);
}

QString Form1::settingsText() const
{
    if (!extracted_)
        return {};
    QStringList lines{fromFsPath(extracted_->filename())};
    for (const auto* r : rows_)
        lines << r->summary();
    return lines.join('\n') + '\n';
}

void Form1::copySettings()
{
    const QString text = settingsText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void Form1::buildAeroTable()
{
    reportTool(zelvaro::BuildAeroTable(toolFolder_), tr("The aerodynamics table could not be built."));
}

void Form1::dumpAeroTable()
{
    reportTool(zelvaro::DumpAeroTable(toolFolder_), tr("The aerodynamics table could not be written out."));
}

void Form1::reportTool(const zelvaro::ToolOutcome& outcome, const QString& what)
{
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

void Form1::extractFile(const std::filesystem::path& file)
{
    const auto result = zelvaro::DecodeGameFile(file, tableFolder_,
                                                [this](int order, zelvaro::SettingValue v) { StartGlide(order, v); });
    if (result.error) {
        messages_.warn(this, kTitle,
                       tr("Cannot read the game file\n%1\n\n%2.")
                           .arg(fromFsPath(result.error->path), QString::fromStdString(result.error->reason())));
        return;
    }
    extracted_ = file;
    QStringList failures;
    bool truncated = false;
    for (const auto& p : zelvaro::kTuningParameters) {
        const auto& outcome = result.reading.rows[p.index()];
        if (outcome.value)
            continue;
        const QString reason = sentence(zelvaro::describeMissing(p, outcome));
        row(p.order).markUndecoded(reason);
        if (zelvaro::isTableFault(outcome))
            failures << reason + '.';
        truncated = truncated || outcome.status == zelvaro::SettingStatus::codeIncomplete;
    }
    if (truncated) {
        std::error_code ignored;
        const auto size = std::filesystem::file_size(file, ignored);
        failures.prepend(tr("The game file %1 is too short to hold every setting: it has %2 bytes, and the settings "
                            "take bytes %3 to %4.")
                             .arg(fromFsPath(file))
                             .arg(size)
                             .arg(zelvaro::kCodeBlockOffset)
                             .arg(zelvaro::kCodeBlockOffset + zelvaro::kCodeBlockSize - 1));
    }
    if (!failures.isEmpty())
        messages_.warn(this, kTitle, tr("Some settings could not be decoded:\n\n") + failures.join('\n'));
}

void Form1::openContactLink()
{
    // Whether a mail program opens is the platform's affair; nothing here depends on it.
    QDesktopServices::openUrl(contactUrl(contactLink_->text()));
}
