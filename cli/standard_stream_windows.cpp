/*
 * Sends bytes to standard output or error on Windows, as wide text to a console and unchanged to a
 * pipe or file. The choice is made anew on each write through the replaceable calls in
 * consoleCalls(). Console text first passes through consoleText(), which holds back a character
 * cut off at the end until the next write to that stream brings the rest, so a stream's writes
 * must arrive in order.
 */
#include <array>
#include <cerrno>
#include <io.h>
#include <windows.h>

#include "cli/standard_stream.h"

namespace zelvaro::cli {

namespace {

// How many bytes at the end of `text` begin a UTF-8 character that is not yet whole.
std::size_t cutOffTail(const std::string& text)
{
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto c = static_cast<unsigned char>(text[text.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;  // a continuation byte: look further back for the lead
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // With E2 82 of a three-byte character at the end, the lead is found at back = 2, and 3 >
        // 2 holds both bytes back.
        return length > back ? back : 0;
    }
    // A whole four-byte character also ends up here, its lead lying beyond the three bytes
    // searched.
    return 0;
}

}  // namespace

std::wstring consoleText(std::string& pending, std::span<const char> bytes)
{
    pending.append(bytes.data(), bytes.size());
    const std::size_t tail = cutOffTail(pending);
    const int whole = static_cast<int>(pending.size() - tail);
    std::wstring wide;
    if (whole > 0) {
        wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, pending.data(), whole, nullptr, 0)));
        MultiByteToWideChar(CP_UTF8, 0, pending.data(), whole, wide.data(), static_cast<int>(wide.size()));
    }
    pending.erase(0, static_cast<std::size_t>(whole));
    return wide;
}

ConsoleCalls& consoleCalls()
{
    static ConsoleCalls calls{
        .isConsole =
            [](void* handle) {
                DWORD mode = 0;
                return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
            },
        .write =
            [](void* handle, const std::wstring& text) {
                // The console may take only part of the text, so the rest is offered again.
                for (std::size_t done = 0; done < text.size();) {
                    DWORD written = 0;
                    if (!WriteConsoleW(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                                       nullptr) ||
                        written == 0)
                        return std::error_code(static_cast<int>(GetLastError()), std::system_category());
                    done += written;
                }
                return std::error_code();
            },
    };
    return calls;
}

StreamWrite writeStandardStream(int fd, std::span<const char> bytes)
{
    const HANDLE handle = GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (consoleCalls().isConsole(handle)) {
        static std::array<std::string, 3> pending;  // per stream
        if (const auto error = consoleCalls().write(handle, consoleText(pending[static_cast<std::size_t>(fd)], bytes)))
            return {0, error};
        // Held-back bytes count as taken too; otherwise the caller would send them twice.
        return {bytes.size(), {}};
    }
    const int n = ::_write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (n < 0)
        return {0, std::error_code(errno, std::generic_category())};
    // Reported as an error, since a caller repeating the untaken rest would never finish.
    if (n == 0)
        return {0, std::make_error_code(std::errc::io_error)};
    return {static_cast<std::size_t>(n), {}};
}

bool namesStandardOutput(const std::filesystem::path& path)
{
    return path == L"-";
}

}  // namespace zelvaro::cli
