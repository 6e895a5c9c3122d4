#include "decoder/table_folders.h"

#include <algorithm>

namespace zelvaro {

TableLocation locateTable(const TuningParameter& parameter, const TableFolders& folders)
{
    for (const auto& folder : folders.folders) {
        FoundName found = findInFolder(folder, parameter.tableFile);
        if (found.exists)
            return {.path = std::move(found.path), .found = true, .warning = std::move(found.warning)};
    }
    const auto& home = !folders.playerFolder.empty() ? folders.playerFolder
                       : folders.folders.empty()     ? std::filesystem::path()
                                                     : folders.folders.front();
    return {.path = joinInFolder(home, parameter.tableFile)};
}

std::string missingTableReason(const TuningParameter& parameter, const TableFolders& folders)
{
    std::string text = std::string(parameter.tableFile) + " is not in ";
    for (std::size_t i = 0; i < folders.folders.size(); ++i) {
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
    for (auto& folder : candidates) {
        const auto same = [&folder](const std::filesystem::path& f) {
            return f.lexically_normal() == folder.lexically_normal();
        };
        if (!folder.empty() && std::none_of(result.folders.begin(), result.folders.end(), same))
            result.folders.push_back(std::move(folder));
    }
    return result;
}

}  // namespace zelvaro
