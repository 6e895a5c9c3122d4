#pragma once

// Read-only file access for the decoder and the table tools. Nothing here
// creates or changes a file: a missing file is an error, never made empty.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>

namespace zelvaro {

// A file that could not be read or written, and the system's reason.
struct FileError {
    std::filesystem::path path;
    std::error_code code;

    // "<path>: <reason>"
    std::string message() const;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens `path` with a C stdio mode ("rb", "wbx"); null on failure, with errno set.
FileHandle openFile(const std::filesystem::path& path, const char* mode);

// errno as an error code; never success, even where a C library leaves errno at 0.
std::error_code lastError();

struct ReadResult {
    std::size_t count = 0;   // bytes placed in the buffer; fewer than asked when the file ends
    std::error_code error;   // set when the file could not be opened or read
};

// Opens `path`, reads up to buffer.size() bytes from `offset` in one read and
// closes it. A file that ends before the buffer is full is not an error.
ReadResult readAt(const std::filesystem::path& path, std::uint64_t offset,
                  std::span<std::uint8_t> buffer);

// `folder` joined with `name`, without a doubled separator when the folder
// already ends in one.
std::filesystem::path joinInFolder(const std::filesystem::path& folder,
                                   const std::filesystem::path& name);

}  // namespace zelvaro
