#include "window/file_list.h"

#include <filesystem>

#include "decoder/game_file.h"
#include "window/paths.h"

QStringList listGameFiles(const QString& dir)
{
    QStringList names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(toFsPath(dir), error), end; !error && it != end; it.increment(error)) {
        // is_directory() uses the type the listing already gave; links are followed.
        std::error_code ignored;
        if (zelvaro::isGameFileName(it->path()) && !it->is_directory(ignored))
            names.push_back(fromFsPath(it->path().filename()));
    }
    sortByName(names);
    return names;
}

FileList::FileList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void FileList::setPath(const QString& dir)
{
    path_ = dir;
    clear();
    addItems(listGameFiles(dir));
}

QString FileList::selectedName() const
{
    const auto items = selectedItems();
    return items.isEmpty() ? QString() : items.front()->text();
}
