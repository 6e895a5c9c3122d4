// What a Windows console is given: UTF-8 as wide text, whole characters only.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <string>

#include "cli/standard_stream.h"

namespace zelvaro::cli {
namespace {

TEST(ConsoleTextTest, CharactersCutBetweenWritesArriveWhole)
{
    const std::string text = "Łódź żółć – 3.rp3: 😀 -38 %\n";
    const std::wstring expected = L"Łódź żółć – 3.rp3: \U0001F600 -38 %\n";
    // Every place a buffer could end, including inside each multi-byte character.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        std::string pending;
        std::wstring shown = consoleText(pending, {text.data(), cut});
        shown += consoleText(pending, {text.data() + cut, text.size() - cut});
        EXPECT_EQ(shown, expected) << "cut at " << cut;
        EXPECT_TRUE(pending.empty()) << "cut at " << cut;
    }
}

TEST(ConsoleTextTest, BytesThatAreNotUtf8ShowAsReplacementCharacters)
{
    std::string pending;
    EXPECT_EQ(consoleText(pending, std::string_view("caf\xe9 ok")), L"caf\uFFFD ok");
}

}  // namespace
}  // namespace zelvaro::cli
#endif
