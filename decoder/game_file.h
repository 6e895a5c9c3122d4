#pragma once

// Game file (".rp3"): the system reads only the code block, one four-byte
// TuningCode per parameter side by side in row order, each at its
// parameter's codeOffset (kTuningParameters says where).
//
// No magic number, version or length is looked at. A file that ends inside
// the block leaves the codes that are not wholly present undecoded.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "decoder/file_io.h"
#include "decoder/signature_table.h"
#include "decoder/tuning_parameter.h"

namespace zelvaro {

inline constexpr std::uint64_t kCodeBlockOffset = kTuningParameters.front().codeOffset;
inline constexpr std::size_t kCodeBlockSize = kTuningParameters.back().codeOffset + 4 - kCodeBlockOffset;

// The codes in row order; a code not wholly present in the file is empty.
struct CodeBlock {
    std::array<std::optional<TuningCode>, kParameterCount> codes;
};

// The codes held by `bytes`, the bytes of a game file from kCodeBlockOffset
// on (at most kCodeBlockSize are looked at; fewer when the file is short).
CodeBlock parseCodeBlock(std::span<const std::uint8_t> bytes);

struct CodeBlockRead {
    std::optional<FileError> error{};  // set when the game file could not be read
    CodeBlock block{};
};

// Reads the code block of the game file in one positioned read.
CodeBlockRead ReadCodeBlock(const std::filesystem::path& gameFile);

// The outcomes in row order.
struct TuningReading {
    std::array<SettingOutcome, kParameterCount> rows;
};

struct DecodeResult {
    std::optional<FileError> error;  // the game file could not be read: no row was decoded
    TuningReading reading;
};

// The outcome of each code of `block` against the already loaded tables (row order).
TuningReading decodeCodeBlock(const CodeBlock& block, const std::array<TableLoad, kParameterCount>& tables);

// What went wrong in a reading, for a report: the rows whose table is at
// fault, each with why it has no value, and whether the game file ends
// before its last code. Rows without a value for other reasons (a code no
// table holds) are the reading's own answer, not a fault.
struct ReadingFaults {
    struct TableFault {
        const TuningParameter* parameter;
        SettingStatus status;
        std::string reason;  // describeMissing()
    };
    std::vector<TableFault> tables;  // in row order
    bool fileEndsEarly = false;
};
ReadingFaults faultsOf(const TuningReading& reading);

// Whether a file name matches "*.rp3", without regard to case.
bool isGameFileName(const std::filesystem::path& path);

// The order in which game files are listed: by name without regard to ASCII
// case, names that differ only in case by their bytes ("a.rp3" < "B.rp3" < "b.rp3").
bool gameFileNameLess(const std::filesystem::path& a, const std::filesystem::path& b);

// Told each decoded row (order 1 ... kParameterCount, value) as soon as it is found.
using SettingReceiver = std::function<void(int order, SettingValue value)>;

// Reads the game file's code block, then looks each code up in its table in
// the first of `folders` that holds it, one table at a time, engine first. The receiver hears of each
// decoded row before the next table is opened. Creates and changes no file.
DecodeResult DecodeGameFile(const std::filesystem::path& gameFile, const TableFolders& folders,
                            const SettingReceiver& receiver = {});

}  // namespace zelvaro
