#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "program/program.h"

namespace zelvaro {

std::filesystem::path programFolder(const char* argv0)
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self.parent_path();
    // Last resort where the system cannot say: the path we were started by.
    std::error_code ignored;
    return std::filesystem::absolute(argv0, ignored).parent_path();
}

std::filesystem::path toolFolder()
{
    // $HOME first, as the shell and Qt take it; the password entry where it
    // is unset, empty or relative (which names no folder of the player's).
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home != '/') {
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
    }
    return std::filesystem::path(home) / "zelvaro";
}

std::vector<std::string> programArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void useBinaryStandardStreams()
{
    // POSIX streams change no byte.
}

void chooseTextEngine()
{
    // Qt's engine here draws every mark.
}

}  // namespace zelvaro
