#include "window/directory_list.h"

#include <QDir>
#include <QStyle>
#include <filesystem>

#include "window/paths.h"

namespace {

constexpr int kPathRole = Qt::UserRole;

}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // Double-click opens; Enter is left to the window (it runs the default button).
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const QString target = item->data(kPathRole).toString();
        if (const std::error_code error = setPath(target))
            emit cannotOpen(target, QString::fromStdString(error.message()));
    });
}

std::error_code DirectoryList::setPath(const QString& dir)
{
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    QStringList subdirs;
    std::error_code error;
    for (std::filesystem::directory_iterator it(toFsPath(path), error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        const QString name = fromFsPath(it->path().filename());
        if (!name.startsWith('.') && it->is_directory(ignored))
            subdirs << name;
    }
    if (error)
        return error;
    sortByName(subdirs);

    QStringList chain;  // the root, ... the parent, the path
    for (QDir up(path);;) {
        chain.prepend(up.absolutePath());
        if (up.isRoot() || !up.cdUp())
            break;
    }

    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirIcon);
    int depth = 0;
    QListWidgetItem* current = nullptr;
    for (const QString& p : chain) {
        const QString name = QDir(p).isRoot() ? QDir::toNativeSeparators(p) : QDir(p).dirName();
        auto* item = new QListWidgetItem(open, QString(depth++, ' ') + name, this);
        item->setData(kPathRole, p);
        current = item;
    }
    const QDir qdir(path);
    for (const QString& sub : subdirs) {
        auto* item = new QListWidgetItem(closed, QString(depth, ' ') + sub, this);
        item->setData(kPathRole, qdir.filePath(sub));
    }
    setCurrentItem(current);
    path_ = path;
    emit pathChanged();
    return {};
}
