// Text as the batch printers hand it on: what counts as UTF-8, and what a spreadsheet is kept from taking for a
// formula.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "batch/text_forms.h"

namespace zelvaro::batch {
namespace {

// Each row checks one border of the encoding, so that a decoder which only counts lead and
// continuation bytes fails some of them.
TEST(TextFormsTest, OnlyWellFormedUtf8IsValid)
{
    struct Case {
        std::string_view bytes;
        bool valid;
        const char* what;
    };
    // Neighbouring rows sit one code point apart: F4 8F BF BF is U+10FFFF and F4 90 80 80 would be
    // U+110000; ED 9F BF is U+D7FF and ED A0 80 is U+D800. The d in the second row is written \x64
    // because a hex escape takes in every hex digit that follows it.
    const Case cases[] = {
        {"plain ASCII", true, "ASCII"},
        {"\xC5\x81\xC3\xB3\x64\xC5\xBA", true, "two-byte letters (Łódź)"},
        {"\xE2\x80\x93", true, "three bytes (en dash)"},
        {"\xF0\x9F\x98\x80", true, "four bytes (an emoji)"},
        {"\xF4\x8F\xBF\xBF", true, "the last code point"},
        {"\xF4\x90\x80\x80", false, "beyond Unicode"},
        {"\xF8\x90\x80\x80", false, "an F8 lead before three continuations"},
        {"\xFC\x84\x80\x80", false, "an FC lead before three continuations"},
        {"\xFF", false, "FF"},
        {"\xED\xA0\x80", false, "an encoded surrogate"},
        {"\xED\x9F\xBF", true, "just below the surrogates"},
        {"\xC0\xAF", false, "an overlong slash"},
        {"\xE0\x80\xAF", false, "an overlong three-byte slash"},
        {"\xC5", false, "a lead at the end"},
        {"\x80", false, "a continuation alone"},
        {"caf\xE9", false, "Latin-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.what;
}

TEST(TextFormsTest, ACellThatWouldBeAFormulaIsText)
{
    struct Case {
        std::string_view raw;
        std::string_view cell;
    };
    // Only the first character decides, so "a=b" stays bare while the plain number "-38" gets its
    // quote. The last row shows that a byte that is not UTF-8 comes out as U+FFFD.
    const Case cases[] = {
        {"=SUM(A1)", "'=SUM(A1)"},
        {"+1", "'+1"},
        {"-38", "'-38"},
        {"@cmd", "'@cmd"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {"Monza", "Monza"},
        {"a=b", "a=b"},
        {"", ""},
        {"caf\xE9", "caf\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spreadsheetText(c.raw), c.cell) << c.raw;
}

}  // namespace
}  // namespace zelvaro::batch
