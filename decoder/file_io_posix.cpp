#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "decoder/file_io.h"
#include "decoder/file_io_posix.h"
#include "decoder/native_file.h"

namespace zelvaro {

namespace {

ReadResult readIfRegular(int fd, std::uint64_t offset, std::span<std::uint8_t> buffer)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return {0, lastError()};
    if (S_ISDIR(status.st_mode))
        return {0, std::make_error_code(std::errc::is_a_directory)};
    if (!S_ISREG(status.st_mode))
        return {0, FileErrc::not_regular_file};
    return readFullyAt(fd, offset, buffer);
}

}  // namespace

long long readSomeAt(int fd, std::uint64_t offset, std::span<std::uint8_t> buffer)
{
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

ReadResult readAt(const std::filesystem::path& path, std::uint64_t offset, std::span<std::uint8_t> buffer)
{
    return readAtIn(AT_FDCWD, path.c_str(), offset, buffer);
}

ReadResult readAtIn(int folderFd, const char* name, std::uint64_t offset, std::span<std::uint8_t> buffer,
                    bool listedRegular)
{
    errno = 0;
    // Non-blocking, so that opening a FIFO does not wait for a writer; fstat then refuses it.
    // A name the listing gave as a file is not followed, should it have become a link since.
    const int fd =
        ::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (listedRegular ? O_NOFOLLOW : 0));
    if (fd < 0) {
        std::error_code error = lastError();
        // A socket cannot be opened at all; call it what it is.
        struct stat status;
        if (error == std::errc::no_such_device_or_address && ::fstatat(folderFd, name, &status, 0) == 0 &&
            !S_ISREG(status.st_mode))
            error = FileErrc::not_regular_file;
        if (listedRegular && error == std::errc::too_many_symbolic_link_levels)
            error = FileErrc::not_regular_file;
        return {0, error};
    }
    // Checked on the descriptor even for a name listed as a file: a device node may have taken its place since.
    const ReadResult result = readIfRegular(fd, offset, buffer);
    ::close(fd);
    return result;
}

std::filesystem::path pathFromUtf8(std::string_view text)
{
    return std::filesystem::path(std::string(text));
}

std::string pathText(const std::filesystem::path& path)
{
    return path.native();
}

}  // namespace zelvaro
