#pragma once

// What a replacement asks of its platform (replace_platform_linux.cpp or
// replace_platform_windows.cpp, which CMake picks). replace_file.cpp builds
// the whole-or-nothing steps from these; each returns what failed.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tools/replace_file.h"

namespace zelvaro::replace {

// An open file, closed with its owner.
class File {
public:
    File() = default;
    explicit File(NativeFile h) : h_(h) {}
    ~File() { close(); }
    File(File&& other) noexcept : h_(std::exchange(other.h_, kNone)) {}
    File& operator=(File&& other) noexcept
    {
        if (this != &other) {
            close();
            h_ = std::exchange(other.h_, kNone);
        }
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool isOpen() const { return h_ != kNone; }
    NativeFile get() const { return h_; }
    // False when the system reports a failure (a late write error).
    bool close();

    static constexpr NativeFile kNone = -1;

private:
    NativeFile h_ = kNone;
};

// The file a name finally stands for, each symbolic link followed; a link
// the kernel's fs.protected_symlinks rule would not follow is an error.
std::optional<FileError> resolveLinks(const std::filesystem::path& target, std::filesystem::path& real);

// What stands at a path, and what a replacement may do with it.
struct Existing {
    bool exists = false;
    bool linkedElsewhere = false;  // more than one hard link: only an in-place write reaches them all
    std::uint64_t size = 0;
    std::uint32_t mode = 0;  // POSIX permission, set-id and sticky bits
    std::string capability;  // Linux file capabilities (security.capability), which any write clears
};
// Fails for a folder, a special file, or a file we may not write.
std::error_code inspect(const std::filesystem::path& path, Existing& existing);

// An existing regular file, opened without following a link and without
// waiting (a FIFO put there is refused, never blocks).
std::error_code openForWriting(const std::filesystem::path& path, File& file);
std::error_code openForReading(const std::filesystem::path& path, File& file, std::uint64_t& size);

// A new temporary file of ours in `folder`, held so that no other run's
// cleanup takes it; names that are taken (or being cleaned up) are passed by.
// Where the system can, it has no name (`path` empty) until nameTemp().
std::error_code createTemp(const std::filesystem::path& folder, ReplaceCalls& calls, File& file,
                           std::filesystem::path& path);
// Gives a temporary that has none a name in `folder`, once it is whole.
std::error_code nameTemp(const File& temp, const std::filesystem::path& folder, ReplaceCalls& calls,
                         std::filesystem::path& path);
// Temporaries left by runs that died.
void removeDeadTemps(const std::filesystem::path& folder);
// Whether a temporary must be closed before it can be renamed (Windows), or after (POSIX, where the lock guards it).
bool closeBeforeRename();

// Gives `temp` the owner and extended attributes of `old` (or a new file's
// mode when there is none; an old file's mode comes with keepMode()). `keepable` is false when the
// platform would drop one of them: then nothing of it is on `temp`'s account.
std::error_code takeAttributes(const File& temp, const std::filesystem::path& old, const Existing& existing,
                               bool& keepable);

// Gives `file` the old file's permission bits, set-id and sticky bits
// included, and its file capabilities, once its content is written (a write
// clears them). What the system would not keep is named in `notKept`.
std::error_code keepMode(const File& file, const Existing& existing, std::vector<std::string>& notKept);

// Bytes from `offset` on, fewer at the end of the file.
std::error_code readSome(const File& file, std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t& count);
// The parts of [start, end) that hold data, in order; holes of a sparse file are left out where the system says.
std::vector<std::pair<std::uint64_t, std::uint64_t>> dataRanges(const File& file, std::uint64_t start,
                                                                std::uint64_t end);

// Windows: who owns a file or folder and who this process is, as SID text
// ("S-1-5-21-…"; none where the system cannot say). The system's answers,
// replaced by tests, since wine has one user and cannot make another's file.
struct OwnerLookup {
    std::function<std::optional<std::string>(const std::filesystem::path&)> ownerOf;
    std::function<std::optional<std::string>()> self;
};
OwnerLookup& ownerLookup();

// Windows: whether `path` is a link or junction (a reparse point), as the
// system says; tests replace it, since wine cannot make one.
using ReparsePointCall = std::function<bool(const std::filesystem::path& path)>;
ReparsePointCall& reparsePointCall();

// Windows: the system's move of `from` over `to` with MoveFileExW's `flags`,
// below the replacement's rename; tests wrap it to see the flags it is given.
using MoveFileCall =
    std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to, unsigned flags)>;
MoveFileCall& moveFileCall();

// Holds an in-place rewrite of `file`: another run's rewrite or restore of
// the same file waits for it, for lockWait() at most; then device_or_resource_busy.
std::error_code lockForRewrite(const File& file);
// A minute, as a run that holds the lock takes moments (tests shorten it).
std::chrono::milliseconds& lockWait();
// The copy a killed in-place rewrite left at `path`, opened and held so that
// no other run takes it too; device_or_resource_busy when a live run holds it
// (its own copy, held from its creation until its name is removed).
std::error_code openDeadCopy(const std::filesystem::path& path, File& copy, std::uint64_t& size);

// Removes a file's name.
std::error_code removeName(const std::filesystem::path& path);
// Whether `copy` is one a run of ours left: a regular file of this user.
bool isOurs(const File& copy);

}  // namespace zelvaro::replace
