#pragma once

// Players on Linux run the game under wine or Proton, so its saves lie in the
// C: drive of a wine prefix, deep in hidden folders. These are the prefixes
// a player would recognise, offered beside the mounted volumes.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct WinePrefixDrive {
    std::filesystem::path driveC;  // ".../drive_c"
    std::string label;             // "C: (wine)", "C: (wine: games)", "C: (Proton 12345)"
};

// The C: drives that exist, each once (a prefix reached by two roots, such as
// ~/.steam/steam linking to ~/.local/share/Steam, is listed under the first):
// `winePrefix` ($WINEPREFIX), ~/.wine, then each compatdata/<id>/pfx of the
// usual Steam roots under `home`, by id, then the prefixes of Bottles
// (Flatpak or not), Heroic (~/Games/Heroic/Prefixes/*) and Lutris (~/Games/*
// holding a drive_c), each named by its folder.
std::vector<WinePrefixDrive> winePrefixDrives(const std::filesystem::path& home,
                                              const std::optional<std::filesystem::path>& winePrefix);
