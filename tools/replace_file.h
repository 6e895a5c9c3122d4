#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "decoder/file_io.h"

namespace zelvaro {

// Replaces `target` with `bytes` whole or not at all: writes a new file beside
// it, flushes it to disk, renames it over the target and flushes the folder.
// On failure the target is as it was and no new file is left behind.
std::optional<FileError> replaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

}  // namespace zelvaro
