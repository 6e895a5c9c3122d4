#include "window/file_list.h"

#include "decoder/game_file.h"
#include "window/paths.h"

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
}

namespace {

// Each row keeps the file system's own name beside the text it shows.
constexpr int kNameRole = Qt::UserRole;

QVariant nativeName(const std::filesystem::path& name)
{
#ifdef _WIN32
    return QString::fromStdWString(name.native());
#else
    return QByteArray::fromStdString(name.native());
#endif
}

std::filesystem::path fromNativeName(const QVariant& name)
{
#ifdef _WIN32
    return std::filesystem::path(name.toString().toStdWString());
#else
    return std::filesystem::path(name.toByteArray().toStdString());
#endif
}

}  // namespace

void FileList::setPath(const QString& dir)
{
    path_ = dir;
    clear();
    for (const auto& file : zelvaro::listGameFolder(toFsPath(dir)).files) {
        auto* item = new QListWidgetItem(fromFsPath(file.filename()), this);
        item->setData(kNameRole, nativeName(file.filename()));
    }
}

std::optional<std::filesystem::path> FileList::selectedFile() const
{
    const auto items = selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    const QVariant name = items.front()->data(kNameRole);
    return zelvaro::joinInFolder(toFsPath(path_),
                                 name.isValid() ? fromNativeName(name) : toFsPath(items.front()->text()));
}
