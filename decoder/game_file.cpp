#include "decoder/game_file.h"

#include <algorithm>
#include <type_traits>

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
        return {.error = FileError{.path = gameFile, .code = read.error}};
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
    const auto& name = path.native();
    if (name.size() < 4 || name[name.size() - 4] != '.')
        return false;
    const auto lower = [](auto c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    return lower(name[name.size() - 3]) == 'r' && lower(name[name.size() - 2]) == 'p' && name.back() == '3';
}

bool gameFileNameLess(const std::filesystem::path& a, const std::filesystem::path& b)
{
    using Unit = std::make_unsigned_t<std::filesystem::path::value_type>;
    const auto& x = a.native();
    const auto& y = b.native();
    const auto folded = [](auto c) {
        const auto u = static_cast<Unit>(c);
        return u >= 'A' && u <= 'Z' ? static_cast<Unit>(u - 'A' + 'a') : u;
    };
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        if (folded(x[i]) != folded(y[i]))
            return folded(x[i]) < folded(y[i]);
    if (x.size() != y.size())
        return x.size() < y.size();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                        [](auto c, auto d) { return static_cast<Unit>(c) < static_cast<Unit>(d); });
}

GameFolderListing listGameFolder(const std::filesystem::path& folder)
{
    GameFolderListing listing;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!isGameFileName(it->path()))
            continue;
        std::error_code ignored;
        // Links are followed; the type the listing gave is used where it is known.
        switch (it->status(ignored).type()) {
        case std::filesystem::file_type::directory:
            break;
        case std::filesystem::file_type::fifo:
        case std::filesystem::file_type::socket:
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character:
            listing.passedOver.push_back(it->path());
            break;
        default:
            listing.files.push_back(it->path());
        }
    }
    if (error) {
        listing = {};
        listing.error = FileError{.path = folder, .code = error};
        return listing;
    }
    // Whole paths of one folder: comparing their native strings compares the names.
    std::sort(listing.files.begin(), listing.files.end(), gameFileNameLess);
    std::sort(listing.passedOver.begin(), listing.passedOver.end(), gameFileNameLess);
    return listing;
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
