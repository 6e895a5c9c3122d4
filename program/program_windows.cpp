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

ModuleFileNameCall& moduleFileNameCall()
{
    static ModuleFileNameCall call = [](wchar_t* buffer, unsigned long size) {
        return GetModuleFileNameW(nullptr, buffer, size);
    };
    return call;
}

std::filesystem::path programFolder(const char* argv0)
{
    wchar_t buffer[32768];
    const DWORD n = moduleFileNameCall()(buffer, static_cast<DWORD>(std::size(buffer)));
    if (n > 0 && n < std::size(buffer))
        return std::filesystem::path(std::wstring(buffer, n)).parent_path();
    // Last resort where the system cannot say: the path we were started by.
    std::error_code ignored;
    return std::filesystem::absolute(argv0, ignored).parent_path();
}

std::filesystem::path toolFolder()
{
    return std::filesystem::path(L"c:\\zelvaro\\");
}

namespace {

std::string utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// What a Windows program does with "*.rp3", which cmd passes on as it is: the
// names that match, in the system's order, the folder part as given; the
// pattern itself where none does.
void expandWildcards(const std::wstring& arg, std::vector<std::string>& args)
{
    const auto cut = arg.find_last_of(L"\\/:");
    const std::wstring name = cut == std::wstring::npos ? arg : arg.substr(cut + 1);
    if (name.find_first_of(L"*?") == std::wstring::npos) {
        args.push_back(utf8(arg));
        return;
    }
    const std::wstring folder = cut == std::wstring::npos ? std::wstring() : arg.substr(0, cut + 1);
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(arg.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        args.push_back(utf8(arg));
        return;
    }
    do {
        const std::wstring match = found.cFileName;
        if (match != L"." && match != L"..")
            args.push_back(utf8(folder + match));
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

std::vector<std::string> programArguments(int, char**)
{
    // Taken wide, so that no letter outside the code page is lost or changed.
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i)
        expandWildcards(wide[i], args);
    LocalFree(wide);
    return args;
}

void useBinaryStandardStreams()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void chooseTextEngine()
{
    if (_wgetenv(L"QT_QPA_PLATFORM") == nullptr)
        _wputenv_s(L"QT_QPA_PLATFORM", L"windows:fontengine=directwrite");
}

}  // namespace zelvaro
