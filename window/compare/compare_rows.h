#pragma once

// The compare window's rows, as small as they can be kept: a row per game
// file of a folder is its seven values; the reasons of the files that could
// not be read, and the codes of the files with a setting no table says, are
// kept aside for those rows alone.

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "decoder/game_file.h"
#include "decoder/game_folder.h"
#include "decoder/signature_table.h"

using CompareTables = std::array<zelvaro::TableLoad, zelvaro::kParameterCount>;

inline constexpr std::int8_t kNoValue = INT8_MIN;  // settings run from -100 to +100

// A file's seven values, decided on the decoding's thread; kNoValue where
// there is none (every value of a file that could not be read).
using CompareValues = std::array<std::int8_t, zelvaro::kParameterCount>;

// Rows in the listing's order. The codes of every row but those kept aside
// are made again from its values: a value found is the first entry holding
// its code, so that entry is the code.
struct CompareRows {
    std::vector<CompareValues> values;
    std::vector<std::uint32_t> errorRows;  // ascending; errors[k] is row errorRows[k]'s
    std::vector<zelvaro::FileError> errors;
    std::vector<std::uint32_t> partialRows;  // ascending; partialBlocks[k] is row partialRows[k]'s
    std::vector<zelvaro::CodeBlock> partialBlocks;

    // `read`'s values, decided from the tables.
    static CompareValues decode(const zelvaro::CodeBlockRead& read, const CompareTables& tables);
    // `read` as the next row, with its values.
    void add(const CompareValues& row, const zelvaro::CodeBlockRead& read);
    // `more`'s rows after these.
    void append(const CompareRows& more);
    std::size_t size() const { return values.size(); }
    // Keeps the room taken, for the next rows (the decoding's two batches take turns).
    void clear();

    // Why row `row` could not be read; none when it was.
    const zelvaro::FileError* errorOf(std::size_t row) const;
    // Row `row` as it was read: its reason, or its codes.
    zelvaro::CodeBlockRead readOf(std::size_t row, const CompareTables& tables) const;
};

// The rows read so far, for Save as CSV.
struct CsvRows {
    std::shared_ptr<zelvaro::GameFolder> folder;
    CompareTables tables;
    CompareRows rows;
};
