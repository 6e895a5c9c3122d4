#pragma once

// What POSIX adds to file_io.h: reading an entry of an open folder.

#include <cstdint>
#include <span>

#include "decoder/file_io.h"

namespace zelvaro {

// readAt() on the entry `name` of the open folder `folderFd`: no path is
// resolved again for each of many files of one folder. With `listedRegular`
// (the folder's listing said it is a regular file) a link put there since is
// not followed; the type is checked on the descriptor regardless, and the
// open cannot wait.
ReadResult readAtIn(int folderFd, const char* name, std::uint64_t offset, std::span<std::uint8_t> buffer,
                    bool listedRegular = false);

}  // namespace zelvaro
