/*
 * Finds the file a name stands for when the folder may hold it in other letter case. The exact
 * name wins without a listing; otherwise the folder is scanned for names equal but for ASCII case,
 * and the first in sorted order is taken. Several matches add a warning that names them all.
 */
#include "decoder/found_name.h"

#include <algorithm>
#include <vector>

#include "decoder/ascii_case.h"
#include "decoder/file_io.h"

namespace zelvaro {

bool equalsIgnoringAsciiCase(const std::filesystem::path& a, const std::filesystem::path& b)
{
    const auto& x = a.native();
    const auto& y = b.native();
    // Sizes are compared first, as std::equal() with three iterators reads as many units from y as
    // x has.
    return x.size() == y.size() &&
           std::equal(x.begin(), x.end(), y.begin(), [](auto c, auto d) { return asciiLower(c) == asciiLower(d); });
}

FoundName findInFolder(const std::filesystem::path& folder, const std::filesystem::path& name)
{
    const auto exact = joinInFolder(folder, name);
    // symlink_status() does not follow links, so a dangling link counts as present.
    std::error_code error;
    // Anything there, even what cannot be read, is the exact name's: its error is the one to report.
    if (std::filesystem::symlink_status(exact, error).type() != std::filesystem::file_type::not_found)
        return {.path = exact, .exists = true, .error = error};

    std::vector<std::filesystem::path> variants;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (equalsIgnoringAsciiCase(it->path().filename(), name))
            variants.push_back(it->path().filename());
    if (variants.empty())
        return {.path = exact};
    // Byte order, the same on every run whatever order the folder lists in.
    std::sort(variants.begin(), variants.end(), [](const auto& a, const auto& b) { return a.native() < b.native(); });
    // For "a.sig" with "A.sig" and "A.SIG" present, "A.SIG" is taken, as 'S' sorts before 's'.
    FoundName found{.path = joinInFolder(folder, variants.front()), .exists = true, .variant = true};
    if (variants.size() > 1) {
        std::string& text = found.warning;
        text.append("several names in ").append(pathText(folder)).append(" stand for ").append(pathText(name));
        text.append(":");
        for (const auto& v : variants)
            text.append(" ").append(pathText(v));
        text.append("; took ").append(pathText(variants.front()));
    }
    return found;
}

}  // namespace zelvaro
