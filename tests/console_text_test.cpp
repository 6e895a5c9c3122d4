// What a Windows console is given: UTF-8 as wide text, whole characters only.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <map>
#include <string>
#include <windows.h>

#include "cli/standard_stream.h"

namespace zelvaro::cli {
namespace {

TEST(ConsoleTextTest, CharactersCutBetweenWritesArriveWhole)
{
    // Ł takes two bytes, so a cut at 1 splits it. The second call is given just the bytes after
    // the cut, so the first byte can reach it only through pending.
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
    // 0xE9 opens a three-byte sequence, but the space after it cannot continue one. The bad byte
    // becomes a single U+FFFD, and the space must survive.
    EXPECT_EQ(consoleText(pending, std::string_view("caf\xe9 ok")), L"caf\uFFFD ok");
}

// Each stream to its own console: standard error never to the console of
// standard output.
TEST(ConsoleTextTest, EachStreamWritesToItsOwnConsole)
{
    // Two opens of NUL give two distinct real handles, which the fake isConsole below then passes
    // off as consoles.
    const HANDLE out = CreateFileW(L"NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE err = CreateFileW(L"NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    ASSERT_NE(err, INVALID_HANDLE_VALUE);
    std::map<void*, std::wstring> shown;
    auto& calls = consoleCalls();
    // consoleCalls() returns a reference to shared state, and the fakes capture locals of this
    // test. The copy must go back before the test ends.
    const ConsoleCalls system = calls;
    calls = {.isConsole = [&](void* h) { return h == out || h == err; },
             .write =
                 [&](void* h, const std::wstring& text) {
                     shown[h] += text;
                     return std::error_code();
                 }};
    const HANDLE oldOut = GetStdHandle(STD_OUTPUT_HANDLE), oldErr = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    const StreamWrite toOut = writeStandardStream(1, std::string_view("Łódź decoded"));
    const StreamWrite toErr = writeStandardStream(2, std::string_view("a warning"));
    SetStdHandle(STD_OUTPUT_HANDLE, oldOut);
    SetStdHandle(STD_ERROR_HANDLE, oldErr);
    calls = system;
    CloseHandle(out);
    CloseHandle(err);
    // Łódź is 2+2+1+2 = 7 bytes, the space 1 and "decoded" 7, hence 15, although the console
    // receives 12 characters.
    EXPECT_EQ(toOut.taken, 15u);  // bytes of UTF-8
    EXPECT_EQ(toErr.taken, 9u);
    EXPECT_EQ(shown[out], L"Łódź decoded");
    EXPECT_EQ(shown[err], L"a warning");
}

}  // namespace
}  // namespace zelvaro::cli
#endif
