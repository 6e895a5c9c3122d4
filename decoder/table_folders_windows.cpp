#include <cwchar>
#include <stdlib.h>

#include "decoder/table_folders.h"

namespace zelvaro {

std::optional<std::filesystem::path> systemEnvironment(const char* name)
{
    // Wide, so that a user name outside the code page arrives whole.
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide.c_str());
    if (!value || !*value)
        return std::nullopt;
    return std::filesystem::path(value);
}

std::filesystem::path playerTableFolder(const EnvironmentLookup& environment)
{
    if (const auto appData = environment("APPDATA"); appData && appData->is_absolute())
        return *appData / "Zelvaro";
    return {};
}

std::vector<std::filesystem::path> systemTableFolders(const EnvironmentLookup&)
{
    // Windows has no shared data folders for programs to search: tables go
    // to the player's folder or beside the program.
    return {};
}

}  // namespace zelvaro
