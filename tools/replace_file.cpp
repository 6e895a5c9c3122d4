#include "tools/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zelvaro {

namespace fs = std::filesystem;

namespace {

// The file a name finally stands for: each symbolic link followed, as shell
// redirection does, so that the link itself stays.
std::error_code resolveLinks(fs::path& path)
{
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error)))
            return {};
        const fs::path next = fs::read_symlink(path, error);
        if (error)
            return error;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

std::string randomSuffix()
{
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

bool isOurTemp(const fs::path& name)
{
    return pathText(name).starts_with(kTempPrefix);
}

#ifdef _WIN32

std::error_code windowsError()
{
    return {static_cast<int>(GetLastError()), std::system_category()};
}

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle() { close(); }
    bool close()
    {
        const bool ok = h == INVALID_HANDLE_VALUE || CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
        return ok;
    }
};

// A temporary file of ours that no live run holds open can be deleted; one a
// live run is writing is opened without delete sharing, so deleting it fails.
void removeDeadTemps(const fs::path& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (isOurTemp(it->path().filename()))
            DeleteFileW(it->path().c_str());
}

#else

struct Handle {
    int h = -1;
    ~Handle() { close(); }
    bool close()
    {
        const bool ok = h < 0 || ::close(h) == 0;
        h = -1;
        return ok;
    }
};

// A live run holds a lock on its temporary file until it is renamed; a file
// whose lock can be taken belongs to a run that died.
void removeDeadTemps(const fs::path& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!isOurTemp(it->path().filename()))
            continue;
        Handle temp{::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
        if (temp.h >= 0 && ::flock(temp.h, LOCK_EX | LOCK_NB) == 0)
            ::unlink(it->path().c_str());
    }
}

#endif

}  // namespace

#ifdef _WIN32

std::error_code ReplaceCalls::write(NativeFile file, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr))
            return windowsError();
        bytes = bytes.subspan(written);
    }
    return {};
}

std::error_code ReplaceCalls::truncate(NativeFile file, std::uint64_t size)
{
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !SetEndOfFile(file))
        return windowsError();
    return {};
}

std::error_code ReplaceCalls::sync(NativeFile file)
{
    return FlushFileBuffers(file) ? std::error_code() : windowsError();
}

std::error_code ReplaceCalls::rename(const fs::path& from, const fs::path& to)
{
    // Write-through: the call returns once the new name is on disk.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? std::error_code()
                                                                                                     : windowsError();
}

std::error_code ReplaceCalls::syncFolder(const fs::path&)
{
    return {};  // MOVEFILE_WRITE_THROUGH has done it
}

#else

std::error_code ReplaceCalls::write(NativeFile file, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(file, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return lastError();
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

std::error_code ReplaceCalls::truncate(NativeFile file, std::uint64_t size)
{
    return ::ftruncate(file, static_cast<off_t>(size)) == 0 ? std::error_code() : lastError();
}

std::error_code ReplaceCalls::sync(NativeFile file)
{
    return ::fsync(file) == 0 ? std::error_code() : lastError();
}

std::error_code ReplaceCalls::rename(const fs::path& from, const fs::path& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
}

std::error_code ReplaceCalls::syncFolder(const fs::path& folder)
{
    Handle dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.h < 0)
        return lastError();
    // Some file systems cannot sync a folder; the rename has still happened.
    if (::fsync(dir.h) != 0 && errno != EINVAL && errno != ENOTSUP)
        return lastError();
    return {};
}

#endif

ReplaceCalls& systemReplaceCalls()
{
    static ReplaceCalls calls;
    return calls;
}

namespace {

struct Existing {
    bool exists = false;
    bool linkedElsewhere = false;  // more than one hard link
#ifndef _WIN32
    struct stat status {};
#endif
};

// What stands at `path` now, and whether we may write it.
std::error_code inspect(const fs::path& path, Existing& existing)
{
    std::error_code error;
    const auto status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found)
        return {};
    if (error)
        return error;
    if (status.type() == fs::file_type::directory)
        return std::make_error_code(std::errc::is_a_directory);
    if (status.type() != fs::file_type::regular)
        return FileErrc::not_regular_file;
    existing.exists = true;
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return std::make_error_code(std::errc::permission_denied);
    // The C runtime's stat always counts one link on Windows; the handle knows.
    Handle file{CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    BY_HANDLE_FILE_INFORMATION information;
    if (file.h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file.h, &information))
        return windowsError();
    existing.linkedElsewhere = information.nNumberOfLinks > 1;
#else
    if (::stat(path.c_str(), &existing.status) != 0)
        return lastError();
    existing.linkedElsewhere = existing.status.st_nlink > 1;
    // The same test the kernel makes when the file is opened for writing.
    if (::access(path.c_str(), W_OK) != 0)
        return lastError();
#endif
    return {};
}

std::error_code openForWriting(const fs::path& path, bool createNew, Handle& file)
{
#ifdef _WIN32
    // No delete sharing: while we hold it, a cleanup by another run cannot remove it.
    file.h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, createNew ? CREATE_NEW : OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    return file.h == INVALID_HANDLE_VALUE ? windowsError() : std::error_code();
#else
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (createNew ? O_CREAT | O_EXCL : 0);
    file.h = ::open(path.c_str(), flags, createNew ? 0600 : 0);
    if (file.h < 0)
        return lastError();
    if (!createNew)
        return {};
    if (::flock(file.h, LOCK_EX | LOCK_NB) != 0)
        return lastError();
    // Another run's cleanup may have locked and removed the file between its
    // creation and our lock: then the name is no longer ours, try another.
    struct stat held {
    }, named{};
    if (::fstat(file.h, &held) != 0)
        return lastError();
    if (::stat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino || named.st_dev != held.st_dev) {
        file.close();
        return std::make_error_code(std::errc::file_exists);
    }
    return {};
#endif
}

// A new file takes the old one's owner (where we may set it) and permission bits;
// a file that replaces none gets what a newly created file would get.
std::error_code takeAttributes(Handle& temp, const Existing& existing)
{
#ifdef _WIN32
    (void)temp;
    (void)existing;
    return {};
#else
    mode_t mode;
    if (existing.exists) {
        // Owner first: a change of owner clears the set-id bits that the mode then restores.
        if (::fchown(temp.h, existing.status.st_uid, existing.status.st_gid) != 0 && errno != EPERM)
            return lastError();
        mode = existing.status.st_mode & 07777;
    } else {
        mode = ::umask(0);
        ::umask(mode);
        mode = 0666 & ~mode;
    }
    return ::fchmod(temp.h, mode) == 0 ? std::error_code() : lastError();
#endif
}

}  // namespace

std::optional<FileError> replaceFile(const fs::path& target, std::span<const std::uint8_t> bytes, ReplaceCalls& calls)
{
    fs::path real = target;
    if (const auto error = resolveLinks(real))
        return FileError{.path = target, .code = error};
    Existing existing;
    if (const auto error = inspect(real, existing))
        return FileError{.path = target, .code = error};

    if (existing.linkedElsewhere) {
        // In place, in one write, so every name of the file sees the new content.
        Handle file;
        std::error_code error = openForWriting(real, false, file);
        if (!error)
            error = calls.write(file.h, bytes);
        if (!error)
            error = calls.truncate(file.h, bytes.size());
        if (!error)
            error = calls.sync(file.h);
        if (!error && !file.close())
            error = lastError();
        if (error)
            return FileError{.path = target, .code = error};
        return std::nullopt;
    }

    const fs::path folder = real.parent_path();
    removeDeadTemps(folder);
    Handle temp;
    fs::path tempPath;
    std::error_code error;
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = folder / (std::string(kTempPrefix) + randomSuffix());
        error = openForWriting(tempPath, true, temp);
        if (error != std::errc::file_exists)
            break;
    }
    if (error)
        return FileError{.path = target, .code = error};

    error = takeAttributes(temp, existing);
    if (!error)
        error = calls.write(temp.h, bytes);
    if (!error)
        error = calls.sync(temp.h);
#ifdef _WIN32
    // Windows renames no file that is open without delete sharing.
    if (!error && !temp.close())
        error = windowsError();
#endif
    if (!error)
        error = calls.rename(tempPath, real);
#ifndef _WIN32
    // Held until now, so that no cleanup takes the file for a dead run's.
    if (!error && !temp.close())
        error = lastError();
#endif
    if (error) {
        temp.close();
        std::error_code ignored;
        fs::remove(tempPath, ignored);
        return FileError{.path = target, .code = error};
    }
    if (const auto synced = calls.syncFolder(folder))
        return FileError{.path = folder, .code = synced};
    return std::nullopt;
}

}  // namespace zelvaro
