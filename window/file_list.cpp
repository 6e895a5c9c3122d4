#include "window/file_list.h"

#include <QDir>

#include "decoder/game_file.h"
#include "window/list_look.h"
#include "window/paths.h"

namespace {

// Each row keeps the file system's own name beside the text it shows.
constexpr int kNameRole = Qt::UserRole;

}  // namespace

QStringList listGameFiles(const QString& dir)
{
    QStringList names;
    for (const auto& file : zelvaro::listGameFolder(toFsPath(dir)).files)
        names << fromFsPath(file.filename());
    return names;
}

FileList::FileList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new ListRowDelegate(this));
    setAccessibleName(tr("Game files"));
    setAccessibleDescription(tr("The .rp3 files of the folder shown beside"));
}

void FileList::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    drawFocusFrame(this);
}

void FileList::focusInEvent(QFocusEvent* event)
{
    // The item view makes its first row current on focus; with nothing
    // selected that only draws a focus frame on a file that Enter would not open.
    const bool hadCurrent = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    if (!hadCurrent && selectedItems().isEmpty())
        selectionModel()->clearCurrentIndex();
}

void FileList::setPath(const std::filesystem::path& dir)
{
    nativePath_ = dir;
    path_ = QDir::fromNativeSeparators(fromFsPath(dir));
    clear();
    for (const auto& file : zelvaro::listGameFolder(dir).files) {
        auto* item = new QListWidgetItem(fromFsPath(file.filename()), this);
        item->setData(kNameRole, nativeName(file.filename()));
        item->setToolTip(item->text());  // a long name is cut by the list's edge
    }
}

bool FileList::select(const std::filesystem::path& name)
{
    const QVariant wanted = nativeName(name);
    for (int i = 0; i < count(); ++i) {
        if (item(i)->data(kNameRole) == wanted) {
            setCurrentItem(item(i));
            scrollToItem(item(i));
            return true;
        }
    }
    return false;
}

std::optional<std::filesystem::path> FileList::selectedFile() const
{
    const auto items = selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    const QVariant name = items.front()->data(kNameRole);
    return zelvaro::joinInFolder(nativePath_, name.isValid() ? fromNativeName(name) : toFsPath(items.front()->text()));
}
