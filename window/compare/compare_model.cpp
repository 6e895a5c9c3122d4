/*
 * Holds a folder's files as a table that fills in batches. setFolder() empties it, then each add()
 * appends decoded rows in the order of the folder's names, so row i belongs to name i throughout.
 * data() answers from the stored numbers and compares them with the reference row's as it is
 * asked; a reason for a missing value is worked out again from the row's code block and the
 * tables.
 */
#include "window/compare/compare_model.h"

#include <QApplication>
#include <QFont>
#include <algorithm>

#include "window/common/palette_colours.h"
#include "window/common/paths.h"
#include "window/common/reading_text.h"

QString valueText(std::int8_t value)
{
    return value == kNoValue ? QStringLiteral("-") : QString::fromStdString(zelvaro::formatSetting(value));
}

QColor differenceMark(const QPalette& palette)
{
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    // A grey highlight has hue -1, taken as 0 here, which gives 180; a blue of 210 gives 30, an
    // orange. Saturation and value are fixed, so the mark stays vivid whatever the highlight.
    return QColor::fromHsv((std::max(highlight.hsvHue(), 0) + 180) % 360, 200, 230);
}

QColor differenceColour(const QPalette& palette)
{
    return mixed(palette.color(QPalette::Base), differenceMark(palette), isDark(palette) ? 0.35 : 0.3);
}

void CompareModel::setFolder(std::shared_ptr<const zelvaro::GameFolder> folder, const CompareTables& tables)
{
    beginResetModel();
    folder_ = std::move(folder);
    tables_ = tables;
    rows_.clear();
    // Room for every file at once: growing by doubling would hold two copies at its peak.
    if (folder_)
        rows_.values.reserve(folder_->names().size());
    // The reference and the longest names are row numbers, which mean nothing in another folder.
    reference_ = -1;
    longest_.clear();
    endResetModel();
}

void CompareModel::add(const CompareRows& decoded)
{
    // An empty batch would announce a last row before its first, which beginInsertRows() does not
    // allow.
    if (decoded.size() == 0)
        return;
    const auto& names = folder_->names();
    const auto units = [&names](int row) { return names[static_cast<std::size_t>(row)].size(); };
    // Rows not yet appended are numbered from the present row count, so this loop has to run
    // before rows_.append().
    for (std::size_t i = rows_.size(); i < rows_.size() + decoded.size(); ++i) {
        const auto size = names[i].size();
        // Once the list is full, a name no longer than its shortest cannot enter; on a tie the
        // earlier row stays.
        if (longest_.size() == kLongest && size <= units(longest_.back()))
            continue;
        // The list runs from longest to shortest, hence the reversed comparison. Among lengths 9,
        // 7, 4 a new 7 goes in before the 4, after its equal.
        const auto at = std::upper_bound(longest_.begin(), longest_.end(), size,
                                         [&units](std::size_t s, int row) { return s > units(row); });
        longest_.insert(at, static_cast<int>(i));
        if (longest_.size() > kLongest)
            longest_.pop_back();
    }
    // Both ends are inclusive: 5 rows added to 10 are rows 10 to 14. The views must hear of them
    // before rows_ grows.
    beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows_.size() + decoded.size()) - 1);
    rows_.append(decoded);
    endInsertRows();
}

void CompareModel::setReference(int row)
{
    // Any row's marks and tooltips may depend on the reference, so the whole table is announced as
    // changed; -1 means no reference.
    reference_ = row;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

std::filesystem::path CompareModel::pathOf(int row) const
{
    return folder_->pathOf(folder_->names()[static_cast<std::size_t>(row)]);
}

QVariant CompareModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The tooltip holds a caption its narrowed column elides.
    if (orientation != Qt::Horizontal ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    // Column 0 is the file name, so parameter 0 stands in column 1.
    return section == 0 ? QObject::tr("File")
                        : captionText(zelvaro::kTuningParameters[static_cast<std::size_t>(section - 1)]);
}

QVariant CompareModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int r = index.row();
    const CompareValues& row = rows_.values[static_cast<std::size_t>(r)];
    if (index.column() == 0)
        return nameData(r, role);
    const auto& p = zelvaro::kTuningParameters[static_cast<std::size_t>(index.column() - 1)];
    const std::int8_t value = row[p.index()];
    // An unreadable file shows its reason once, in the first setting's column, and leaves the
    // others blank; the tooltip gives the full message in each setting's cell. Every case returns,
    // so the code below deals with readable files alone.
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
    // A value missing here but present in the reference counts as a difference; the reverse does
    // not.
    const bool differs = reference_ != r && referenceValue != kNoValue && referenceValue != value;
    switch (role) {
    case Qt::DisplayRole:
        return valueText(value);
    case Qt::AccessibleTextRole:
        // Spoken text gives the reason where the cell shows just "-".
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
        // The reason comes first, then the reference's value on a line of its own; with neither,
        // no tooltip.
        QString tip = value == kNoValue ? reasonOf(r, p) : QString();
        if (differs)
            tip +=
                (tip.isEmpty() ? QString() : QStringLiteral("\n")) +
                QObject::tr("%1 in %2")
                    .arg(valueText(rows_.values[static_cast<std::size_t>(reference_)][p.index()]), nameOf(reference_));
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case kDiffersRole:
        return differs;
    default:
        return {};
    }
}

QVariant CompareModel::nameData(int r, int role) const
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

QString CompareModel::reasonOf(int r, const zelvaro::TuningParameter& p) const
{
    // Decodes the row's block again with the tables it was read with, a cost paid just when a
    // reason is asked for. The row must be one without a file error.
    return missingReason(p, zelvaro::decodeCodeBlock(blockOf(r), tables_).rows[p.index()]);
}

QString CompareModel::nameOf(int row) const
{
    return nameText(folder_->names()[static_cast<std::size_t>(row)]);
}
