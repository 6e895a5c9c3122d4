#include "decoder/file_io.h"

#include "decoder/ascii_case.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zelvaro {

namespace {

class FileCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "zelvaro.file"; }
    std::string message(int value) const override
    {
        switch (static_cast<FileErrc>(value)) {
        case FileErrc::not_regular_file:
            return "not a regular file";
        case FileErrc::too_short:
            return "file too short";
        case FileErrc::device_name:
            return "a device name on Windows, not a file";
        }
        return "unknown error";
    }
};

std::error_code isDirectory()
{
    return std::make_error_code(std::errc::is_a_directory);
}

#ifdef _WIN32

// Why CreateFileW failed, as the C runtime's codes say it; a folder is refused
// as "access denied": say what it is.
std::error_code openError(const std::filesystem::path& path)
{
    const DWORD error = GetLastError();
    std::error_code ignored;
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
        if (std::filesystem::is_directory(path, ignored))
            return isDirectory();
        return std::make_error_code(std::errc::permission_denied);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return std::make_error_code(std::errc::permission_denied);
    default:
        return {static_cast<int>(error), std::system_category()};
    }
}

// Opened with every kind of sharing, delete included, so that a reader never
// makes a replacement of the file fail.
int openShared(const std::filesystem::path& path)
{
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0)
        CloseHandle(h);
    return fd;
}

ReadResult readOpen(int fd, std::uint64_t offset, std::span<std::uint8_t> buffer)
{
    struct _stat64 status;
    if (_fstat64(fd, &status) != 0)
        return {0, lastError()};
    if ((status.st_mode & _S_IFMT) == _S_IFDIR)
        return {0, isDirectory()};
    if ((status.st_mode & _S_IFMT) != _S_IFREG)
        return {0, FileErrc::not_regular_file};
    if (_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0)
        return {0, lastError()};
    std::size_t done = 0;
    while (done < buffer.size()) {
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(buffer.size() - done, INT_MAX));
        const int n = _read(fd, buffer.data() + done, chunk);
        if (n < 0)
            return {done, lastError()};
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return {done, {}};
}

#else

ReadResult readOpened(int fd, std::uint64_t offset, std::span<std::uint8_t> buffer)
{
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {done, lastError()};
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return {done, {}};
}

ReadResult readOpen(int fd, std::uint64_t offset, std::span<std::uint8_t> buffer)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return {0, lastError()};
    if (S_ISDIR(status.st_mode))
        return {0, isDirectory()};
    if (!S_ISREG(status.st_mode))
        return {0, FileErrc::not_regular_file};
    return readOpened(fd, offset, buffer);
}

#endif

}  // namespace

const std::error_category& fileCategory()
{
    static const FileCategory category;
    return category;
}

std::error_code make_error_code(FileErrc e)
{
    return {static_cast<int>(e), fileCategory()};
}

std::error_code lastError()
{
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

std::string FileError::reason() const
{
    return what.empty() ? code.message() : what;
}

std::string FileError::message() const
{
    return pathText(path) + ": " + reason();
}

ReadResult readAt(const std::filesystem::path& path, std::uint64_t offset, std::span<std::uint8_t> buffer)
{
#ifdef _WIN32
    if (isWindowsDeviceName(path.filename()))
        return {0, FileErrc::device_name};
    const int fd = openShared(path);
    if (fd < 0)
        return {0, openError(path)};
    const ReadResult result = readOpen(fd, offset, buffer);
    _close(fd);
    return result;
#else
    return readAtIn(AT_FDCWD, path.c_str(), offset, buffer);
#endif
}

#ifndef _WIN32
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
    ReadResult result = listedRegular ? readOpened(fd, offset, buffer) : readOpen(fd, offset, buffer);
    if (listedRegular && result.error == std::errc::invalid_seek)
        result.error = FileErrc::not_regular_file;
    ::close(fd);
    return result;
}
#endif

bool isWindowsDeviceName(const std::filesystem::path& name)
{
    std::string stem = pathText(name);
    stem = stem.substr(0, stem.find('.'));
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.'))
        stem.pop_back();
    for (char& c : stem)
        c = asciiLower(c);
    if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul")
        return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' && stem[3] <= '9';
}

std::filesystem::path joinInFolder(const std::filesystem::path& folder, const std::filesystem::path& name)
{
    std::filesystem::path base = folder;
    // "dir//" has an empty file name and a parent "dir"; a root has no relative part.
    while (!base.has_filename() && base.has_relative_path())
        base = base.parent_path();
    return base / name;
}

std::filesystem::path pathFromUtf8(std::string_view text)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(std::string(text));
#endif
}

std::string pathText(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.native();
#endif
}

}  // namespace zelvaro
