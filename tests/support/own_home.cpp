/*
 * Builds a throwaway home folder tree and points the environment's home and data variables at it
 * while the object lives. The constructor makes each folder first and then hands the name and path
 * pairs to ScopedEnvironment, which sets them.
 */
#include "support/own_home.h"

#include <string>
#include <utility>
#include <vector>

#include "decoder/file_io.h"

namespace zelvaro::testing {

namespace {

using Variables = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The folders a fresh login has; the tables' own folders are left for the
// program to make.
Variables homeVariables(const std::filesystem::path& root)
{
    const auto home = root / "home";
    const std::vector<std::pair<std::string, std::filesystem::path>> folders = {
        {"HOME", home},
        {"XDG_DATA_HOME", home / ".local" / "share"},
        {"XDG_CONFIG_HOME", home / ".config"},
        {"XDG_CACHE_HOME", home / ".cache"},
        {"XDG_STATE_HOME", home / ".local" / "state"},
        {"XDG_DATA_DIRS", root / "share"},
        {"XDG_CONFIG_DIRS", root / "etc" / "xdg"},
        {"USERPROFILE", home},
        {"APPDATA", home / "AppData" / "Roaming"},
        {"LOCALAPPDATA", home / "AppData" / "Local"},
    };
    Variables variables;
    for (const auto& [name, folder] : folders) {
        std::filesystem::create_directories(folder);
        variables.emplace_back(name, pathText(folder));
    }
    return variables;
}

}  // namespace

// Both initialisers read root_, so it has to stay declared before home_ and environment_.
// Destruction runs the other way: the old variables are back before the folder is removed.
OwnHome::OwnHome() : home_(root_ / "home"), environment_(homeVariables(root_.path()))
{
}

}  // namespace zelvaro::testing
