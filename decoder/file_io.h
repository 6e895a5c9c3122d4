#pragma once

// Read-only file access for the decoder and the table tools, and the one
// error type of the core. Nothing here creates or changes a file (writing
// lives in tools/replace_file.h): a missing file is an error, never made
// empty. Only regular files are read, and nothing waits on a file: a FIFO,
// socket or device is refused without blocking.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace zelvaro {

// Failures of our own that the system has no code for.
enum class FileErrc {
    not_regular_file = 1,  // a FIFO, socket or device where a file is expected
    too_short,             // a table or sample ends before what it must hold
    device_name,           // a name Windows keeps for a device (CON, NUL, COM1, LPT1.rp3 ...)
    folder_replaced,       // another folder stands at a folder's name since it was listed
};
const std::error_category& fileCategory();
std::error_code make_error_code(FileErrc e);

// A file or folder that could not be read, written or used: the path, the
// reason as a code for programs, and, where the code alone says too little,
// the reason for people ("sample is 20 bytes, too short to hold ...").
struct FileError {
    std::filesystem::path path;
    std::error_code code;
    std::string what{};  // empty: the code's message says it all

    // `what`, or the code's message.
    std::string reason() const;
    // "<path>: <reason>"
    std::string message() const;
};

// errno as an error code; never success, even where a C library leaves errno at 0.
std::error_code lastError();

struct ReadResult {
    std::size_t count = 0;  // bytes placed in the buffer; fewer than asked when the file ends
    std::error_code error;  // set when the file could not be opened or read
};

// Opens `path`, reads up to buffer.size() bytes from `offset` and closes it.
// A file that ends before the buffer is full is not an error; a folder is
// "Is a directory" on every platform.
ReadResult readAt(const std::filesystem::path& path, std::uint64_t offset, std::span<std::uint8_t> buffer);

// Windows: runs once readAt() holds the file open, before it reads; tests
// move or delete the file there, as the game or the player may meanwhile.
std::function<void(const std::filesystem::path&)>& whileFileOpen();

// Whether Windows takes `name` (a file name, any extension) for a device
// rather than a file: CON, PRN, AUX, NUL, COM1 ... COM9, LPT1 ... LPT9, in
// any case, with trailing dots and spaces ignored.
bool isWindowsDeviceName(const std::filesystem::path& name);

// `folder` joined with `name`, without a doubled separator when the folder
// already ends in one.
std::filesystem::path joinInFolder(const std::filesystem::path& folder, const std::filesystem::path& name);

// A path from text in UTF-8 (arguments, settings). On POSIX the bytes are the
// name as they stand, valid UTF-8 or not; on Windows they become UTF-16.
std::filesystem::path pathFromUtf8(std::string_view text);

// A path as text for people and for output: on POSIX the name's bytes as they
// stand, on Windows UTF-8. Never passes through a code page.
std::string pathText(const std::filesystem::path& path);

}  // namespace zelvaro

template <>
struct std::is_error_code_enum<zelvaro::FileErrc> : std::true_type {
};
