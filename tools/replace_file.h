#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "decoder/file_io.h"

namespace zelvaro {

// An open file of the platform: a descriptor, or a HANDLE.
using NativeFile = std::intptr_t;

// The system calls a replacement makes, in one place, so that a test can
// wrap them and see that each sync comes before the step that relies on it.
class ReplaceCalls {
public:
    virtual ~ReplaceCalls() = default;
    // All of `bytes` at `offset`.
    virtual std::error_code write(NativeFile file, std::uint64_t offset, std::span<const std::uint8_t> bytes);
    virtual std::error_code truncate(NativeFile file, std::uint64_t size);
    // The file's content on disk.
    virtual std::error_code sync(NativeFile file);
    // `from` over `to`, in one step.
    virtual std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to);
    // The folder's entries on disk, so that a rename survives a crash.
    virtual std::error_code syncFolder(const std::filesystem::path& folder);
    // The name of a new temporary file in `folder` (random: it cannot be predicted).
    virtual std::filesystem::path tempName(const std::filesystem::path& folder);
    // Whether a temporary may be made without a name (O_TMPFILE, where the
    // file system has it); false takes the way of the file systems without.
    virtual bool unnamedTemporary() { return true; }
};

ReplaceCalls& systemReplaceCalls();

struct ReplaceOptions {
    // The old file's bytes beyond the new ones stay (copied in bounded blocks, holes kept).
    bool keepTail = false;
};

struct ReplaceOutcome {
    std::optional<FileError> error{};     // nothing was changed when set
    std::vector<std::string> warnings{};  // done, with something worth telling
    std::uint64_t keptBytes = 0;          // the old bytes kept beyond the new ones (keepTail)
};

// Replaces the content of `target` with `bytes`, whole or not at all, so that
// a kill at any moment leaves the old content or the new one:
// - a symbolic link is followed and its target replaced (a dangling link's
//   target is made), but, as the kernel's fs.protected_symlinks rule does, not
//   a link in a sticky world-writable folder owned by someone else than us or
//   the folder's owner;
// - a file with several hard links, or whose owner or extended attributes a
//   new file could not keep, is written in place, after a complete copy of its
//   old content is on disk beside it (removed after); a run that finds such a
//   copy (a run before it was killed) puts the old content back first;
// - otherwise a new file beside it, with the old one's permissions, owner and
//   extended attributes, is synced, renamed over it, and the folder synced;
// - a file the user may not write, a folder or a special file is refused.
// Temporary files of runs that died are removed, never one that a live run is writing.
ReplaceOutcome replaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                           ReplaceCalls& calls = systemReplaceCalls(), ReplaceOptions options = {});

// Makes `folder` and the folders above it that are missing, under the link
// rule replaceFile() keeps: a link another user planted in a shared folder
// on the way is not followed, and nothing is made.
std::optional<FileError> makeFolders(const std::filesystem::path& folder);

// The name prefix of our temporary files: hidden, and short enough that any
// folder holding a file can hold one.
inline constexpr std::string_view kTempPrefix = ".zelvaro-tmp-";

// The copy of an in-place rewrite's old content lies beside the file as
// kOldCopyPrefix + 16 hex digits derived from the file's name (short, so any
// name has one).
inline constexpr std::string_view kOldCopyPrefix = ".zelvaro-old-";
std::filesystem::path oldCopyOf(const std::filesystem::path& file);

}  // namespace zelvaro
