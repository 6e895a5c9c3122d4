/*
 * Opens and reads files through the Windows API and the C runtime. readAt() refuses device names,
 * opens the file shared, runs the hook, checks the type on the open descriptor and lets
 * readFullyAt() fill the buffer, which calls back into readSomeAt() here. Paths pass between UTF-8
 * and the native UTF-16 by way of u8string.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <climits>

#include "decoder/file_io.h"
#include "decoder/native_file.h"

namespace zelvaro {

namespace {

std::error_code isDirectory()
{
    return std::make_error_code(std::errc::is_a_directory);
}

// Why CreateFileW failed, as the C runtime's codes say it; a folder is refused
// as "access denied": say what it is.
std::error_code openError(const std::filesystem::path& path)
{
    // Taken first, since the is_directory() call below may overwrite the thread's last error.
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
    // On success the descriptor owns the handle, and _close() ends both; on failure the handle is
    // still ours to close. Binary mode keeps the runtime from changing line ends or stopping at a
    // Ctrl-Z byte.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0)
        CloseHandle(h);
    return fd;
}

ReadResult readIfRegular(int fd, std::uint64_t offset, std::span<std::uint8_t> buffer)
{
    struct _stat64 status;
    if (_fstat64(fd, &status) != 0)
        return {0, lastError()};
    if ((status.st_mode & _S_IFMT) == _S_IFDIR)
        return {0, isDirectory()};
    if ((status.st_mode & _S_IFMT) != _S_IFREG)
        return {0, FileErrc::not_regular_file};
    return readFullyAt(fd, offset, buffer);
}

}  // namespace

long long readSomeAt(int fd, std::uint64_t offset, std::span<std::uint8_t> buffer)
{
    // _read() takes no offset, so the position is moved first; threads sharing one descriptor
    // would disturb each other here.
    if (_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0)
        return -1;
    // _read() returns an int, so a larger request is cut to INT_MAX and readFullyAt() asks for the
    // rest.
    return _read(fd, buffer.data(), static_cast<unsigned>(std::min<std::size_t>(buffer.size(), INT_MAX)));
}

ReadResult readAt(const std::filesystem::path& path, std::uint64_t offset, std::span<std::uint8_t> buffer)
{
    // Refused before the open, which would otherwise reach the device itself.
    if (isWindowsDeviceName(path.filename()))
        return {0, FileErrc::device_name};
    const int fd = openShared(path);
    if (fd < 0)
        return {0, openError(path)};
    if (const auto& hook = whileFileOpen())
        hook(path);
    const ReadResult result = readIfRegular(fd, offset, buffer);
    _close(fd);
    return result;
}

std::filesystem::path pathFromUtf8(std::string_view text)
{
    // The char8_t type tells the path that the text is UTF-8; a plain std::string would be taken
    // as code page text.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string pathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace zelvaro
