#include "window/browser/file_list.h"

#include <QAbstractListModel>
#include <QDir>
#include <QPainter>
#include <QScrollBar>

#include "decoder/game_folder.h"
#include "window/common/paths.h"

namespace {

// Each row keeps the file system's own name beside the text it shows.
constexpr int kNameRole = Qt::UserRole;

}  // namespace

// The names of one listing; text is made for the rows that are asked for
// (with uniform row sizes, the ones in sight), never for every file.
class GameFileModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setFolder(std::shared_ptr<zelvaro::GameFolder> folder)
    {
        beginResetModel();
        folder_ = std::move(folder);
        endResetModel();
    }
    const zelvaro::GameFolder* folder() const { return folder_.get(); }
    // One name listed again, its row inserted or removed as the listing changed.
    void relist(zelvaro::NameView name)
    {
        const auto change = folder_->changeOf(name);
        if (!change)
            return;
        const int row = static_cast<int>(change->row);
        if (change->added)
            beginInsertRows({}, row, row);
        else
            beginRemoveRows({}, row, row);
        folder_->apply(*change, name);
        if (change->added)
            endInsertRows();
        else
            endRemoveRows();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !folder_ ? 0 : static_cast<int>(folder_->names().size());
    }
    // QListView asks for every row's index at each layout (is it hidden?),
    // a layout at each new save: without the two virtual calls of Qt's check.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override
    {
        return column == 0 && !parent.isValid() && row >= 0 && row < rowCount() ? createIndex(row, 0) : QModelIndex();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || !folder_ || index.row() >= rowCount())
            return {};
        const zelvaro::NameView name = folder_->names()[static_cast<std::size_t>(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:  // a long name is cut by the list's edge
            return nameText(name);
        case kNameRole:
            return nativeName(name);
        default:
            return {};
        }
    }
    // The row of `name`, or -1.
    int rowOf(zelvaro::NameView name) const
    {
        return folder_ ? zelvaro::findName(folder_->names(), name, folder_->names().size()) : -1;
    }

private:
    std::shared_ptr<zelvaro::GameFolder> folder_;
};

QStringList listGameFiles(const QString& dir)
{
    QStringList names;
    const zelvaro::GameFolder folder(toFsPath(dir));
    for (const zelvaro::NameView name : folder.names())
        names << nameText(name);
    return names;
}

FileList::FileList(QWidget* parent) : BrowserList(parent), model_(new GameFileModel(this))
{
    setModel(model_);
    setAccessibleName(tr("Game files"));
    setAccessibleDescription(tr("The .rp3 files of the folder shown beside"));
}

FileList::~FileList() = default;

void FileList::paintEvent(QPaintEvent* event)
{
    BrowserList::paintEvent(event);
    if (listing_.running() && count() == 0) {
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(viewport()->rect().adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         tr("Listing the folder..."));
    }
}

void FileList::focusInEvent(QFocusEvent* event)
{
    // The item view makes its first row current on focus; with nothing
    // selected that only draws a focus frame on a file that Enter would not open.
    const bool hadCurrent = currentIndex().isValid();
    BrowserList::focusInEvent(event);
    if (!hadCurrent && selectedRow() < 0)
        selectionModel()->clearCurrentIndex();
}

void FileList::setPath(const std::filesystem::path& dir)
{
    again_ = model_->folder() && dir == nativePath_;
    if (!again_) {
        model_->setFolder(nullptr);
        pendingSelect_.reset();
    }
    nativePath_ = dir;
    path_ = QDir::fromNativeSeparators(fromFsPath(dir));

    // The names are all File1 keeps: its listing's peak should be no more than they are.
    listing_.start([dir]() -> Listed { return std::make_shared<zelvaro::GameFolder>(dir); },
                   [this](Listed folder) { showListing(std::move(folder)); });
    viewport()->update();
}

void FileList::showListing(Listed folder)
{
    // What the player had meanwhile in the names shown stays on the new ones.
    const QVariant current = again_ ? currentIndex().data(kNameRole) : QVariant();
    const bool selected = selectedRow() >= 0;
    const int scroll = verticalScrollBar()->value();
    model_->setFolder(std::move(folder));
    if (again_) {
        if (const int row = current.isValid() ? model_->rowOf(fromNativeName(current).native()) : -1; row >= 0)
            setCurrentRow(row, selected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
        verticalScrollBar()->setValue(scroll);
    }
    again_ = false;
    if (const auto name = std::exchange(pendingSelect_, std::nullopt))
        select(*name);
    viewport()->update();
    emit listed();
}

bool FileList::select(const std::filesystem::path& name)
{
    if (listing_.running()) {
        pendingSelect_ = name;
        return false;
    }
    const int row = model_->rowOf(name.native());
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

bool FileList::relist(const std::vector<zelvaro::Name>& names)
{
    if (listing_.running() || !model_->folder() || model_->folder()->error())
        return false;
    for (const auto& name : names)
        model_->relist(name);
    return true;
}

std::optional<std::filesystem::path> FileList::selectedFile() const
{
    const int row = selectedRow();
    if (row < 0)
        return std::nullopt;
    return zelvaro::joinInFolder(nativePath_, fromNativeName(model_->index(row).data(kNameRole)));
}
