#include "window/directory_list.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <filesystem>

#include "window/folder_icons.h"
#include "window/paths.h"

namespace {

constexpr int kPathRole = Qt::UserRole;

// Indents each row by its depth, so that the names themselves hold no
// padding: type-ahead and screen readers see the bare name.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static int indent(const QStyleOptionViewItem& option) { return option.fontMetrics.horizontalAdvance(' ') * 2; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(option.rect.left() + indent(option) * index.data(DirectoryList::kDepthRole).toInt());
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += indent(option) * index.data(DirectoryList::kDepthRole).toInt();
        return size;
    }
};

}  // namespace

DirectoryList::DirectoryList(QWidget* parent)
    : QListWidget(parent), openIcon_(folderIcon(true)), closedIcon_(folderIcon(false))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setIconSize(QSize(16, 16));
    setItemDelegate(new IndentDelegate(this));
    setAccessibleName(tr("Folders"));
    setAccessibleDescription(tr("The folder shown, the folders above it and the folders in it"));
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { open(item->data(kPathRole).toString()); });
}

void DirectoryList::open(const QString& target)
{
    if (const std::error_code error = setPath(target))
        emit cannotOpen(target, QString::fromStdString(error.message()));
}

void DirectoryList::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Space:
            if (const QListWidgetItem* item = currentItem())
                open(item->data(kPathRole).toString());
            return;
        case Qt::Key_Left:
        case Qt::Key_Backspace:
            if (QDir up(path_); up.cdUp())
                open(up.absolutePath());
            return;
        default:
            break;
        }
    }
    QListWidget::keyPressEvent(event);
}

std::error_code DirectoryList::setPath(const QString& dir)
{
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    // Hidden folders stay hidden, but inside one (a wine prefix's
    // ~/.wine/drive_c/users/...) the player is walking them on purpose.
    const QStringList parts = path.split('/');
    const bool showHidden =
        std::any_of(parts.cbegin(), parts.cend(), [](const QString& part) { return part.startsWith('.'); });
    QStringList subdirs;
    std::error_code error;
    for (std::filesystem::directory_iterator it(toFsPath(path), error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        const QString name = fromFsPath(it->path().filename());
        if ((showHidden || !name.startsWith('.')) && it->is_directory(ignored))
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
    const auto add = [this](const QIcon& icon, const QString& name, const QString& target, int depth) {
        auto* item = new QListWidgetItem(icon, name, this);
        item->setData(kPathRole, target);
        item->setData(kDepthRole, depth);
        item->setToolTip(QDir::toNativeSeparators(target));
        return item;
    };
    int depth = 0;
    QListWidgetItem* current = nullptr;
    for (const QString& p : chain)
        current = add(openIcon_, QDir(p).isRoot() ? QDir::toNativeSeparators(p) : QDir(p).dirName(), p, depth++);
    const QDir qdir(path);
    for (const QString& sub : subdirs)
        add(closedIcon_, sub, qdir.filePath(sub), depth);
    setCurrentItem(current);
    path_ = path;
    emit pathChanged();
    return {};
}
