/*
 * Builds the ordered list of folders to search and finds a parameter's table in it. The first
 * folder with a usable file wins; what was skipped on the way is noted in the location, so the
 * caller can tell of it. When nothing is found, the location still carries a path, and
 * missingTableReason words the failure from the same list.
 */
#include "decoder/table_folders.h"

#include <algorithm>

namespace zelvaro {

TableLocation locateTable(const TuningParameter& parameter, const TableFolders& folders)
{
    namespace fs = std::filesystem;
    TableLocation location;
    const bool several = folders.folders.size() > 1;
    for (const auto& folder : folders.folders) {
        FoundName found = findInFolder(folder, parameter.tableFile);
        // A folder the search cannot enter (its name too long, say) hides no table further down.
        if (several && found.error) {
            location.unsearchable.push_back("cannot search " + pathText(folder) + " (" + found.error.message() +
                                            "), passed over");
            continue;
        }
        if (!found.exists)
            continue;
        std::error_code error;
        // status follows the link, so not_found here means that its target is gone. With a single
        // folder there is nowhere else to look, and the link itself is taken as the table.
        if (several && fs::is_symlink(fs::symlink_status(found.path, error)) &&
            fs::status(found.path, error).type() == fs::file_type::not_found) {
            location.passedOver.push_back(pathText(found.path) + ": a link to a missing file");
            continue;
        }
        location.path = std::move(found.path);
        location.found = true;
        location.warning = std::move(found.warning);
        return location;
    }
    // The player's folder comes first, then the first one searched. The conditional yields a
    // temporary path, which this reference keeps alive until the function returns.
    const auto& home = !folders.playerFolder.empty() ? folders.playerFolder
                       : folders.folders.empty()     ? std::filesystem::path()
                                                     : folders.folders.front();
    location.path = joinInFolder(home, parameter.tableFile);
    return location;
}

std::string missingTableReason(const TuningParameter& parameter, const TableFolders& folders)
{
    std::string text = std::string(parameter.tableFile) + " is not in ";
    for (std::size_t i = 0; i < folders.folders.size(); ++i) {
        // Only the last name gets "or": two folders read "A or B", three read "A, B or C".
        if (i > 0)
            text += i + 1 == folders.folders.size() ? " or " : ", ";
        text += pathText(folders.folders[i]);
    }
    if (!folders.playerFolder.empty())
        text += "; put the tables in " + pathText(folders.playerFolder);
    return text;
}

TableFolders standardTableFolders(const std::filesystem::path& programFolder, const EnvironmentLookup& environment)
{
    TableFolders result;
    result.standard = true;
    result.playerFolder = playerTableFolder(environment);
    std::vector<std::filesystem::path> candidates;
    if (!result.playerFolder.empty())
        candidates.push_back(result.playerFolder);
    candidates.push_back(programFolder);
    for (auto& folder : systemTableFolders(environment))
        candidates.push_back(std::move(folder));
    // "/a/b/" and "/a/b" are one folder.
    const auto normal = [](const std::filesystem::path& f) {
        // Normalizing keeps a trailing slash as an empty file name, which parent_path then
        // removes. The root "/" has no relative part and stays as it is.
        auto n = f.lexically_normal();
        return n.has_relative_path() && !n.has_filename() ? n.parent_path() : n;
    };
    for (auto& folder : candidates) {
        const auto same = [&](const std::filesystem::path& f) { return normal(f) == normal(folder); };
        // The earlier of two equal folders keeps its place, so the search order holds. The
        // comparison is of text alone: two links to one folder count as two.
        if (!folder.empty() && std::none_of(result.folders.begin(), result.folders.end(), same))
            result.folders.push_back(std::move(folder));
    }
    return result;
}

}  // namespace zelvaro
