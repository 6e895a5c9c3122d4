#include <cstdlib>

#include "decoder/table_folders.h"

namespace zelvaro {

namespace {

// A relative entry in these variables names no folder of the player: it is passed over.
std::optional<std::filesystem::path> absoluteOnly(std::optional<std::filesystem::path> path)
{
    return path && path->is_absolute() ? path : std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> systemEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::filesystem::path(value);
}

std::filesystem::path playerTableFolder(const EnvironmentLookup& environment)
{
    if (const auto data = absoluteOnly(environment("XDG_DATA_HOME")))
        return *data / "zelvaro";
    if (const auto home = absoluteOnly(environment("HOME")))
        return *home / ".local" / "share" / "zelvaro";
    return {};
}

std::vector<std::filesystem::path> systemTableFolders(const EnvironmentLookup& environment)
{
    // Unset or empty, the list is the default: /usr/local/share, then /usr/share.
    const auto list = environment("XDG_DATA_DIRS");
    const std::string dirs = list && !list->empty() ? list->native() : "/usr/local/share:/usr/share";
    std::vector<std::filesystem::path> folders;
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path dir = dirs.substr(start, end - start);
        if (dir.is_absolute())
            folders.push_back(dir / "zelvaro");
        start = end + 1;
    }
    return folders;
}

}  // namespace zelvaro
