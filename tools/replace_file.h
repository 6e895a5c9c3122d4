#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

#include "decoder/file_io.h"

namespace zelvaro {

#ifdef _WIN32
using NativeFile = void*;  // HANDLE
#else
using NativeFile = int;
#endif

// The system calls a replacement makes, in one place, so that a test can
// wrap them and see that each sync comes before the step that relies on it.
class ReplaceCalls {
public:
    virtual ~ReplaceCalls() = default;
    // All of `bytes` at the file's position.
    virtual std::error_code write(NativeFile file, std::span<const std::uint8_t> bytes);
    virtual std::error_code truncate(NativeFile file, std::uint64_t size);
    // The file's content on disk.
    virtual std::error_code sync(NativeFile file);
    // `from` over `to`, in one step.
    virtual std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to);
    // The folder's entries on disk, so that a rename survives a crash.
    virtual std::error_code syncFolder(const std::filesystem::path& folder);
};

ReplaceCalls& systemReplaceCalls();

// Replaces the content of `target` with `bytes`, whole or not at all, so that
// a kill at any moment leaves the old content or the new one:
// - a link is followed and its target replaced (a dangling link's target is made);
// - a file with several hard links is written in place, so every name sees the new content;
// - otherwise a new file beside it, with the old one's permissions and owner, is
//   synced, renamed over it, and the folder synced;
// - a file the user may not write, a folder or a special file is refused.
// Temporary files of runs that died are removed, never one that a live run is writing.
std::optional<FileError> replaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                                     ReplaceCalls& calls = systemReplaceCalls());

// The name prefix of our temporary files: hidden, and short enough that any
// folder holding a file can hold one.
inline constexpr std::string_view kTempPrefix = ".zelvaro-tmp-";

}  // namespace zelvaro
