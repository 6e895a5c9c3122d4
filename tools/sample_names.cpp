/*
 * Turns a sample's number into its file name, and asks a folder for that name in another case,
 * handing back a path when there is one.
 */
#include "tools/sample_names.h"

#include "decoder/found_name.h"

namespace zelvaro {

std::string sampleFileName(int k)
{
    std::string name = std::to_string(k);
    if (k < 10)
        name.insert(name.begin(), '0');
    name += ".rp3";
    return name;
}

std::optional<std::filesystem::path> sampleInAnotherCase(const std::filesystem::path& folder, int k)
{
    if (FoundName found = findInFolder(folder, sampleFileName(k)); found.variant)
        return std::move(found.path);
    return std::nullopt;
}

}  // namespace zelvaro
