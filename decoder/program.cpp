/*
 * Tells a program, per platform, where it lives and what it was started with, and makes its output
 * streams pass bytes unchanged. The Windows branches use the wide calls, so names outside the code
 * page survive; elsewhere /proc and argv serve. The functions share no state.
 */
#include "decoder/program.h"

#include <iterator>
#include <system_error>

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// shellapi.h needs what windows.h declares.
#include <shellapi.h>
#endif

namespace zelvaro {

std::filesystem::path programFolder(const char* argv0)
{
#ifdef _WIN32
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    // A path too long for the buffer is cut and the buffer size returned, so that count is refused
    // just like 0, the failure.
    if (n > 0 && n < std::size(buffer))
        return std::filesystem::path(std::wstring(buffer, n)).parent_path();
#else
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self.parent_path();
#endif
    // Last resort where the system cannot say: the path we were started by.
    std::error_code ignored;
    return std::filesystem::absolute(argv0, ignored).parent_path();
}

std::vector<std::string> programArguments(int argc, char** argv)
{
    std::vector<std::string> args;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i) {
        const std::u8string text = std::filesystem::path(wide[i]).u8string();
        args.emplace_back(text.begin(), text.end());
    }
    LocalFree(wide);
#else
    // argc may be 0; the range is then empty instead of starting past its end.
    args.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
    return args;
}

void useBinaryStandardStreams()
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

}  // namespace zelvaro
