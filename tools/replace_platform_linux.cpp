#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "tools/replace_platform.h"

namespace zelvaro {

namespace fs = std::filesystem;

namespace {

int fd(NativeFile file)
{
    return static_cast<int>(file);
}

constexpr const char* kCapability = "security.capability";

const char* orDot(const fs::path& folder)
{
    return folder.empty() ? "." : folder.c_str();
}

}  // namespace

std::error_code ReplaceCalls::write(NativeFile file, std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd(file), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return lastError();
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
    return {};
}

std::error_code ReplaceCalls::truncate(NativeFile file, std::uint64_t size)
{
    return ::ftruncate(fd(file), static_cast<off_t>(size)) == 0 ? std::error_code() : lastError();
}

std::error_code ReplaceCalls::sync(NativeFile file)
{
    return ::fsync(fd(file)) == 0 ? std::error_code() : lastError();
}

std::error_code ReplaceCalls::rename(const fs::path& from, const fs::path& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
}

std::error_code ReplaceCalls::syncFolder(const fs::path& folder)
{
    replace::File dir(::open(orDot(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.isOpen())
        return lastError();
    // Some file systems cannot sync a folder; the rename has still happened.
    if (::fsync(fd(dir.get())) != 0 && errno != EINVAL && errno != ENOTSUP)
        return lastError();
    return {};
}

namespace replace {

bool File::close()
{
    const bool ok = h_ == kNone || ::close(fd(h_)) == 0;
    h_ = kNone;
    return ok;
}

namespace {

// A file system that keeps no modes (FAT, some FUSE ones) refuses to set
// one; as cp, the write goes on with whatever mode it gives.
bool noModes(int error)
{
    return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

}  // namespace

std::optional<FileError> resolveLinks(const fs::path& target, fs::path& real)
{
    // Part by part, as the kernel walks a path: a link anywhere in it (a
    // folder planted in /tmp, say) is subject to the same rule.
    std::vector<fs::path> rest(target.begin(), target.end());
    std::reverse(rest.begin(), rest.end());
    real.clear();
    int hops = 0;
    while (!rest.empty()) {
        fs::path part = std::move(rest.back());
        rest.pop_back();
        if (part == "/" || part.empty()) {
            real = part.empty() ? real : part;
            continue;
        }
        const fs::path next = real / part;
        struct stat link {};
        if (part == "." || part == ".." || ::lstat(next.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            real = next;  // not a link (or nothing there): what is missing, inspect() reports
            continue;
        }
        // fs.protected_symlinks: in a sticky folder that everybody may write, a
        // link is followed only when it is ours or the folder owner's. Anyone may
        // plant one there, pointing at a file of ours.
        struct stat dir {};
        if (::stat(orDot(real), &dir) == 0 && (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH) &&
            link.st_uid != ::geteuid() && link.st_uid != dir.st_uid)
            return FileError{.path = target,
                             .code = std::make_error_code(std::errc::permission_denied),
                             .what = "a symbolic link that another user put in the shared folder " +
                                     pathText(real.empty() ? fs::path(".") : real) + ": not followed, nothing written"};
        // /dev/fd/3 and /proc/self/fd/3 name what a descriptor holds, not where: its text may be
        // "/tmp/x (deleted)" or "pipe:[7]", and writing beside it would make a file of that name.
        if (struct statfs system{}; ::statfs(orDot(real), &system) == 0 && system.f_type == PROC_SUPER_MAGIC)
            return FileError{.path = target,
                             .code = FileErrc::not_regular_file,
                             .what = "the name of an open descriptor, not of a file: give the file's own name"};
        if (++hops > 40)
            return FileError{.path = target, .code = std::make_error_code(std::errc::too_many_symbolic_link_levels)};
        std::error_code error;
        const fs::path to = fs::read_symlink(next, error);
        if (error)
            return FileError{.path = target, .code = error};
        if (to.is_absolute())
            real.clear();
        for (auto it = std::make_reverse_iterator(to.end()); it != std::make_reverse_iterator(to.begin()); ++it)
            rest.push_back(*it);
    }
    return std::nullopt;
}

std::error_code inspect(const fs::path& path, Existing& existing)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? std::error_code() : lastError();
    if (S_ISDIR(status.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    if (!S_ISREG(status.st_mode))
        return FileErrc::not_regular_file;
    existing.exists = true;
    existing.size = static_cast<std::uint64_t>(status.st_size);
    existing.mode = status.st_mode & 07777;
    existing.linkedElsewhere = status.st_nlink > 1;
    char capability[64];
    if (const ssize_t size = ::getxattr(path.c_str(), kCapability, capability, sizeof capability); size > 0)
        existing.capability.assign(capability, static_cast<std::size_t>(size));
    // The same test the kernel makes when the file is opened for writing.
    if (::access(path.c_str(), W_OK) != 0)
        return lastError();
    return {};
}

namespace {

// A regular file opened without following a link (ours are resolved) and
// without waiting on a FIFO swapped in since; its size in `size`.
std::error_code openRegular(const fs::path& path, int access, File& file, std::uint64_t& size)
{
    file = File(::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    if (!file.isOpen())
        return errno == ELOOP ? FileErrc::not_regular_file : lastError();
    struct stat status {};
    if (::fstat(fd(file.get()), &status) != 0)
        return lastError();
    if (!S_ISREG(status.st_mode)) {
        file.close();
        return FileErrc::not_regular_file;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return {};
}

}  // namespace

std::error_code openForWriting(const fs::path& path, File& file)
{
    std::uint64_t size = 0;
    return openRegular(path, O_WRONLY, file, size);
}

std::error_code openForReading(const fs::path& path, File& file, std::uint64_t& size)
{
    return openRegular(path, O_RDONLY, file, size);
}

namespace {

// Our lock on a file just made at `path`: none when it is ours;
// std::errc::file_exists when the name is not ours (another run's cleanup
// holds it, or took and removed it before our lock); else the system's error.
std::error_code lockAsOurs(const File& file, const fs::path& path)
{
    if (::flock(fd(file.get()), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? std::make_error_code(std::errc::file_exists) : lastError();
    struct stat held {
    }, named{};
    if (::fstat(fd(file.get()), &held) != 0)
        return lastError();
    const bool ours = ::stat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev;
    return ours ? std::error_code() : std::make_error_code(std::errc::file_exists);
}

}  // namespace

std::error_code createTemp(const fs::path& folder, ReplaceCalls& calls, File& file, fs::path& path)
{
    // Unnamed until it is whole (nameTemp): a run killed meanwhile leaves
    // nothing, even in a folder it may not list to clean up.
    path.clear();
    if (calls.unnamedTemporary()) {
        file = File(::open(orDot(folder), O_TMPFILE | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0600));
        if (file.isOpen()) {
            if (::flock(fd(file.get()), LOCK_EX) == 0)
                return {};
            return lastError();
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return lastError();
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = calls.tempName(folder);
        file = File(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
        if (!file.isOpen()) {
            if (errno == EEXIST)
                continue;
            return lastError();
        }
        const std::error_code error = lockAsOurs(file, path);
        if (!error)
            return {};
        if (error != std::errc::file_exists)
            return error;
        file.close();
    }
    return std::make_error_code(std::errc::file_exists);
}

std::error_code nameTemp(const File& temp, const fs::path& folder, ReplaceCalls& calls, fs::path& path)
{
    if (!path.empty())
        return {};
    const std::string self = "/proc/self/fd/" + std::to_string(fd(temp.get()));
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = calls.tempName(folder);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return {};  // the lock came with the file
        if (errno != EEXIST) {
            const std::error_code error = lastError();
            path.clear();
            return error;
        }
    }
    path.clear();
    return std::make_error_code(std::errc::file_exists);
}

void removeDeadTemps(const fs::path& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(orDot(folder), error), end; !error && it != end; it.increment(error)) {
        if (!pathText(it->path().filename()).starts_with(kTempPrefix))
            continue;
        // A live run holds a lock on its temporary file until it is renamed.
        File temp(::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (temp.isOpen() && ::flock(fd(temp.get()), LOCK_EX | LOCK_NB) == 0)
            ::unlink(it->path().c_str());
    }
}

bool closeBeforeRename()
{
    return false;
}

namespace {

// The extended attributes of `from` onto `to`; false where one cannot be set
// (a security attribute as a user, say), so that the caller keeps the file instead.
std::error_code copyAttributes(const fs::path& from, int to, bool& keepable)
{
    std::vector<char> names(1024);
    ssize_t length;
    while ((length = ::listxattr(from.c_str(), names.data(), names.size())) < 0 && errno == ERANGE)
        names.resize(names.size() * 4);
    if (length < 0) {
        if (errno == ENOTSUP)
            return {};
        keepable = false;  // they cannot even be read: only the file itself keeps them
        return {};
    }
    std::vector<char> value(256);
    for (const char* name = names.data(); name < names.data() + length; name += std::strlen(name) + 1) {
        if (std::strcmp(name, kCapability) == 0)
            continue;  // the write would clear it: keepMode() sets it after
        ssize_t size;
        while ((size = ::getxattr(from.c_str(), name, value.data(), value.size())) < 0 && errno == ERANGE)
            value.resize(value.size() * 4);
        if (size < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0) != 0) {
            if (errno == ENOTSUP && size >= 0)
                continue;  // the folder's file system takes none; the old file's is the same one
            keepable = false;
            return {};
        }
    }
    return {};
}

}  // namespace

std::error_code takeAttributes(const File& temp, const fs::path& old, const Existing& existing, bool& keepable)
{
    keepable = true;
    const int t = fd(temp.get());
    mode_t mode;
    if (existing.exists) {
        struct stat status {};
        if (::stat(old.c_str(), &status) != 0)
            return lastError();
        // Owner first: a change of owner clears the set-id bits that the mode then restores.
        if (::fchown(t, status.st_uid, status.st_gid) != 0) {
            if (errno != EPERM)
                return lastError();
            keepable = false;
            return {};
        }
        // The mode itself comes once the content is written (keepMode).
        return copyAttributes(old, t, keepable);
    }
    mode = ::umask(0);
    ::umask(mode);
    mode = 0666 & ~mode;
    return ::fchmod(t, mode) == 0 || noModes(errno) ? std::error_code() : lastError();
}

std::error_code keepMode(const File& file, const Existing& existing, std::vector<std::string>& notKept)
{
    if (!existing.exists)
        return {};
    // Last: a write by anyone but root clears the set-uid and set-gid bits, as
    // does a change of owner. Another's file in place is the owner's to set.
    const int f = fd(file.get());
    if (::fchmod(f, static_cast<mode_t>(existing.mode)) != 0 && errno != EPERM && !noModes(errno))
        return lastError();
    if (!existing.capability.empty() &&
        ::fsetxattr(f, kCapability, existing.capability.data(), existing.capability.size(), 0) != 0)
        notKept.push_back(std::string("its file capabilities (") + kCapability + ": " + std::strerror(errno) + ")");
    // The system drops set-gid silently for an owner outside the file's group.
    struct stat status {};
    if (::fstat(f, &status) != 0)
        return lastError();
    const auto lost = existing.mode & ~status.st_mode & (S_ISUID | S_ISGID);
    if (lost & S_ISUID)
        notKept.emplace_back("its set-uid bit");
    if (lost & S_ISGID)
        notKept.emplace_back("its set-gid bit");
    return {};
}

std::error_code readSome(const File& file, std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t& count)
{
    count = 0;
    while (count < buffer.size()) {
        const ssize_t n =
            ::pread(fd(file.get()), buffer.data() + count, buffer.size() - count, static_cast<off_t>(offset + count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return lastError();
        if (n == 0)
            break;
        count += static_cast<std::size_t>(n);
    }
    return {};
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> dataRanges(const File& file, std::uint64_t start,
                                                                std::uint64_t end)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    for (std::uint64_t at = start; at < end;) {
        const off_t data = ::lseek(fd(file.get()), static_cast<off_t>(at), SEEK_DATA);
        if (data < 0) {
            if (errno != ENXIO)  // ENXIO: only a hole is left; otherwise the system cannot say
                ranges.emplace_back(at, end);
            break;
        }
        const off_t hole = ::lseek(fd(file.get()), data, SEEK_HOLE);
        const auto stop = std::min<std::uint64_t>(end, hole < 0 ? end : static_cast<std::uint64_t>(hole));
        if (static_cast<std::uint64_t>(data) >= stop)
            break;
        ranges.emplace_back(static_cast<std::uint64_t>(data), stop);
        at = stop;
    }
    return ranges;
}

std::error_code lockForRewrite(const File& file)
{
    // Bounded: anyone who may read the file may hold a lock on it.
    const auto end = std::chrono::steady_clock::now() + lockWait();
    for (;;) {
        if (::flock(fd(file.get()), LOCK_EX | LOCK_NB) == 0)
            return {};
        if (errno != EWOULDBLOCK && errno != EINTR)
            return lastError();
        if (std::chrono::steady_clock::now() >= end)
            return std::make_error_code(std::errc::device_or_resource_busy);
        ::usleep(10'000);
    }
}

std::error_code openDeadCopy(const fs::path& path, File& copy, std::uint64_t& size)
{
    if (const auto error = openForReading(path, copy, size))
        return error;
    if (::flock(fd(copy.get()), LOCK_EX | LOCK_NB) != 0) {
        const std::error_code error =
            errno == EWOULDBLOCK ? std::make_error_code(std::errc::device_or_resource_busy) : lastError();
        copy.close();
        return error;
    }
    // Its run may have removed the name just before letting it go.
    struct stat held {
    }, named{};
    if (::fstat(fd(copy.get()), &held) != 0 || ::lstat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino ||
        named.st_dev != held.st_dev) {
        copy.close();
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    size = static_cast<std::uint64_t>(held.st_size);
    return {};
}

std::error_code removeName(const fs::path& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT ? std::error_code() : lastError();
}

bool isOurs(const File& copy)
{
    struct stat status {};
    return ::fstat(fd(copy.get()), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

}  // namespace replace

}  // namespace zelvaro
