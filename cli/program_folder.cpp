#include "cli/program_folder.h"

#include <iterator>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zelvaro::cli {

std::filesystem::path programFolder(const char* argv0)
{
#ifdef _WIN32
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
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

}  // namespace zelvaro::cli
