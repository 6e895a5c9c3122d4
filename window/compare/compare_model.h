#pragma once

// The compare window's table: a row per game file of a folder, kept as its
// seven values (the codes aside only where a value is missing); ShownRows
// sorts and filters it on those numbers.

#include <QAbstractTableModel>
#include <QApplication>
#include <QFont>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "decoder/game_folder.h"
#include "decoder/signature_table.h"
#include "window/common/palette_colours.h"
#include "window/common/paths.h"
#include "window/common/reading_text.h"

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

// A file's seven values, decided on the decoding's thread; kNoValue where
// there is none (every value of a file that could not be read).
using CompareValues = std::array<std::int8_t, zelvaro::kParameterCount>;

// Rows in the listing's order, as small as they can be kept: a row is its
// values; the reasons of the files that could not be read, and the codes of
// the files with a setting no table says, are kept aside for those rows
// alone. The codes of every other row are made again from its values: a
// value found is the first entry holding its code, so that entry is the code.
struct CompareRows {
    std::vector<CompareValues> values;
    std::vector<std::uint32_t> errorRows;  // ascending; errors[k] is row errorRows[k]'s
    std::vector<zelvaro::FileError> errors;
    std::vector<std::uint32_t> partialRows;  // ascending; partialBlocks[k] is row partialRows[k]'s
    std::vector<zelvaro::CodeBlock> partialBlocks;

    // `read`'s values, decided from the tables.
    static CompareValues decode(const zelvaro::CodeBlockRead& read, const CompareTables& tables)
    {
        CompareValues values;
        values.fill(kNoValue);
        if (!read.error) {
            const auto reading = zelvaro::decodeCodeBlock(read.block, tables);
            for (const auto& p : zelvaro::kTuningParameters)
                if (const auto& value = reading.rows[p.index()].value)
                    values[p.index()] = static_cast<std::int8_t>(*value);
        }
        return values;
    }
    // `read` as the next row, with its values.
    void add(const CompareValues& row, const zelvaro::CodeBlockRead& read)
    {
        const auto at = static_cast<std::uint32_t>(values.size());
        values.push_back(row);
        if (read.error) {
            errorRows.push_back(at);
            errors.push_back(*read.error);
        } else if (std::find(row.begin(), row.end(), kNoValue) != row.end()) {
            partialRows.push_back(at);
            partialBlocks.push_back(read.block);
        }
    }
    // `more`'s rows after these.
    void append(const CompareRows& more)
    {
        const auto offset = static_cast<std::uint32_t>(values.size());
        values.insert(values.end(), more.values.begin(), more.values.end());
        for (const auto row : more.errorRows)
            errorRows.push_back(offset + row);
        errors.insert(errors.end(), more.errors.begin(), more.errors.end());
        for (const auto row : more.partialRows)
            partialRows.push_back(offset + row);
        partialBlocks.insert(partialBlocks.end(), more.partialBlocks.begin(), more.partialBlocks.end());
    }
    // The first `count` rows.
    CompareRows first(std::size_t count) const
    {
        const auto cut = [count](const std::vector<std::uint32_t>& rows) {
            return static_cast<std::size_t>(std::lower_bound(rows.begin(), rows.end(), count) - rows.begin());
        };
        const std::size_t e = cut(errorRows), q = cut(partialRows);
        return {{values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count)},
                {errorRows.begin(), errorRows.begin() + static_cast<std::ptrdiff_t>(e)},
                {errors.begin(), errors.begin() + static_cast<std::ptrdiff_t>(e)},
                {partialRows.begin(), partialRows.begin() + static_cast<std::ptrdiff_t>(q)},
                {partialBlocks.begin(), partialBlocks.begin() + static_cast<std::ptrdiff_t>(q)}};
    }
    std::size_t size() const { return values.size(); }
    // Keeps the room taken, for the next rows (the decoding's two batches take turns).
    void clear()
    {
        values.clear();
        errorRows.clear();
        errors.clear();
        partialRows.clear();
        partialBlocks.clear();
    }

    // Why row `row` could not be read; none when it was.
    const zelvaro::FileError* errorOf(std::size_t row) const
    {
        const auto k = find(errorRows, row);
        return k ? &errors[*k] : nullptr;
    }
    // Row `row` as it was read: its reason, or its codes.
    zelvaro::CodeBlockRead readOf(std::size_t row, const CompareTables& tables) const
    {
        zelvaro::CodeBlockRead read;
        if (const auto* error = errorOf(row)) {
            read.error = *error;
        } else if (const auto k = find(partialRows, row)) {
            read.block = partialBlocks[*k];
        } else {
            for (const auto& p : zelvaro::kTuningParameters) {
                read.block.codes[p.index()] = tables[p.index()].table.entry(p.entryOfValue(values[row][p.index()]));
            }
        }
        return read;
    }

private:
    static std::optional<std::size_t> find(const std::vector<std::uint32_t>& rows, std::size_t row)
    {
        const auto at = std::lower_bound(rows.begin(), rows.end(), row);
        if (at == rows.end() || *at != row)
            return std::nullopt;
        return static_cast<std::size_t>(at - rows.begin());
    }
};

// The rows read so far, for Save as CSV.
struct CsvRows {
    std::shared_ptr<zelvaro::GameFolder> folder;
    CompareTables tables;
    CompareRows rows;
};

// The files of one folder and what each holds; a file's settings are kept
// as numbers (CompareRows), from which its codes, its reasons and the CSV
// are made again, so a row costs 7 bytes beside its name however many
// files there are.
class CompareModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setFolder(std::shared_ptr<const zelvaro::GameFolder> folder, const CompareTables& tables)
    {
        beginResetModel();
        folder_ = std::move(folder);
        tables_ = tables;
        rows_.clear();
        shown_ = 0;
        // Room for every file at once: growing by doubling would hold two copies at its peak.
        if (folder_)
            rows_.values.reserve(folder_->names().size());
        reference_ = -1;
        longest_ = -1;
        endResetModel();
    }
    // Keeps `decoded`'s rows, after those kept so far, to be shown by reveal().
    void receive(const CompareRows& decoded)
    {
        const auto& names = folder_->names();
        for (std::size_t i = rows_.size(); i < rows_.size() + decoded.size(); ++i)
            if (longest_ < 0 || names[i].size() > names[static_cast<std::size_t>(longest_)].size())
                longest_ = static_cast<int>(i);
        rows_.append(decoded);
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
    std::span<const std::uint32_t> errorRows() const
    {
        const auto& rows = rows_.errorRows;
        return {rows.data(),
                static_cast<std::size_t>(std::lower_bound(rows.begin(), rows.end(), shown_) - rows.begin())};
    }
    const CompareTables& tables() const { return tables_; }
    std::size_t decoded() const { return shown_; }
    const zelvaro::FileError* errorOf(int row) const { return rows_.errorOf(static_cast<std::size_t>(row)); }
    zelvaro::CodeBlock blockOf(int row) const { return rows_.readOf(static_cast<std::size_t>(row), tables_).block; }
    // What the rows in so far hold, for a save that runs off the window's thread.
    CsvRows csvRows() const { return {nullptr, tables_, rows_.first(shown_)}; }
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
        const CompareValues& row = rows_.values[static_cast<std::size_t>(r)];
        if (index.column() == 0)
            return nameData(r, role);
        const auto& p = zelvaro::kTuningParameters[static_cast<std::size_t>(index.column() - 1)];
        const std::int8_t value = row[p.index()];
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
                                               ? rows_.values[static_cast<std::size_t>(reference_)][p.index()]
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
                           .arg(valueText(rows_.values[static_cast<std::size_t>(reference_)][p.index()]),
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
        return column == 0 ? row : rows_.values[static_cast<std::size_t>(row)][static_cast<std::size_t>(column - 1)];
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
    CompareRows rows_;  // received; the first shown_ are in the table
    std::size_t shown_ = 0;
    int reference_ = -1;
    int longest_ = -1;
};
