#pragma once

// The compare window's table: a row per game file of a folder, kept as its
// values and codes (some 40 bytes), and the proxy that sorts and filters
// it on those numbers.

#include <QAbstractTableModel>
#include <QApplication>
#include <QFont>
#include <QSortFilterProxyModel>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "decoder/game_folder.h"
#include "decoder/signature_table.h"
#include "window/palette_colours.h"
#include "window/paths.h"
#include "window/reading_text.h"

using CompareTables = std::array<zelvaro::TableLoad, zelvaro::kParameterCount>;

inline constexpr int kDiffersRole = Qt::UserRole;  // the cell differs from the reference row's
inline constexpr std::int8_t kNoValue = INT8_MIN;  // settings run from -100 to +100

inline QString valueText(std::int8_t value)
{
    return value == kNoValue ? QStringLiteral("-") : QString::fromStdString(zelvaro::formatSetting(value));
}

// The difference's hue itself, where it stands on the selection: the
// highlight's opposite.
inline QColor differenceMark(const QPalette& palette)
{
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    return QColor::fromHsv((std::max(highlight.hsvHue(), 0) + 180) % 360, 200, 230);
}

// Marks cells that differ from the reference: that hue mixed into the base,
// so that text keeps its contrast on light and dark themes, and apart from
// the selection.
inline QColor differenceColour(const QPalette& palette)
{
    return mixed(palette.color(QPalette::Base), differenceMark(palette), isDark(palette) ? 0.35 : 0.3);
}

// A file's row as the window keeps it: its seven values, decided on the
// decoding's thread, and where its reason is when it could not be read.
struct CompareRow {
    std::array<std::int8_t, zelvaro::kParameterCount> values;
    int error = -1;  // index into the errors that come with it
};

// Rows decoded and not yet in the table, in the listing's order.
struct DecodedRows {
    std::vector<CompareRow> rows;
    std::vector<zelvaro::CodeBlock> blocks;
    std::vector<zelvaro::FileError> errors;

    // `read`'s row, its values decided from the tables.
    static CompareRow decode(const zelvaro::CodeBlockRead& read, const CompareTables& tables)
    {
        CompareRow row;
        row.values.fill(kNoValue);
        if (!read.error) {
            const auto reading = zelvaro::decodeCodeBlock(read.block, tables);
            for (const auto& p : zelvaro::kTuningParameters)
                if (const auto& value = reading.rows[p.index()].value)
                    row.values[p.index()] = static_cast<std::int8_t>(*value);
        }
        return row;
    }
    void add(CompareRow row, const zelvaro::CodeBlockRead& read)
    {
        if (read.error) {
            row.error = static_cast<int>(errors.size());
            errors.push_back(*read.error);
        }
        rows.push_back(row);
        blocks.push_back(read.block);
    }
    std::size_t size() const { return rows.size(); }
    void clear()
    {
        rows.clear();
        blocks.clear();
        errors.clear();
    }
};

// The rows read so far, for Save as CSV: the codes of each, and the reasons
// of the files that could not be read (errors[k] is that of row errorRows[k]).
struct CsvRows {
    std::shared_ptr<zelvaro::GameFolder> folder;
    CompareTables tables;
    std::vector<zelvaro::CodeBlock> blocks;
    std::vector<int> errorRows;
    std::vector<zelvaro::FileError> errors;
};

// The files of one folder and what each holds; a file's setting is kept as
// a number (and its codes, from which the reasons and the CSV are made
// again), so a row costs some 40 bytes however many files there are.
class CompareModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setFolder(std::shared_ptr<const zelvaro::GameFolder> folder, const CompareTables& tables)
    {
        beginResetModel();
        folder_ = std::move(folder);
        tables_ = tables;
        rows_.clear();
        blocks_.clear();
        shown_ = 0;
        // Room for every file at once: growing by doubling would hold two copies at its peak.
        if (folder_) {
            rows_.reserve(folder_->names().size());
            blocks_.reserve(folder_->names().size());
        }
        errors_.clear();
        errorRows_.clear();
        reference_ = -1;
        longest_ = -1;
        endResetModel();
    }
    // Keeps `decoded`'s rows, after those kept so far, to be shown by reveal().
    void receive(const DecodedRows& decoded)
    {
        if (decoded.size() == 0)
            return;
        const auto& names = folder_->names();
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            CompareRow row = decoded.rows[i];
            if (row.error >= 0) {
                errorRows_.push_back(static_cast<int>(rows_.size()));
                errors_.push_back(decoded.errors[static_cast<std::size_t>(row.error)]);
                row.error = static_cast<int>(errors_.size()) - 1;
            }
            if (longest_ < 0 || names[rows_.size()].size() > names[static_cast<std::size_t>(longest_)].size())
                longest_ = static_cast<int>(rows_.size());
            rows_.push_back(row);
            blocks_.push_back(decoded.blocks[i]);
        }
    }
    std::size_t received() const { return rows_.size(); }
    // The next `count` rows received go into the table.
    void reveal(std::size_t count)
    {
        count = std::min(count, rows_.size() - shown_);
        if (count == 0)
            return;
        beginInsertRows({}, static_cast<int>(shown_), static_cast<int>(shown_ + count) - 1);
        shown_ += count;
        endInsertRows();
    }
    // The row whose name has the most bytes, -1 without rows: the widest
    // name, near enough, without measuring every one.
    int longestName() const { return longest_; }

    const zelvaro::GameFolder* folder() const { return folder_.get(); }
    // The rows in the table that hold a file that could not be read.
    std::span<const int> errorRows() const
    {
        return {errorRows_.data(), static_cast<std::size_t>(std::lower_bound(errorRows_.begin(), errorRows_.end(),
                                                                             static_cast<int>(shown_)) -
                                                            errorRows_.begin())};
    }
    const CompareTables& tables() const { return tables_; }
    std::size_t decoded() const { return shown_; }
    const zelvaro::FileError* errorOf(int row) const
    {
        return rows_[static_cast<std::size_t>(row)].error < 0 ? nullptr
                                                              : &errors_[static_cast<std::size_t>(rows_[row].error)];
    }
    const zelvaro::CodeBlock& blockOf(int row) const { return blocks_[static_cast<std::size_t>(row)]; }
    // What the rows in so far hold, for a save that runs off the window's thread.
    CsvRows csvRows() const
    {
        const auto errors = errorRows().size();
        return {nullptr,
                tables_,
                {blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(shown_)},
                {errorRows_.begin(), errorRows_.begin() + static_cast<std::ptrdiff_t>(errors)},
                {errors_.begin(), errors_.begin() + static_cast<std::ptrdiff_t>(errors)}};
    }
    int reference() const { return reference_; }
    void setReference(int row)
    {
        reference_ = row;
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    // The row of the file called `name` among the rows in so far, or -1.
    int rowOf(zelvaro::NameView name) const { return folder_ ? zelvaro::findName(folder_->names(), name, shown_) : -1; }
    QString nameOf(int row) const { return nameText(folder_->names()[static_cast<std::size_t>(row)]); }
    std::filesystem::path pathOf(int row) const
    {
        return folder_->pathOf(folder_->names()[static_cast<std::size_t>(row)]);
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(shown_);
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(zelvaro::kParameterCount) + 1;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The tooltip holds a caption its narrowed column elides.
        if (orientation != Qt::Horizontal ||
            (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole))
            return QAbstractTableModel::headerData(section, orientation, role);
        return section == 0 ? QObject::tr("File")
                            : captionText(zelvaro::kTuningParameters[static_cast<std::size_t>(section - 1)]);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const int r = index.row();
        const CompareRow& row = rows_[static_cast<std::size_t>(r)];
        if (index.column() == 0)
            return nameData(r, role);
        const auto& p = zelvaro::kTuningParameters[static_cast<std::size_t>(index.column() - 1)];
        const std::int8_t value = row.values[p.index()];
        if (const auto* error = errorOf(r)) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return index.column() == 1 ? QString::fromStdString(error->reason()) : QString();
            case Qt::ToolTipRole:
                return QString::fromStdString(error->message());
            default:
                return {};
            }
        }
        // A reference without this setting (a file too short to hold it) has nothing to differ from.
        const std::int8_t referenceValue = reference_ >= 0 && !errorOf(reference_)
                                               ? rows_[static_cast<std::size_t>(reference_)].values[p.index()]
                                               : kNoValue;
        const bool differs = reference_ != r && referenceValue != kNoValue && referenceValue != value;
        switch (role) {
        case Qt::DisplayRole:
            return valueText(value);
        case Qt::AccessibleTextRole:
            return captionText(p) + ": " + (value == kNoValue ? reasonOf(r, p) : valueText(value));
        case Qt::TextAlignmentRole:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::FontRole:
            if (value == kNoValue || r == reference_) {
                // A code no table holds looks as it does in the main window: slanted, struck through.
                QFont font;
                font.setItalic(value == kNoValue);
                font.setStrikeOut(value == kNoValue);
                font.setBold(r == reference_);
                return font;
            }
            return {};
        case Qt::BackgroundRole:
            return differs ? QVariant(differenceColour(QApplication::palette())) : QVariant();
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole: {
            QString tip = value == kNoValue ? reasonOf(r, p) : QString();
            if (differs)
                tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) +
                       QObject::tr("%1 in %2")
                           .arg(valueText(rows_[static_cast<std::size_t>(reference_)].values[p.index()]),
                                nameOf(reference_));
            return tip.isEmpty() ? QVariant() : QVariant(tip);
        }
        case kDiffersRole:
            return differs;
        default:
            return {};
        }
    }

    // What a column sorts by: the listing's order for names, a setting's
    // value, or nothing (kNoValue) for a file that could not be read.
    int sortKey(int row, int column) const
    {
        const CompareRow& r = rows_[static_cast<std::size_t>(row)];
        if (column == 0)
            return row;
        return r.error >= 0 ? kNoValue : r.values[static_cast<std::size_t>(column - 1)];
    }

private:
    QVariant nameData(int r, int role) const
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return nameOf(r);
        case Qt::ToolTipRole:
            return r == reference_ ? QObject::tr("%1: the reference row").arg(nameOf(r)) : nameOf(r);
        case Qt::FontRole:
            if (r == reference_) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        default:
            return {};
        }
    }
    QString reasonOf(int r, const zelvaro::TuningParameter& p) const
    {
        return missingReason(p, zelvaro::decodeCodeBlock(blockOf(r), tables_).rows[p.index()]);
    }

    std::shared_ptr<const zelvaro::GameFolder> folder_;
    CompareTables tables_;
    std::vector<CompareRow> rows_;  // received; the first shown_ are in the table
    std::size_t shown_ = 0;
    std::vector<zelvaro::CodeBlock> blocks_;
    std::vector<zelvaro::FileError> errors_;
    std::vector<int> errorRows_;
    int reference_ = -1;
    int longest_ = -1;
};

// Numbers sort as numbers; a cell without a value comes last in either order.
class CompareProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // On the stored numbers: a sort asks this some 3.5 million times for
    // 200,000 rows, and asking through data() made a QVariant each time.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const auto* model = static_cast<const CompareModel*>(sourceModel());
        const int l = model->sortKey(left.row(), left.column()), r = model->sortKey(right.row(), right.column());
        if ((l == kNoValue) != (r == kNoValue))
            return sortOrder() == Qt::AscendingOrder ? l != kNoValue : r != kNoValue;
        if (l == r)
            return left.row() < right.row();  // ties keep the listing's order
        return l < r;
    }
};
