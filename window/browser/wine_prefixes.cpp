#include "window/browser/wine_prefixes.h"

#include <algorithm>
#include <set>

namespace {

bool isFolder(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

// Where Steam keeps its libraries: its own folder, the links Steam makes to
// it, and the Flatpak's.
const char* const kSteamRoots[] = {
    ".local/share/Steam",
    ".steam/steam",
    ".steam/root",
    ".var/app/com.valvesoftware.Steam/.local/share/Steam",
};

// Folders each of whose subfolders is a prefix of a game manager, and how
// it names them: Bottles' bottles, Lutris' games, Heroic's prefixes.
struct ManagerRoot {
    const char* folder;
    const char* manager;
};
const ManagerRoot kManagerRoots[] = {
    {".var/app/com.usebottles.bottles/data/bottles/bottles", "Bottles"},
    {".local/share/bottles/bottles", "Bottles"},
    {"Games/Heroic/Prefixes", "Heroic"},
    {"Games", "Lutris"},
};

// The subfolders of `folder`, by name.
std::vector<std::filesystem::path> subfolders(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

std::vector<WinePrefixDrive> winePrefixDrives(const std::filesystem::path& home,
                                              const std::optional<std::filesystem::path>& winePrefix)
{
    std::vector<WinePrefixDrive> drives;
    std::set<std::filesystem::path> seen;
    const auto add = [&](const std::filesystem::path& prefix, std::string label) {
        const auto driveC = prefix / "drive_c";
        if (!isFolder(driveC))
            return;
        std::error_code error;
        auto real = std::filesystem::canonical(driveC, error);
        if (error || !seen.insert(real).second)
            return;
        drives.push_back({driveC, std::move(label)});
    };

    const auto defaultPrefix = home / ".wine";
    if (winePrefix && !winePrefix->empty()) {
        std::error_code error;
        auto normal = winePrefix->lexically_normal();
        if (normal.filename().empty())
            normal = normal.parent_path();
        const bool isDefault = std::filesystem::equivalent(*winePrefix, defaultPrefix, error);
        add(*winePrefix, isDefault ? "C: (wine)" : "C: (wine: " + normal.filename().string() + ")");
    }
    add(defaultPrefix, "C: (wine)");
    for (const char* root : kSteamRoots) {
        const auto compat = home / root / "steamapps" / "compatdata";
        std::vector<std::filesystem::path> ids;
        std::error_code error;
        for (std::filesystem::directory_iterator it(compat, error), end; !error && it != end; it.increment(error))
            ids.push_back(it->path());
        // By id as a number where it is one, so that 220 comes before 1091500.
        std::sort(ids.begin(), ids.end(), [](const auto& a, const auto& b) {
            const auto x = a.filename().native();
            const auto y = b.filename().native();
            return x.size() != y.size() ? x.size() < y.size() : x < y;
        });
        for (const auto& id : ids)
            add(id / "pfx", "C: (Proton " + id.filename().string() + ")");
    }
    // Each named by its folder, as the manager shows it. Heroic's own folder
    // under ~/Games is no Lutris game: it holds no drive_c of its own.
    for (const auto& [folder, manager] : kManagerRoots)
        for (const auto& prefix : subfolders(home / folder))
            add(prefix, std::string("C: (") + manager + ": " + prefix.filename().string() + ")");
    return drives;
}
