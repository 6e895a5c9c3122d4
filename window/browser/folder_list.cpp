#include "window/browser/folder_list.h"

#include <QAbstractListModel>
#include <QDir>
#include <QKeyEvent>
#include <QScrollBar>
#include <filesystem>

#include "decoder/game_folder.h"
#include "window/browser/browser_list.h"
#include "window/browser/folder_icons.h"
#include "window/common/paths.h"

namespace {

// Indents each row by its depth, so that the names themselves hold no
// padding: type-ahead and screen readers see the bare name.
class IndentDelegate : public ListRowDelegate {
public:
    using ListRowDelegate::ListRowDelegate;

    static int indent(const QStyleOptionViewItem& option) { return option.fontMetrics.horizontalAdvance(' ') * 2; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(option.rect.left() + indent(option) * index.data(FolderList::kDepthRole).toInt());
        ListRowDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = ListRowDelegate::sizeHint(option, index);
        size.rwidth() += indent(option) * index.data(FolderList::kDepthRole).toInt();
        return size;
    }
};

}  // namespace

QString FolderList::rootTextOf(const std::filesystem::path& folder) const
{
    const auto root = rootOf_ ? rootOf_(folder) : std::nullopt;
    return root ? root->text : QString();
}

std::vector<std::filesystem::path> FolderList::chainOf(const std::filesystem::path& folder) const
{
    const auto root = rootOf_ ? rootOf_(folder) : std::nullopt;
    std::vector<std::filesystem::path> chain;
    for (auto up = folder;; up = up.parent_path()) {
        chain.insert(chain.begin(), up);
        if (!up.has_relative_path() || (root && up == root->folder))
            break;
    }
    return chain;
}

// The chain from the root to the folder shown, then the folder's subfolders
// by name; the subfolders' texts and paths are made for the rows asked for.
class FolderModel : public QAbstractListModel {
public:
    FolderModel(QObject* parent)
        : QAbstractListModel(parent), openIcon_(folderIcon(true)), closedIcon_(folderIcon(false))
    {
    }

    // `rootText`: what the chain's first row says instead of its name ("C:").
    void show(std::vector<std::filesystem::path> chain, zelvaro::NameList subfolders, QString rootText = {})
    {
        beginResetModel();
        chain_ = std::move(chain);
        rootText_ = std::move(rootText);
        subfolders_ = std::move(subfolders);
        endResetModel();
    }
    int chainLength() const { return static_cast<int>(chain_.size()); }
    // The name of the subfolder in `row`; empty for a row of the chain.
    zelvaro::Name subfolderName(int row) const
    {
        const auto i = static_cast<std::size_t>(row);
        return row >= 0 && i >= chain_.size() && i < chain_.size() + subfolders_.size()
                   ? zelvaro::Name(subfolders_[i - chain_.size()])
                   : zelvaro::Name();
    }
    // The row of the subfolder `name`, or -1.
    int rowOfSubfolder(zelvaro::NameView name) const
    {
        const int i = zelvaro::findName(subfolders_, name, subfolders_.size());
        return i < 0 ? -1 : static_cast<int>(chain_.size()) + i;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(chain_.size() + subfolders_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const auto row = static_cast<std::size_t>(index.row());
        const bool inChain = row < chain_.size();
        switch (role) {
        case Qt::DisplayRole:
            if (!inChain)
                return nameText(subfolders_[row - chain_.size()]);
            if (row == 0 && !rootText_.isEmpty())
                return rootText_;
            return chain_[row].has_relative_path() ? fromFsPath(chain_[row].filename())
                                                   : QDir::toNativeSeparators(fromFsPath(chain_[row]));
        case Qt::DecorationRole:
            return inChain ? openIcon_ : closedIcon_;
        case FolderList::kPathRole:
            return nativeName(pathOf(row));
        case FolderList::kDepthRole:
            return static_cast<int>(std::min(row, chain_.size()));
        case Qt::ToolTipRole:
        // The name alone says little to a screen reader, which hears no indent.
        case Qt::AccessibleDescriptionRole:
            return QDir::toNativeSeparators(fromFsPath(pathOf(row)));
        default:
            return {};
        }
    }

private:
    std::filesystem::path pathOf(std::size_t row) const
    {
        return row < chain_.size() ? chain_[row]
                                   : chain_.back() / std::filesystem::path(subfolders_[row - chain_.size()]);
    }

    QIcon openIcon_;
    QIcon closedIcon_;
    std::vector<std::filesystem::path> chain_;  // the root, ... the parent, the folder
    QString rootText_;
    zelvaro::NameList subfolders_;
};

FolderList::FolderList(QWidget* parent) : BrowserList(parent), model_(new FolderModel(this))
{
    setModel(model_);
    setIconSize(QSize(16, 16));
    setItemDelegate(new IndentDelegate(this));
    // A deep chain leaves little room: a name keeps its start and its end (the tooltip has it whole).
    setTextElideMode(Qt::ElideMiddle);
    setAccessibleName(tr("Folders"));
    setAccessibleDescription(tr("The folder shown, the folders above it and the folders in it"));
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
}

void FolderList::openRow(int row)
{
    if (row >= 0 && row < count())
        showOrSayWhy(fromNativeName(model_->index(row).data(kPathRole)));
}

void FolderList::showOrSayWhy(const std::filesystem::path& target)
{
    if (const auto why = showFolder(target))
        emit cannotOpen(fromFsPath(target), QString::fromStdString(why->reason()));
}

void FolderList::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Space:
            openRow(currentRow());
            return;
        case Qt::Key_Left:
        case Qt::Key_Backspace:
            if (nativePath_.has_relative_path())
                showOrSayWhy(nativePath_.parent_path());
            return;
        default:
            break;
        }
    }
    BrowserList::keyPressEvent(event);
}

std::optional<zelvaro::FileError> FolderList::showFolder(const QString& dir)
{
    return showFolder(toFsPath(QDir::cleanPath(QDir(dir).absolutePath())));
}

std::optional<zelvaro::FileError> FolderList::showFolder(const std::filesystem::path& dir)
{
    // Made absolute and clean by path operations on the system's own names,
    // which need not be valid UTF-8.
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(dir, error).lexically_normal();
    if (error)
        return zelvaro::FileError{.path = dir, .code = error};
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();  // "a/b/" is "a/b"
    // Hidden folders stay hidden, but inside one (a wine prefix's
    // ~/.wine/drive_c/users/...) the player is walking them on purpose.
    bool showHidden = false;
    for (const auto& part : path.relative_path())
        showHidden = showHidden || (!part.empty() && part.native().front() == '.');
    // Whether it opens is known with its subfolders, off the window's thread:
    // a folder that takes long to answer (a sleeping network share) is shown
    // meanwhile, and left again if it cannot be opened.
    const bool again = path == nativePath_ && count() > 0;
    starting_ = true;
    const bool inTime = listing_.start(
        [path, showHidden] {
            return std::make_shared<zelvaro::SubfolderListing>(zelvaro::listSubfolders(path, showHidden));
        },
        [this, path, again](std::shared_ptr<zelvaro::SubfolderListing> listing) {
            if (starting_)
                arrived_ = std::move(listing);
            else
                answered(path, again, *listing);
        });
    starting_ = false;
    if (inTime) {
        const auto listing = std::exchange(arrived_, nullptr);
        if (listing->error)
            return listing->error;
        showChainOf(path, again);
        showSubfolders(*listing, again);
    } else {
        if (!again)
            shownBefore_ = nativePath_;
        showChainOf(path, again);
    }
    emit pathChanged();
    return std::nullopt;
}

void FolderList::showChainOf(const std::filesystem::path& path, bool again)
{
    if (!again) {
        model_->show(chainOf(path), {}, rootTextOf(path));
        setCurrentRow(model_->chainLength() - 1);
    }
    nativePath_ = path;
    path_ = QDir::fromNativeSeparators(fromFsPath(path));
}

void FolderList::answered(const std::filesystem::path& path, bool again, zelvaro::SubfolderListing& listing)
{
    if (!listing.error) {
        showSubfolders(listing, again);
        emit listed();
        return;
    }
    if (again) {
        // The folder shown has gone: up to its parent (and on up from there).
        if (path.has_relative_path())
            showFolder(path.parent_path());
        return;
    }
    emit cannotOpen(fromFsPath(path), QString::fromStdString(listing.error->reason()));
    if (!shownBefore_.empty() && shownBefore_ != path)
        showFolder(std::exchange(shownBefore_, {}));
}

void FolderList::showSubfolders(zelvaro::SubfolderListing& listing, bool again)
{
    // Where the player was meanwhile stays: a row of the chain, or (listed
    // again) a subfolder by its name.
    const int current = currentRow();
    const auto name = model_->subfolderName(current);
    const int scroll = verticalScrollBar()->value();
    model_->show(chainOf(nativePath_), std::move(listing.names), rootTextOf(nativePath_));
    int row = current >= 0 && current < model_->chainLength() ? current : model_->chainLength() - 1;
    if (again && !name.empty())
        row = std::max(model_->rowOfSubfolder(name), model_->chainLength() - 1);
    setCurrentRow(row);
    if (again)
        verticalScrollBar()->setValue(scroll);
}
