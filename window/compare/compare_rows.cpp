/*
 * Packs each file's reading into a row of eight-bit values and rebuilds the reading on request.
 * decode() turns a reading into values, add() stores them and sets aside what values alone cannot
 * give back, and append() joins two batches. readOf() goes the other way, taking the kept error,
 * the kept codes or the table entries. Row numbers must stay ascending, since lookups search the
 * side lists by halving.
 */
#include "window/compare/compare_rows.h"

#include <algorithm>

namespace {

// Where row `row` stands in the ascending `rows`; none when it is not there.
std::optional<std::size_t> find(const std::vector<std::uint32_t>& rows, std::size_t row)
{
    const auto at = std::lower_bound(rows.begin(), rows.end(), row);
    // lower_bound() stops at the first number not below `row`, so in {2, 7} a search for 5 lands
    // on 7 and must be turned down.
    if (at == rows.end() || *at != row)
        return std::nullopt;
    return static_cast<std::size_t>(at - rows.begin());
}

}  // namespace

CompareValues CompareRows::decode(const zelvaro::CodeBlockRead& read, const CompareTables& tables)
{
    CompareValues values;
    // Filled first, so an unreadable file, or a setting without a value, ends as kNoValue.
    values.fill(kNoValue);
    if (!read.error) {
        const auto reading = zelvaro::decodeCodeBlock(read.block, tables);
        for (const auto& p : zelvaro::kTuningParameters)
            if (const auto& value = reading.rows[p.index()].value)
                values[p.index()] = static_cast<std::int8_t>(*value);
    }
    return values;
}

void CompareRows::add(const CompareValues& row, const zelvaro::CodeBlockRead& read)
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

void CompareRows::append(const CompareRows& more)
{
    // Taken before the insert: with 10 rows here, row 3 of `more` becomes row 13.
    const auto offset = static_cast<std::uint32_t>(values.size());
    values.insert(values.end(), more.values.begin(), more.values.end());
    for (const auto row : more.errorRows)
        errorRows.push_back(offset + row);
    errors.insert(errors.end(), more.errors.begin(), more.errors.end());
    for (const auto row : more.partialRows)
        partialRows.push_back(offset + row);
    partialBlocks.insert(partialBlocks.end(), more.partialBlocks.begin(), more.partialBlocks.end());
}

void CompareRows::clear()
{
    values.clear();
    errorRows.clear();
    errors.clear();
    partialRows.clear();
    partialBlocks.clear();
}

const zelvaro::FileError* CompareRows::errorOf(std::size_t row) const
{
    const auto k = find(errorRows, row);
    return k ? &errors[*k] : nullptr;
}

zelvaro::CodeBlockRead CompareRows::readOf(std::size_t row, const CompareTables& tables) const
{
    zelvaro::CodeBlockRead read;
    if (const auto* error = errorOf(row)) {
        read.error = *error;
    } else if (const auto k = find(partialRows, row)) {
        read.block = partialBlocks[*k];
    } else {
        // add() set aside each row holding kNoValue, so every value here is a real one; `tables`
        // must be those it was decoded with.
        for (const auto& p : zelvaro::kTuningParameters)
            read.block.codes[p.index()] = tables[p.index()].table.entry(p.entryOfValue(values[row][p.index()]));
    }
    return read;
}
