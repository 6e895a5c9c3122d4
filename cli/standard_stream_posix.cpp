#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/standard_stream.h"

namespace zelvaro::cli {

StreamWrite writeStandardStream(int fd, std::span<const char> bytes)
{
    for (;;) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {0, std::error_code(errno, std::generic_category())};
        if (n == 0)
            return {0, std::make_error_code(std::errc::io_error)};
        return {static_cast<std::size_t>(n), {}};
    }
}

bool namesStandardOutput(const std::filesystem::path& path)
{
    if (path == "-")
        return true;
    // The same open file, whatever it is (a pipe included): what a name like
    // /dev/stdout reaches only through the descriptor.
    struct stat named {
    }, out{};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(1, &out) == 0 && named.st_dev == out.st_dev &&
           named.st_ino == out.st_ino && named.st_mode == out.st_mode;
}

}  // namespace zelvaro::cli
