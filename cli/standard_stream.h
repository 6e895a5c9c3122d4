#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <system_error>

namespace zelvaro::cli {

struct StreamWrite {
    std::size_t taken = 0;  // bytes of the input written (or kept to finish a character)
    std::error_code error;  // set when nothing could be written
};

// Writes `bytes` to standard output (fd 1) or error (fd 2), as they are;
// the caller calls again for what was not taken. On Windows a console gets
// the UTF-8 as wide text instead, so that every letter shows in any code
// page; piped or redirected output stays UTF-8 bytes.
StreamWrite writeStandardStream(int fd, std::span<const char> bytes);

#ifdef _WIN32
// Below writeStandardStream(): whether a handle is a console, and the
// system's write of wide text to one. Tests replace them, as wine's console
// without a display cannot be read back.
struct ConsoleCalls {
    std::function<bool(void* handle)> isConsole;
    std::function<std::error_code(void* handle, const std::wstring& text)> write;
};
ConsoleCalls& consoleCalls();
#endif

// Whether `path` names this process's own standard output ("-", or on POSIX
// /dev/stdout, /proc/self/fd/1 or any other name of the same open file).
bool namesStandardOutput(const std::filesystem::path& path);

// UTF-8 as UTF-16 for a console: `pending` holds the bytes of a character
// cut off at the end of the last call, and keeps those of this one; bytes
// that are not UTF-8 become U+FFFD.
std::wstring consoleText(std::string& pending, std::span<const char> bytes);

}  // namespace zelvaro::cli
