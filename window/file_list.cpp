#include "window/file_list.h"

#include <algorithm>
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
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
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
