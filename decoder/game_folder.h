#pragma once

// A folder of game files read as a batch: its ".rp3" names only, in listing
// order, read through one open handle on the folder while it is read. The
// names lie in one buffer (NameList), so a folder of 200,000 files costs a
// few megabytes, not a string and a heap block per name. No handle stays
// open between listing and reading, so any number of folders can be listed
// first, and a listed folder on a USB stick does not stop its unmounting.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/file_io.h"
#include "decoder/folder_entries.h"
#include "decoder/game_file.h"
#include "decoder/name_list.h"
#include "decoder/name_sort_key.h"

namespace zelvaro {

class GameFolder {
public:
    // Lists `folder` as listGameFolder() does.
    explicit GameFolder(const std::filesystem::path& folder);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // The folder could not be listed or opened; nothing is listed then.
    const std::optional<FileError>& error() const { return error_; }
    // File names in gameFileNameLess order.
    const NameList& names() const { return names_; }
    // ".rp3" entries that are FIFOs, sockets or devices, in name order.
    const std::vector<Name>& passedOver() const { return passedOver_; }

    std::filesystem::path pathOf(NameView name) const { return joinInFolder(folder_, std::filesystem::path(name)); }
    // The path of a name as text (pathText), without building a path.
    std::string textOf(NameView name) const;
    // The same into `text`, whose room is reused from file to file.
    void textOf(std::size_t i, std::string& text) const;

    // Opens the folder for reading its files, until closeForReading() or the
    // end of this object; the folder's error when it has gone since it was listed.
    std::optional<FileError> openForReading();
    void closeForReading();
    // Reads the code block of names()[i], through the open folder where it is
    // open; safe to call from several threads at once.
    CodeBlockRead readListed(std::size_t i) const;

    // The listing kept up to date by one name, as listing the folder again
    // would find it: `name` (a game file's) belongs in its place when it is a
    // file or a link there now, and not otherwise. changeOf() asks the disk
    // and says what would change (the row it goes in at or out from), none
    // when nothing would; apply() makes that change, as an item model must,
    // between telling its views and having told them.
    struct NameChange {
        std::size_t row = 0;
        bool added = false;
        bool regular = false;  // added as the listing's entry type would give it
    };
    std::optional<NameChange> changeOf(NameView name) const;
    void apply(const NameChange& change, NameView name);

private:
    std::filesystem::path folder_;
    std::string prefix_;  // the text of a name's path up to the name
    std::optional<FileError> error_;
    NameList names_;  // marked: the listing gave it as a regular file
    std::vector<Name> passedOver_;
    FolderReader open_;        // the folder while it is read
    FolderIdentity identity_;  // the folder listed
};

struct GameFolderListing {
    std::vector<std::filesystem::path> files;       // in gameFileNameLess order
    std::vector<std::filesystem::path> passedOver;  // ".rp3" entries that are FIFOs, sockets or devices
    std::optional<FileError> error;                 // the folder could not be listed
};

// The ".rp3" entries of `folder` that are files or links: a dangling link is
// listed, and reading it says why. Folders are left out, and special files,
// which a read could block on, passed over. Reads names, and the type of those
// entries whose name matches and whose type the listing does not give.
GameFolderListing listGameFolder(const std::filesystem::path& folder);

// The subfolders of `folder` (links to folders included) in gameFileNameLess
// order, hidden ones (".name") only with `withHidden`; the type of an entry
// is asked only where the listing does not give it.
struct SubfolderListing {
    NameList names;
    std::optional<FileError> error;  // the folder could not be listed: no name then
};
SubfolderListing listSubfolders(const std::filesystem::path& folder, bool withHidden);

// Whether a bare file name matches "*.rp3", without regard to case (as
// isGameFileName of a path, on a listing's name).
bool isGameFileName(NameView name);

// The order of listGameFolder() on bare names (as gameFileNameLess of paths).
bool gameFileNameLess(NameView a, NameView b);

// The index of `name` among the first `count` of `names` (a listing, in
// gameFileNameLess order), or -1.
int findName(const NameList& names, NameView name, std::size_t count);

}  // namespace zelvaro
