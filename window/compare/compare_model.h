#pragma once

// The compare window's table: a row per game file of a folder, kept as its
// seven values (CompareRows); ShownRows sorts and filters it on those numbers.

#include <QAbstractTableModel>
#include <QColor>
#include <QPalette>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "window/compare/compare_rows.h"

inline constexpr int kDiffersRole = Qt::UserRole;  // the cell differs from the reference row's

// A value as the table shows it; "-" for none.
QString valueText(std::int8_t value);

// The difference's hue itself, where it stands on the selection: the
// highlight's opposite.
QColor differenceMark(const QPalette& palette);

// Marks cells that differ from the reference: that hue mixed into the base,
// so that text keeps its contrast on light and dark themes, and apart from
// the selection.
QColor differenceColour(const QPalette& palette);

// The files of one folder and what each holds; a file's settings are kept
// as numbers (CompareRows), from which its codes, its reasons and the CSV
// are made again, so a row costs 7 bytes beside its name however many
// files there are.
class CompareModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setFolder(std::shared_ptr<const zelvaro::GameFolder> folder, const CompareTables& tables);
    // `decoded`'s rows go into the table after those in so far.
    void add(const CompareRows& decoded);
    // The rows whose names have the most units, the longest first (a few):
    // the widest name is among them, near enough, without measuring every one.
    const std::vector<int>& longestNames() const { return longest_; }

    const zelvaro::GameFolder* folder() const { return folder_.get(); }
    // The rows in the table that hold a file that could not be read.
    std::span<const std::uint32_t> errorRows() const { return rows_.errorRows; }
    const CompareTables& tables() const { return tables_; }
    // The rows in the table.
    std::size_t shown() const { return rows_.size(); }
    const zelvaro::FileError* errorOf(int row) const { return rows_.errorOf(static_cast<std::size_t>(row)); }
    zelvaro::CodeBlock blockOf(int row) const { return rows_.readOf(static_cast<std::size_t>(row), tables_).block; }
    // What the rows in so far hold, for a save that runs off the window's thread.
    CsvRows csvRows() const { return {nullptr, tables_, rows_}; }
    int reference() const { return reference_; }
    void setReference(int row);
    // The row of the file called `name` among the rows in so far, or -1.
    int rowOf(zelvaro::NameView name) const
    {
        return folder_ ? zelvaro::findName(folder_->names(), name, rows_.size()) : -1;
    }
    QString nameOf(int row) const;
    std::filesystem::path pathOf(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(zelvaro::kParameterCount) + 1;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // What a column sorts by: the listing's order for names, a setting's
    // value, or nothing (kNoValue) for a file that could not be read.
    int sortKey(int row, int column) const
    {
        return column == 0 ? row : rows_.values[static_cast<std::size_t>(row)][static_cast<std::size_t>(column - 1)];
    }

private:
    QVariant nameData(int r, int role) const;
    QString reasonOf(int r, const zelvaro::TuningParameter& p) const;

    std::shared_ptr<const zelvaro::GameFolder> folder_;
    CompareTables tables_;
    CompareRows rows_;
    int reference_ = -1;
    static constexpr std::size_t kLongest = 32;
    std::vector<int> longest_;
};
