#include "window/form1.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QUrlQuery>
#include <cstring>

#include "decoder/game_file.h"
#include "tools/table_tools.h"
#include "window/directory_list.h"
#include "window/drive_list.h"
#include "window/file_list.h"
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

// Places in twips from the top-left corner of the client area.
struct Place {
    const char* name;
    int left, top, width, height;
};

constexpr Place kPlaces[] = {
    {"Command1", 120, 5160, 1335, 495},  {"Command2", 1680, 5160, 1335, 495}, {"Drive1", 120, 3240, 4455, 315},
    {"File1", 120, 120, 2295, 3015},     {"Dir1", 2520, 120, 2055, 3015},     {"Label1", 4800, 120, 1095, 255},
    {"Label2", 4800, 600, 1215, 255},    {"Label3", 4800, 1080, 1215, 255},   {"Label4", 4800, 1560, 1335, 255},
    {"Label5", 4800, 2040, 1215, 255},   {"Label6", 4800, 2520, 1335, 255},   {"Label7", 4800, 3000, 855, 255},
    {"HScroll1", 6000, 120, 4695, 255},  {"HScroll2", 6000, 600, 4695, 255},  {"HScroll3", 6000, 1080, 4695, 255},
    {"HScroll4", 6000, 1560, 4695, 255}, {"HScroll5", 6000, 2040, 4695, 255}, {"HScroll6", 6000, 2520, 4695, 255},
    {"HScroll7", 6000, 3000, 4695, 255}, {"Label8", 10800, 120, 735, 255},    {"Label9", 10800, 600, 2175, 255},
    {"Label10", 10800, 1080, 1815, 255}, {"Label11", 10800, 1560, 2535, 255}, {"Label12", 10800, 2040, 3135, 255},
    {"Label13", 10800, 2520, 2535, 255}, {"Label14", 10800, 3000, 4095, 255}, {"Command3", 120, 3720, 2055, 375},
    {"Command4", 2520, 3720, 2055, 375}, {"Label15", 4800, 3480, 3975, 255},  {"Label16", 8760, 3480, 1335, 255},
    {"Label17", 4800, 3840, 5295, 255},
};

constexpr const char* kTabOrder[] = {"Command1", "Command2", "Drive1",   "File1",    "Dir1",
                                     "HScroll1", "HScroll2", "HScroll3", "HScroll4", "HScroll5",
                                     "HScroll6", "HScroll7", "Command3", "Command4"};

QRect toPixels(const Place& p)
{
    return {p.left / Form1::kTwipsPerPixel, p.top / Form1::kTwipsPerPixel, p.width / Form1::kTwipsPerPixel,
            p.height / Form1::kTwipsPerPixel};
}

// Width of a control that the client area leaves visible.
int visibleWidth(const QRect& r)
{
    return std::min(r.width(), Form1::kClientWidth - r.left());
}

// The first installed sans font, at the largest of a few small sizes, in
// which every given text fits its width; the places were laid out for a
// narrow bitmap font. Families that are not installed are passed over
// without asking for a fallback, which is slow.
QFont chooseWindowFont(const std::vector<std::pair<QString, int>>& textsAndWidths)
{
    const QStringList families{"Liberation Sans", "Arial", "Arimo", "Helvetica", "DejaVu Sans Condensed",
                               QApplication::font().family()};
    for (const QString& family : families) {
        if (!QFontDatabase::hasFamily(family))
            continue;
        for (const int pixels : {11, 10, 9}) {
            QFont font(family);
            font.setPixelSize(pixels);
            const QFontMetrics metrics(font);
            if (std::all_of(textsAndWidths.begin(), textsAndWidths.end(),
                            [&](const auto& t) { return metrics.horizontalAdvance(t.first) <= t.second; }))
                return font;
        }
    }
    QFont fallback = QApplication::font();
    fallback.setPixelSize(9);
    return fallback;
}

// Every fixed text of the window with the width its control leaves visible.
std::vector<std::pair<QString, int>> fixedTexts()
{
    const auto widthOf = [](const char* name) {
        for (const Place& p : kPlaces)
            if (std::strcmp(p.name, name) == 0)
                return visibleWidth(toPixels(p));
        return 0;
    };
    std::vector<std::pair<QString, int>> texts{
        {kPrompt, widthOf("Label15")},
        {kCredits, widthOf("Label17")},
        // Room for the button's frame.
        {kExtract, widthOf("Command3") - 12},
        {kQuit, widthOf("Command4") - 12},
    };
    for (const auto& p : zelvaro::kTuningParameters) {
        const QByteArray caption = QByteArray::number(p.order).prepend("Label");
        const QByteArray value = QByteArray::number(p.order + 7).prepend("Label");
        texts.emplace_back(QString::fromUtf8(p.caption.data(), static_cast<qsizetype>(p.caption.size())),
                           widthOf(caption.constData()));
        // The widest value a row can show.
        texts.emplace_back(QStringLiteral("-100 %"), widthOf(value.constData()));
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
    setFixedSize(kClientWidth, kClientHeight);
    // Chosen before the controls exist, so that they are made with it.
    setFont(chooseWindowFont(fixedTexts()));

    createControls();
    placeControls();
    setTabOrder();

    // The process's current directory; where that cannot be listed, home, then the root.
    for (const QString& start : {QDir::currentPath(), QDir::homePath(), QDir::rootPath()})
        if (!Dir1->setPath(start))
            break;
    // Enter right after start should run the visible default button, not the unseen table builder.
    File1->setFocus();
}

Form1::~Form1() = default;

void Form1::createControls()
{
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    Command1 = button("Command1", "Command1");
    Command2 = button("Command2", "Command2");
    Command3 = button("Command3", kExtract);
    Command4 = button("Command4", kQuit);
    Command3->setDefault(true);

    Drive1 = new DriveList(this);
    Drive1->setObjectName("Drive1");
    File1 = new FileList(this);
    File1->setObjectName("File1");
    Dir1 = new DirectoryList(this);
    Dir1->setObjectName("Dir1");

    for (const auto& p : zelvaro::kTuningParameters)
        rows_[static_cast<std::size_t>(p.order - 1)] = new SettingRow(p, this);

    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    Label15 = label("Label15", kPrompt);
    Label17 = label("Label17", kCredits);
    Label16 = new LinkLabel(QStringLiteral(ZELVARO_CONTACT_ADDRESS), this);
    Label16->setObjectName("Label16");

    connect(Command1, &QPushButton::clicked, this, &Form1::command1Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::command2Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::command3Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::command4Click);
    connect(Label16, &LinkLabel::clicked, this, &Form1::label16Click);
    connect(Drive1, &DriveList::driveChanged, this, &Form1::drive1Change);
    connect(Dir1, &DirectoryList::pathChanged, this, &Form1::dir1Change);
    connect(Dir1, &DirectoryList::cannotOpen, this, [this](const QString& path, const QString& reason) {
        messages_.warn(this, kTitle, tr("Cannot open the folder\n%1\n\n%2.").arg(QDir::toNativeSeparators(path), reason));
    });
}

void Form1::placeControls()
{
    for (const Place& p : kPlaces)
        findChild<QWidget*>(p.name)->setGeometry(toPixels(p));

    QFont link;
    link.setFamilies({"MS Sans Serif", font().family()});
    link.setPointSizeF(8.25);
    link.setUnderline(true);
    Label16->setFont(link);
    QPalette palette = Label16->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label16->setPalette(palette);
    Label16->setCursor(Qt::PointingHandCursor);
    // A configured address longer than its place may use the room up to the window's edge.
    const int needed = QFontMetrics(link).horizontalAdvance(Label16->text()) + 1;
    if (needed > Label16->width())
        Label16->resize(std::min(needed, kClientWidth - Label16->x()), Label16->height());
}

void Form1::setTabOrder()
{
    QWidget* previous = nullptr;
    for (const char* name : kTabOrder) {
        auto* w = findChild<QWidget*>(name);
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
    QWidget::setTabOrder(previous, Command1);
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
    return File1->selectedFile();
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
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void Form1::command1Click()
{
    reportTool(zelvaro::BuildAeroTable(toolFolder_), tr("The aerodynamics table could not be built."));
}

void Form1::command2Click()
{
    reportTool(zelvaro::DumpAeroTable(toolFolder_), tr("The aerodynamics table could not be written out."));
}

void Form1::reportTool(const zelvaro::ToolOutcome& outcome, const QString& what)
{
    if (outcome.error)
        messages_.warn(this, kTitle,
                       what + "\n\n" + fromFsPath(outcome.error->path) + "\n" + QString::fromStdString(outcome.error->reason()));
    else
        messages_.inform(this, kTitle, QStringLiteral("gotowe"));
}

void Form1::command3Click()
{
    const auto path = ChosenFilePath();
    if (!path) {
        messages_.warn(this, kTitle, tr("No game file is selected.\nChoose a .rp3 file in the list on the left."));
        return;
    }
    const auto result =
        zelvaro::DecodeGameFile(*path, tableFolder_, [this](int order, zelvaro::SettingValue v) { StartGlide(order, v); });
    if (result.error) {
        messages_.warn(this, kTitle,
                       tr("Cannot read the game file\n%1\n\n%2.")
                           .arg(fromFsPath(result.error->path), QString::fromStdString(result.error->code.message())));
        return;
    }
    QStringList failures;
    bool truncated = false;
    for (const auto& p : zelvaro::kTuningParameters) {
        const auto& outcome = result.reading.rows[static_cast<std::size_t>(p.order - 1)];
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
        const auto size = std::filesystem::file_size(*path, ignored);
        failures.prepend(tr("The game file %1 is too short to hold every setting: it has %2 bytes, and the settings "
                            "take bytes %3 to %4.")
                             .arg(fromFsPath(*path))
                             .arg(size)
                             .arg(zelvaro::kCodeBlockOffset)
                             .arg(zelvaro::kCodeBlockOffset + zelvaro::kCodeBlockSize - 1));
    }
    if (!failures.isEmpty())
        messages_.warn(this, kTitle, tr("Some settings could not be decoded:\n\n") + failures.join('\n'));
}

void Form1::command4Click()
{
    close();
}

void Form1::label16Click()
{
    // Whether a mail program opens is the platform's affair; nothing here depends on it.
    QDesktopServices::openUrl(contactUrl(Label16->text()));
}

void Form1::drive1Change()
{
    // Dir1's change passes the directory on to File1. A remembered directory
    // that has gone gives way to the volume's root.
    const QString drive = Drive1->drive();
    const std::error_code error = Dir1->setPath(Drive1->currentDirectory());
    if (error && Dir1->setPath(drive)) {
        messages_.warn(this, kTitle,
                       tr("Cannot open the drive %1\n\n%2.")
                           .arg(QDir::toNativeSeparators(drive), QString::fromStdString(error.message())));
        Drive1->followDirectory(Dir1->path());  // back to the volume still shown
    }
}

void Form1::dir1Change()
{
    Drive1->followDirectory(Dir1->path());
    File1->setPath(Dir1->path());
}
