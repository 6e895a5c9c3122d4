/*
 * Checks byte strings and rewrites them for outputs with different demands. The UTF-8 check, the
 * replacement and the terminal escaping all walk the text with sequenceAt, moving on by the length
 * it returns and taking 0 as a bad byte. base64 works on the raw bytes, and spreadsheetText builds
 * on the check and the replacement.
 */
#include "batch/text_forms.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace zelvaro::batch {

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0 when there is none; its code point in `point`.
std::size_t sequenceAt(std::string_view text, std::size_t i, std::uint32_t& point)
{
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 110 means 2, 1110 means 3, 11110 means 4. A
    // continuation byte in this place gives 0.
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    // The mask keeps the lead byte's payload bits. For C3 A9 it leaves 3, and the loop makes 3 <<
    // 6 | 0x29 = 0xE9.
    point = length == 1 ? c : c & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next >> 6) != 0x2)
            return 0;
        point = point << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and points beyond Unicode are not UTF-8.
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 AF, for instance, decodes to 0x2F, which is below the 0x80 that two bytes must reach.
    if (point < kLeast[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
        return 0;
    return length;
}

void octal(std::string& out, unsigned char c)
{
    // Three digits every time, so that a digit following in the text cannot be read as part of the
    // escape.
    out += '\\';
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

}  // namespace

bool isValidUtf8(std::string_view text)
{
    std::uint32_t point = 0;
    for (std::size_t i = 0, n; i < text.size(); i += n)
        if ((n = sequenceAt(text, i, point)) == 0)
            return false;
    return true;
}

std::string validUtf8(std::string_view text)
{
    std::string out;
    std::uint32_t point = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t n = sequenceAt(text, i, point)) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            // Skips one byte, not the length the lead byte promised: E2 82 41 gives two
            // replacements and keeps the "A".
            ++i;
        }
    }
    return out;
}

std::string base64(std::string_view bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        // Missing bytes count as zero, and n bytes yield n + 1 digits before the padding: "M"
        // becomes "TQ==".
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

std::string printable(std::string_view text)
{
    // On Windows a backslash separates folders and no name holds one.
    constexpr bool kEscapeBackslash = std::filesystem::path::preferred_separator != '\\';
    std::string out;
    out.reserve(text.size());
    std::uint32_t point = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceAt(text, i, point);
        if (n == 0) {
            octal(out, static_cast<unsigned char>(text[i++]));
            continue;
        }
        // Doubled so that a real backslash followed by "n" differs from an escaped newline.
        if (point == '\\' && kEscapeBackslash) {
            out += "\\\\";
        } else if (point < 0x20 || point == 0x7F || (point >= 0x80 && point <= 0x9F)) {
            static constexpr std::string_view kLetters = "abtnvfr";  // \a (7) ... \r (13), as ls writes them
            if (point >= 7 && point <= 13)
                (out += '\\') += kLetters[point - 7];
            else
                for (std::size_t k = 0; k < n; ++k)
                    octal(out, static_cast<unsigned char>(text[i + k]));
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

std::string spreadsheetText(std::string_view raw)
{
    std::string text = isValidUtf8(raw) ? std::string(raw) : validUtf8(raw);
    // "-5.rp3" becomes "'-5.rp3". front() needs the check for an empty text before it.
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        text.insert(text.begin(), '\'');
    return text;
}

}  // namespace zelvaro::batch
