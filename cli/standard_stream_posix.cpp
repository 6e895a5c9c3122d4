#include <cerrno>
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

}  // namespace zelvaro::cli
