#pragma once

// The compare table's rows as shown: sorted by a column, filtered by name,
// over CompareModel. While they stand in the listing's order unfiltered, as
// they open, a shown row is the model's row and costs nothing; sorted or
// filtered, the model's row of each shown row is kept (4 bytes). Simple
// equivalent: QSortFilterProxyModel, which keeps two mappings for every row
// (8 bytes) and inserts each arriving row into them one by one; the figures
// are the compare window's in docs/performance.md.

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <vector>

class CompareModel;

class ShownRows : public QAbstractTableModel {
public:
    ShownRows(CompareModel* model, QObject* parent);

    // The model's row of shown row `row`.
    int modelRow(int row) const;
    // The shown row of the model's row `row`, -1 where the filter hides it.
    int shownRow(int row) const;
    // Shows the rows whose names hold `text`, whatever its case.
    void setFilter(const QString& text);

    // Numbers sort as numbers; a cell without a value comes last in either
    // order; ties keep the listing's order.
    void sort(int column, Qt::SortOrder order) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool listingOrder() const { return column_ == 0 && order_ == Qt::AscendingOrder && filter_.isEmpty(); }
    bool shows(int row) const;
    bool less(std::uint32_t a, std::uint32_t b) const;
    // The model's rows from `first` on that the filter shows, in the shown order.
    std::vector<std::uint32_t> shownFrom(int first) const;
    // Runs `change` of the order as a change of layout, the selection and
    // the current row kept on their files.
    template <typename Change>
    void moveRows(Change change);
    void rowsArrived(int first);
    // rows_ holds the shown rows; until now they were the model's, in order.
    void keepAll();
    // Back to nothing kept where the order is the listing's.
    void settle();

    CompareModel* model_;
    std::vector<std::uint32_t> rows_;  // the model's row of each shown row; none in the listing's order
    bool kept_ = false;                // rows_ holds the shown rows
    int column_ = 0;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    QString filter_;
};
