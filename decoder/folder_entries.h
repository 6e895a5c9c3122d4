#pragma once

// The platform's own folder listing and reading, behind one interface:
// readdir with the entries' types on POSIX, FindFirstFileEx on Windows. No
// entry is asked for its type where the listing gives it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "decoder/file_io.h"
#include "decoder/name_list.h"

namespace zelvaro {

enum class EntryType {
    regular,     // the listing says: a regular file
    folder,      // a folder, or a link to one
    special,     // a FIFO, socket or device, which a read could block on
    unresolved,  // a link, or a type the listing does not give: ask follow()
};

// Which folder a listing read (POSIX: its device and inode), so that the
// reading after it can tell a folder swapped in since; unknown on Windows.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool known = false;
    bool operator==(const FolderIdentity&) const = default;
};

// Runs before a folder is opened for listing; tests see on which thread a
// folder is opened with it, and make one slow to answer.
std::function<void(const std::filesystem::path&)>& beforeFolderOpen();

// The entries of one folder, "." and ".." left out, read one by one.
class FolderEntries {
public:
    explicit FolderEntries(const std::filesystem::path& folder);
    ~FolderEntries();
    FolderEntries(const FolderEntries&) = delete;
    FolderEntries& operator=(const FolderEntries&) = delete;

    // Why the folder could not be opened or read to the end; empty otherwise.
    std::error_code error() const { return error_; }
    // The next entry; its name holds until the next call. False at the end
    // or on an error.
    bool next(NameView& name, EntryType& type);
    // The type of the entry `name` with links followed: a dangling link, or
    // one whose target cannot be asked, is `regular` (reading it says why).
    EntryType follow(NameView name) const;
    // The folder being listed.
    FolderIdentity identity() const;

private:
    struct Handle;
    std::filesystem::path folder_;
    std::unique_ptr<Handle> handle_;
    std::error_code error_;
};

// A folder held open while many of its files are read, so that no path is
// resolved again for each (POSIX); on Windows each read opens its path.
class FolderReader {
public:
    FolderReader() = default;
    ~FolderReader() { close(); }
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // Fails with FileErrc::folder_replaced when `listed` is known and another folder stands at the name now.
    std::error_code open(const std::filesystem::path& folder, const FolderIdentity& listed = {});
    void close();
    bool isOpen() const { return open_; }
    // readAt() on the entry `name`; with `listedRegular` (the listing said
    // "regular file") a link put in its place since is refused, not followed.
    // Safe from several threads at once.
    ReadResult readAt(NameView name, std::uint64_t offset, std::span<std::uint8_t> buffer, bool listedRegular) const;

private:
    std::filesystem::path folder_;
    bool open_ = false;
    int fd_ = -1;  // POSIX
};

// Appends a name as pathText() gives it.
void appendNameText(std::string& text, NameView name);

}  // namespace zelvaro
