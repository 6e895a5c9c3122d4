#include "decoder/game_file.h"

#include <algorithm>

namespace zelvaro {

CodeBlock parseCodeBlock(std::span<const std::uint8_t> bytes)
{
    CodeBlock block;
    for (const auto& p : kTuningParameters) {
        const std::size_t at = p.codeOffset - kCodeBlockOffset;
        if (at + 4 > bytes.size())
            break;
        TuningCode code;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 4, code.begin());
        block.codes[static_cast<std::size_t>(p.order - 1)] = code;
    }
    return block;
}

CodeBlockRead ReadCodeBlock(const std::filesystem::path& gameFile)
{
    std::array<std::uint8_t, kCodeBlockSize> bytes;
    const ReadResult read = readAt(gameFile, kCodeBlockOffset, bytes);
    if (read.error)
        return {FileError{gameFile, read.error}, {}};
    return {std::nullopt, parseCodeBlock(std::span(bytes).first(read.count))};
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
    const auto& name = path.native();
    if (name.size() < 4 || name[name.size() - 4] != '.')
        return false;
    const auto lower = [](auto c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    return lower(name[name.size() - 3]) == 'r' && lower(name[name.size() - 2]) == 'p' && name.back() == '3';
}

DecodeResult DecodeGameFile(const std::filesystem::path& gameFile, const std::filesystem::path& tableFolder,
                            const SettingReceiver& receiver)
{
    DecodeResult result;
    const CodeBlockRead read = ReadCodeBlock(gameFile);
    if (read.error) {
        result.error = read.error;
        return result;
    }
    for (const auto& p : kTuningParameters) {
        const auto& code = read.block.codes[static_cast<std::size_t>(p.order - 1)];
        auto& row = result.reading.rows[static_cast<std::size_t>(p.order - 1)];
        if (!code) {
            // No table is worth opening for a code the file does not hold.
            row.status = SettingStatus::codeIncomplete;
            continue;
        }
        row = LookUpSetting(p, *code, tableFolder);
        if (row.value && receiver)
            receiver(p.order, *row.value);
    }
    return result;
}

}  // namespace zelvaro
