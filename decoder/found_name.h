#pragma once

// Names that differ only in case. Tables and samples copied from a Windows
// machine are often named "ENGINE.SIG" or "01.RP3"; where the file system
// tells case apart, such a name still stands for the file asked for.

#include <filesystem>
#include <string>
#include <system_error>

namespace zelvaro {

struct FoundName {
    std::filesystem::path path;  // the entry to use: the exact name, else its case variant, else the exact name
    bool exists = false;         // something stands at `path` (a file, a folder, a link)
    bool variant = false;        // `path` is a case variant of the name asked for
    std::string warning{};       // set when several variants stood and the first in byte order was taken
    std::error_code error{};     // the exact name could not be looked up (the folder cannot be searched)
};

// The entry of `folder` that stands for `name`: the exact name when it
// exists (whatever its type), else the one entry whose name equals it but
// for ASCII case, else, of several, the first in byte order with a warning
// naming the others. When none exists, the exact name.
FoundName findInFolder(const std::filesystem::path& folder, const std::filesystem::path& name);

// `a` and `b` are equal but for the case of ASCII letters.
bool equalsIgnoringAsciiCase(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace zelvaro
