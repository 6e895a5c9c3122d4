#pragma once

// What POSIX adds to file_io.h: reading an entry of an open folder.

#include <cstdint>
#include <span>

#include "decoder/file_io.h"

namespace zelvaro {

// readAt() on the entry `name` of the open folder `folderFd`: no path is
// resolved again for each of many files of one folder. With `listedRegular`
// (the folder's listing said it is a regular file) the type is not asked
// again; the open cannot wait regardless, and a pipe put there since fails.
ReadResult readAtIn(int folderFd, const char* name, std::uint64_t offset, std::span<std::uint8_t> buffer,
                    bool listedRegular = false);

}  // namespace zelvaro
