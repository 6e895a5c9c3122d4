#pragma once

// A folder of game files read as a batch: its ".rp3" names only, in listing
// order, read through one open handle on the folder while it is read. For
// many files this costs a name per entry where paths would cost their parsed
// components. No handle stays open between listing and reading, so any
// number of folders can be listed first.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/file_io.h"
#include "decoder/game_file.h"

namespace zelvaro {

class GameFolder {
public:
    using Name = std::filesystem::path::string_type;

    // Lists `folder` as listGameFolder() does.
    explicit GameFolder(const std::filesystem::path& folder);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // The folder could not be listed or opened; nothing is listed then.
    const std::optional<FileError>& error() const { return error_; }
    // File names in gameFileNameLess order.
    const std::vector<Name>& names() const { return names_; }
    // ".rp3" entries that are FIFOs, sockets or devices, in name order.
    const std::vector<Name>& passedOver() const { return passedOver_; }

    std::filesystem::path pathOf(const Name& name) const { return joinInFolder(folder_, name); }
    // The path of a name as text (pathText), without building a path.
    std::string textOf(const Name& name) const;
    // The same into `text`, whose room is reused from file to file.
    void textOf(std::size_t i, std::string& text) const;

    // Opens the folder for reading its files, until closeForReading() or the
    // end of this object; the folder's error when it has gone since it was listed.
    std::optional<FileError> openForReading();
    void closeForReading();
    // Reads the code block of names()[i], through the open folder where it is
    // open; safe to call from several threads at once.
    CodeBlockRead readCodeBlock(std::size_t i) const;

private:
    std::filesystem::path folder_;
    std::string prefix_;  // the text of a name's path up to the name
    std::optional<FileError> error_;
    std::vector<Name> names_;
    std::vector<Name> passedOver_;
    std::vector<bool> listedRegular_;  // per name: the listing gave it as a regular file
    int fd_ = -1;                      // the folder while it is read (POSIX)
};

// Whether a bare file name matches "*.rp3", without regard to case.
bool isGameName(std::basic_string_view<std::filesystem::path::value_type> name);

// The order of listGameFolder() on bare names.
bool gameNameLess(std::basic_string_view<std::filesystem::path::value_type> a,
                  std::basic_string_view<std::filesystem::path::value_type> b);

}  // namespace zelvaro
