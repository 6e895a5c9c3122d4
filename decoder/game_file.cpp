/*
 * Turns the code block of a game file into one outcome per parameter. ReadCodeBlock fetches the
 * bytes and parseCodeBlock cuts them into codes; DecodeGameFile then looks each code up in the
 * table folders, while decodeCodeBlock judges a block against tables already loaded. Codes, tables
 * and rows share one index, p.index().
 */
#include "decoder/game_file.h"

#include <algorithm>

#include "decoder/game_folder.h"

namespace zelvaro {

CodeBlock parseCodeBlock(std::span<const std::uint8_t> bytes)
{
    CodeBlock block;
    for (const auto& p : kTuningParameters) {
        const std::size_t at = p.codeOffset - kCodeBlockOffset;
        // Offsets rise from row to row, so the first code that does not fit ends the search: of 10
        // bytes, the codes at 0 and 4 are taken, the one at 8 would need 12, and it and the later
        // ones stay empty.
        if (at + 4 > bytes.size())
            break;
        TuningCode code;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 4, code.begin());
        block.codes[p.index()] = code;
    }
    return block;
}

CodeBlockRead ReadCodeBlock(const std::filesystem::path& gameFile)
{
    std::array<std::uint8_t, kCodeBlockSize> bytes;
    const ReadResult read = readAt(gameFile, kCodeBlockOffset, bytes);
    if (read.error)
        return {.error = FileError{.path = gameFile, .code = read.error}};
    // The array starts uninitialised, so only the bytes actually read may be parsed.
    return {.block = parseCodeBlock(std::span(bytes).first(read.count))};
}

TuningReading decodeCodeBlock(const CodeBlock& block, const std::array<TableLoad, kParameterCount>& tables)
{
    TuningReading reading;
    for (std::size_t i = 0; i < kParameterCount; ++i)
        reading.rows[i] = judgeCode(block.codes[i], tables[i]);
    return reading;
}

bool isGameFileName(const std::filesystem::path& path)
{
    // On the native string: building path components for each of many entries is costly.
    return isGameFileName(NameView(path.native()));
}

bool gameFileNameLess(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return gameFileNameLess(NameView(a.native()), NameView(b.native()));
}

ReadingFaults faultsOf(const TuningReading& reading)
{
    ReadingFaults faults;
    for (const auto& p : kTuningParameters) {
        const SettingOutcome& outcome = reading.rows[p.index()];
        // The fault keeps the address of p, an element of kTuningParameters; a loop variable taken
        // by value would leave it dangling.
        if (isTableFault(outcome))
            faults.tables.push_back({&p, outcome.status, describeMissing(p, outcome)});
        faults.fileEndsEarly = faults.fileEndsEarly || outcome.status == SettingStatus::codeIncomplete;
    }
    return faults;
}

DecodeResult DecodeGameFile(const std::filesystem::path& gameFile, const TableFolders& folders,
                            const SettingReceiver& receiver)
{
    DecodeResult result;
    const CodeBlockRead read = ReadCodeBlock(gameFile);
    if (read.error) {
        result.error = read.error;
        return result;
    }
    for (const auto& p : kTuningParameters) {
        const auto& code = read.block.codes[p.index()];
        auto& row = result.reading.rows[p.index()];
        if (!code) {
            // No table is worth opening for a code the file does not hold.
            row.status = SettingStatus::codeIncomplete;
            continue;
        }
        row = LookUpSetting(p, *code, folders);
        // An empty receiver is legal and must not be called: an empty std::function throws.
        if (row.value && receiver)
            receiver(p.order, *row.value);
    }
    return result;
}

}  // namespace zelvaro
