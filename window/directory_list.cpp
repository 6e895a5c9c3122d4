#include "window/directory_list.h"

#include <QDir>
#include <QStyle>

namespace {

constexpr int kPathRole = Qt::UserRole;

}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // Double-click opens; Enter is left to the window (it runs the default button).
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { setPath(item->data(kPathRole).toString()); });
}

bool DirectoryList::setPath(const QString& dir)
{
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    QDir qdir(path);
    if (!qdir.exists() || !qdir.isReadable())
        return false;

    const QStringList subdirs = qdir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    QStringList chain;  // path, its parent, ... the root
    for (QDir up(path);; ) {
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
    for (const QString& sub : subdirs) {
        auto* item = new QListWidgetItem(closed, QString(depth, ' ') + sub, this);
        item->setData(kPathRole, qdir.filePath(sub));
    }
    setCurrentItem(current);
    path_ = path;
    emit pathChanged();
    return true;
}
