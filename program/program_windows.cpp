#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iterator>
#include <system_error>
#include <windows.h>
// shellapi.h needs what windows.h declares.
#include <shellapi.h>

#include "program/program.h"

namespace zelvaro {

std::filesystem::path programFolder(const char* argv0)
{
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    if (n > 0 && n < std::size(buffer))
        return std::filesystem::path(std::wstring(buffer, n)).parent_path();
    // Last resort where the system cannot say: the path we were started by.
    std::error_code ignored;
    return std::filesystem::absolute(argv0, ignored).parent_path();
}

std::vector<std::string> programArguments(int, char**)
{
    // Taken wide, so that no letter outside the code page is lost or changed.
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i) {
        const std::u8string text = std::filesystem::path(wide[i]).u8string();
        args.emplace_back(text.begin(), text.end());
    }
    LocalFree(wide);
    return args;
}

void useBinaryStandardStreams()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace zelvaro
