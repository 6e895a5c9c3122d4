/*
 * Maps the rows a view sees to CompareModel's rows, in one of two states: with kept_ false a row
 * number means the same in both, with kept_ true rows_ lists the model's rows in the order of
 * less(). The model's resets, insertions and data changes are passed on from here. sort() and
 * setFilter() fill rows_ if it is not in use, reorder or edit it, and drop it again once the order
 * is the listing's. The lookups and the edits in place rely on rows_ being sorted by less(), so a
 * change to column_ or order_ has to re-sort it.
 */
#include "window/compare/shown_rows.h"

#include <algorithm>
#include <numeric>

#include "window/compare/compare_model.h"

ShownRows::ShownRows(CompareModel* model, QObject* parent) : QAbstractTableModel(parent), model_(model)
{
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        rows_ = {};
        // A sort or filter in force outlives the reset: rows_ then starts out empty but in use,
        // and the rows that come later go through rowsArrived().
        kept_ = !listingOrder();
        endResetModel();
    });
    // In the listing's order a row arrives where the model puts it.
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex&, int first, int last) {
        // Passed on as a pair around the model's own insertion, since rowCount() is the model's
        // here and grows between the two signals.
        if (!kept_)
            beginInsertRows({}, first, last);
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) {
        if (!kept_)
            endInsertRows();
        else
            rowsArrived(first);
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] {
        // Shown rows need not follow the model's order, so a range changed there may lie scattered
        // here; the whole table is announced instead.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
}

int ShownRows::modelRow(int row) const
{
    return kept_ ? static_cast<int>(rows_[static_cast<std::size_t>(row)]) : row;
}

int ShownRows::shownRow(int row) const
{
    if (!kept_)
        return row;
    if (!shows(row))
        return -1;
    // less() ranks any two different rows, so the search lands on the one place the row can have;
    // the check after it covers a row not in rows_.
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), static_cast<std::uint32_t>(row),
                                     [this](std::uint32_t a, std::uint32_t b) { return less(a, b); });
    return at != rows_.end() && *at == static_cast<std::uint32_t>(row) ? static_cast<int>(at - rows_.begin()) : -1;
}

bool ShownRows::shows(int row) const
{
    return filter_.isEmpty() || model_->nameOf(row).contains(filter_, Qt::CaseInsensitive);
}

bool ShownRows::less(std::uint32_t a, std::uint32_t b) const
{
    const int ka = model_->sortKey(static_cast<int>(a), column_);
    const int kb = model_->sortKey(static_cast<int>(b), column_);
    // Decided before order_ is looked at, so that it holds both ways: 5, none, -20 becomes -20, 5,
    // none ascending and 5, -20, none descending.
    if ((ka == kNoValue) != (kb == kNoValue))
        return kb == kNoValue;
    if (ka == kb)
        return a < b;
    return order_ == Qt::AscendingOrder ? ka < kb : ka > kb;
}

std::vector<std::uint32_t> ShownRows::shownFrom(int first) const
{
    std::vector<std::uint32_t> rows;
    for (int row = first; row < model_->rowCount(); ++row)
        if (shows(row))
            rows.push_back(static_cast<std::uint32_t>(row));
    std::sort(rows.begin(), rows.end(), [this](std::uint32_t a, std::uint32_t b) { return less(a, b); });
    return rows;
}

template <typename Change>
void ShownRows::moveRows(Change change)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // The files are noted by model row while the old order still holds; after change() the same
    // shown row may be another file.
    std::vector<int> files;
    files.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before)
        files.push_back(modelRow(index.row()));
    change();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = shownRow(files[static_cast<std::size_t>(i)]);
        after << (row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ShownRows::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    moveRows([&] {
        column_ = column;
        order_ = order;
        keepAll();
        std::sort(rows_.begin(), rows_.end(), [this](std::uint32_t a, std::uint32_t b) { return less(a, b); });
        settle();
    });
}

void ShownRows::setFilter(const QString& text)
{
    if (text == filter_)
        return;
    // Has to come before filter_ changes: the edits below start from the rows the old filter
    // showed, and announce each difference from them.
    keepAll();
    filter_ = text;
    // Each name is looked at once: at 200,000 files that is most of the time.
    const std::vector<std::uint32_t> next = shownFrom(0);
    std::vector<bool> passes(static_cast<std::size_t>(model_->rowCount()));
    for (const std::uint32_t row : next)
        passes[row] = true;
    // The rows shown before and after stand in one order: take out the
    // runs the filter now hides, from the end, then put in the runs it now
    // shows, from the start.
    for (std::size_t end = rows_.size(); end > 0;) {
        if (passes[rows_[end - 1]]) {
            --end;
            continue;
        }
        std::size_t start = end - 1;
        while (start > 0 && !passes[rows_[start - 1]])
            --start;
        beginRemoveRows({}, static_cast<int>(start), static_cast<int>(end) - 1);
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(start),
                    rows_.begin() + static_cast<std::ptrdiff_t>(end));
        endRemoveRows();
        end = start;
    }
    std::size_t at = 0;  // in rows_
    for (std::size_t k = 0; k < next.size();) {
        // With 2, 5 left in rows_ and 2, 3, 4, 5 wanted, 2 matches, then 3 and 4 go in as one run
        // at 1, before 5.
        if (at < rows_.size() && rows_[at] == next[k]) {
            ++at;
            ++k;
            continue;
        }
        std::size_t run = k;
        while (run < next.size() && !(at < rows_.size() && rows_[at] == next[run]))
            ++run;
        beginInsertRows({}, static_cast<int>(at), static_cast<int>(at + run - k) - 1);
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), next.begin() + static_cast<std::ptrdiff_t>(k),
                     next.begin() + static_cast<std::ptrdiff_t>(run));
        endInsertRows();
        at += run - k;
        k = run;
    }
    settle();
}

void ShownRows::rowsArrived(int first)
{
    std::vector<std::uint32_t> arrived = shownFrom(first);
    if (arrived.empty())
        return;
    // In at the end, then each moved to its place in one change of layout:
    // a row at a time would move every row after it.
    const auto before = static_cast<std::ptrdiff_t>(rows_.size());
    beginInsertRows({}, static_cast<int>(before), static_cast<int>(before + std::ssize(arrived)) - 1);
    rows_.insert(rows_.end(), arrived.begin(), arrived.end());
    endInsertRows();
    // Both parts are sorted by less(), as the merge needs: the old rows because rows_ is kept so,
    // the new ones by shownFrom().
    moveRows([&] {
        std::inplace_merge(rows_.begin(), rows_.begin() + before, rows_.end(),
                           [this](std::uint32_t a, std::uint32_t b) { return less(a, b); });
    });
}

void ShownRows::keepAll()
{
    if (kept_)
        return;
    rows_.resize(static_cast<std::size_t>(model_->rowCount()));
    std::iota(rows_.begin(), rows_.end(), std::uint32_t{0});
    kept_ = true;
}

void ShownRows::settle()
{
    // The list would be 0, 1, 2 and so on here, so dropping it changes no shown row and needs no
    // signal.
    if (kept_ && listingOrder()) {
        kept_ = false;
        rows_ = {};
    }
}

int ShownRows::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return kept_ ? static_cast<int>(rows_.size()) : model_->rowCount();
}

int ShownRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : model_->columnCount();
}

QVariant ShownRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    return model_->data(model_->index(modelRow(index.row()), index.column()), role);
}

QVariant ShownRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections are not mapped: row headers number the places shown, not the files.
    return model_->headerData(section, orientation, role);
}
