#pragma once

// A folder of the fuzz run's own under /tmp, made once per process, for
// targets that work on real files.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace zelvaro::fuzz {

inline std::filesystem::path scratchFolder(const char* tag)
{
    std::string name = std::string("/tmp/zelvaro-fuzz-") + tag + "-XXXXXX";
    if (!::mkdtemp(name.data()))
        std::abort();
    return name;
}

}  // namespace zelvaro::fuzz
