#pragma once

// Where the signature tables are looked for. Each table is taken from the
// first folder that holds its file, so a table the player adds wins over one
// beside the program or one installed for everybody, and the first one found
// is the one used: a damaged table is reported, never passed over.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "decoder/file_io.h"
#include "decoder/found_name.h"
#include "decoder/tuning_parameter.h"

namespace zelvaro {

struct TableFolders {
    TableFolders() = default;
    // Only `folder` (`--tables DIR`, tests): a missing table is missing from it.
    TableFolders(std::filesystem::path folder) : folders{std::move(folder)} {}  // NOLINT(google-explicit-constructor)

    std::vector<std::filesystem::path> folders;  // first first
    std::filesystem::path playerFolder{};        // where a player puts tables; empty when only one folder counts
    bool standard = false;  // the standard search: without a player's folder, nowhere is the player's own
};

// A variable of the environment as a path (on Windows read wide), or none when unset or empty.
using EnvironmentLookup = std::function<std::optional<std::filesystem::path>(const char* name)>;
std::optional<std::filesystem::path> systemEnvironment(const char* name);

// The player's own table folder: $XDG_DATA_HOME/zelvaro (default
// ~/.local/share/zelvaro), %APPDATA%\Zelvaro on Windows. Empty when the
// environment names no home.
std::filesystem::path playerTableFolder(const EnvironmentLookup& environment = systemEnvironment);

// The folders installed for everybody: "zelvaro" in each of $XDG_DATA_DIRS
// (default /usr/local/share:/usr/share); none on Windows.
std::vector<std::filesystem::path> systemTableFolders(const EnvironmentLookup& environment = systemEnvironment);

// The player's table folder, then `programFolder`, then systemTableFolders(); each once.
TableFolders standardTableFolders(const std::filesystem::path& programFolder,
                                  const EnvironmentLookup& environment = systemEnvironment);

// Where a table was found, or why not.
struct TableLocation {
    std::filesystem::path path;  // the file to read; when missing, where the player would put it
    bool found = false;
    std::string warning{};  // several case variants stood in the folder it was found in
    // Folders that could not be searched ("cannot search F (File name too
    // long)"), the same for every table: to be told once.
    std::vector<std::string> unsearchable{};
    std::vector<std::string> passedOver{};  // what stood for the table but is none ("L: a link to a missing file")
};

TableLocation locateTable(const TuningParameter& parameter, const TableFolders& folders);

// "engine.sig is not in A, B or C": why a table is missing, with where to put it when that is known.
std::string missingTableReason(const TuningParameter& parameter, const TableFolders& folders);

}  // namespace zelvaro
