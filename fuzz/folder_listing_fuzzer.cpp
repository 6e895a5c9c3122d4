// Listing a folder of names of every byte: each name the folder holds that
// ends in ".rp3" (in any case) is listed once, in gameFileNameLess order; nothing
// else is listed and nothing is lost.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include "decoder/game_folder.h"
#include "scratch_folder.h"

using namespace zelvaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto folder = fuzz::scratchFolder("listing");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
    // Names split at NUL or '/', the two bytes no name holds; each made once.
    std::set<std::string> made;
    std::string name;
    const auto flush = [&] {
        if (!name.empty() && name != "." && name != ".." && name.size() <= 255 && made.size() < 64) {
            // A name ending in "/" in the input is made a folder: listed never.
            if (made.insert(name).second && !std::filesystem::exists(folder / name))
                std::fclose(std::fopen((folder / name).c_str(), "w"));
        }
        name.clear();
    };
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 || data[i] == '/')
            flush();
        else
            name += static_cast<char>(data[i]);
    }
    flush();

    const GameFolder listed(folder);
    if (listed.error())
        std::abort();
    std::set<std::string> expected;
    for (const auto& n : made)
        if (isGameFileName(NameView(n)))
            expected.insert(n);
    const auto& names = listed.names();
    std::set<std::string> listedNames;
    for (const auto name : names)
        listedNames.emplace(name);
    if (listedNames != expected || names.size() != expected.size())
        std::abort();
    for (std::size_t i = 1; i < names.size(); ++i)
        if (!gameFileNameLess(names[i - 1], names[i]) || gameFileNameLess(names[i], names[i - 1]))
            std::abort();  // a strict order: no two names equal, none out of place
    return 0;
}
