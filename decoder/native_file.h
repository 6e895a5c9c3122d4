#pragma once

// The one step of reading that differs per platform, under the read loop
// that file_io.cpp shares: file_io_posix.cpp and file_io_windows.cpp.

#include <cstdint>
#include <span>

#include "decoder/file_io.h"

namespace zelvaro {

// One read of the open file `fd` at `offset`: the bytes placed (0 at the
// end of the file), or -1 with errno set.
long long readSomeAt(int fd, std::uint64_t offset, std::span<std::uint8_t> buffer);

// Reads until `buffer` is full or the file ends.
ReadResult readFullyAt(int fd, std::uint64_t offset, std::span<std::uint8_t> buffer);

}  // namespace zelvaro
