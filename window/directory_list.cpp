/*
 * Fills a list with one folder's ancestors, the folder itself and its subfolders, and moves
 * through the tree by filling it anew. Keys and double-clicks go through open(), which hands the
 * target to setPath() and reports a failure by signal. Each row carries its full path in the
 * system's own form, from which the next target is read, and its depth, from which the delegate
 * works out the indent.
 */
#include "window/directory_list.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <filesystem>

#include "decoder/game_file.h"
#include "window/folder_icons.h"
#include "window/list_look.h"
#include "window/paths.h"

namespace {

constexpr int kPathRole = Qt::UserRole;

// Indents each row by its depth, so that the names themselves hold no
// padding: type-ahead and screen readers see the bare name.
class IndentDelegate : public ListRowDelegate {
public:
    using ListRowDelegate::ListRowDelegate;

    static int indent(const QStyleOptionViewItem& option) { return option.fontMetrics.horizontalAdvance(' ') * 2; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented(option);
        // With a space 4 pixels wide, a level is 8 pixels, so a row at depth 3 starts 24 further
        // right; the root, at depth 0, stays at the edge.
        indented.rect.setLeft(option.rect.left() + indent(option) * index.data(DirectoryList::kDepthRole).toInt());
        ListRowDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = ListRowDelegate::sizeHint(option, index);
        // The same amount that paint() shifts the row by; the two have to change together.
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
            [this](QListWidgetItem* item) { open(fromNativeName(item->data(kPathRole))); });
}

void DirectoryList::open(const std::filesystem::path& target)
{
    if (const std::error_code error = setPath(target))
        emit cannotOpen(fromFsPath(target), QString::fromStdString(error.message()));
}

void DirectoryList::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    drawFocusFrame(this);
}

void DirectoryList::keyPressEvent(QKeyEvent* event)
{
    // Arrows on the number pad carry KeypadModifier. With any other modifier, the keys go to the
    // base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Space:
            if (const QListWidgetItem* item = currentItem())
                open(fromNativeName(item->data(kPathRole)));
            return;
        case Qt::Key_Left:
        case Qt::Key_Backspace:
            // False at the root, and before the first setPath(), when the path is still empty; the
            // key is then swallowed without effect.
            if (nativePath_.has_relative_path())
                open(nativePath_.parent_path());
            return;
        default:
            break;
        }
    }
    QListWidget::keyPressEvent(event);
}

std::error_code DirectoryList::setPath(const QString& dir)
{
    return setPath(toFsPath(QDir::cleanPath(QDir(dir).absolutePath())));
}

std::error_code DirectoryList::setPath(const std::filesystem::path& dir)
{
    // Made absolute and clean by path operations on the system's own names,
    // which need not be valid UTF-8.
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(dir, error).lexically_normal();
    if (error)
        return error;
    // A trailing separator leaves the file name empty, and parent_path() would then only strip it,
    // listing the folder twice in the chain below. The root has no file name either, but no
    // relative path, so it is kept.
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();  // "a/b/" is "a/b"
    // Hidden folders stay hidden, but inside one (a wine prefix's
    // ~/.wine/drive_c/users/...) the player is walking them on purpose.
    bool showHidden = false;
    for (const auto& part : path.relative_path())
        showHidden = showHidden || (!part.empty() && part.native().front() == '.');
    std::vector<std::filesystem::path> subdirs;
    // Both opening the folder and stepping through it report through error instead of throwing;
    // either failure ends the loop and is returned below.
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        // An entry whose type cannot be read is left out without failing the whole listing. A link
        // to a folder counts as a folder.
        std::error_code ignored;
        const auto name = it->path().filename();
        if ((showHidden || name.native().front() != '.') && it->is_directory(ignored))
            subdirs.push_back(name);
    }
    if (error)
        return error;
    std::sort(subdirs.begin(), subdirs.end(),
              [](const auto& a, const auto& b) { return zelvaro::gameFileNameLess(a, b); });

    std::vector<std::filesystem::path> chain;  // the root, ... the parent, the path
    // For /home/ana this gives /, /home, /home/ana, at depths 0, 1 and 2, with the subfolders at
    // 3. The root is its own parent, so without the break the loop would not end.
    for (auto up = path;; up = up.parent_path()) {
        chain.insert(chain.begin(), up);
        if (!up.has_relative_path())
            break;
    }

    // Everything that can return an error is done by here, so a failed call leaves the old rows
    // and path in place.
    clear();
    const auto add = [this](const QIcon& icon, const QString& name, const std::filesystem::path& target, int depth) {
        auto* item = new QListWidgetItem(icon, name, this);
        item->setData(kPathRole, nativeName(target));
        item->setData(kDepthRole, depth);
        item->setToolTip(QDir::toNativeSeparators(fromFsPath(target)));
        // The name alone says little to a screen reader, which hears no indent.
        item->setData(Qt::AccessibleDescriptionRole, item->toolTip());
        return item;
    };
    int depth = 0;
    QListWidgetItem* current = nullptr;
    for (const auto& p : chain)
        current =
            add(openIcon_, p.has_relative_path() ? fromFsPath(p.filename()) : QDir::toNativeSeparators(fromFsPath(p)),
                p, depth++);
    for (const auto& sub : subdirs)
        add(closedIcon_, fromFsPath(sub), path / sub, depth);
    // The folder shown is the last of the chain. Slots that hear of the new current row still find
    // the old path_, which is set only afterwards; those of pathChanged() find the new one.
    setCurrentItem(current);
    nativePath_ = path;
    path_ = QDir::fromNativeSeparators(fromFsPath(path));
    emit pathChanged();
    return {};
}
