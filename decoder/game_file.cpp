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
