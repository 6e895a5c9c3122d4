/*
 * Lists a folder with readdir and reads its files relative to an open folder descriptor. next()
 * hands out names with the type the listing gives, and follow() settles those left unresolved.
 * identity() records the listed folder's device and inode, which FolderReader::open() compares
 * with the folder it has just opened; readAt() needs that open to have succeeded, as it works on
 * the descriptor kept in fd_.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "decoder/file_io_posix.h"
#include "decoder/folder_entries.h"

namespace zelvaro {

namespace {

EntryType typeOfMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryType::folder;
    if (S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISBLK(mode) || S_ISCHR(mode))
        return EntryType::special;
    return EntryType::regular;
}

}  // namespace

struct FolderEntries::Handle {
    DIR* dir = nullptr;
};

FolderEntries::FolderEntries(const std::filesystem::path& folder) : folder_(folder), handle_(std::make_unique<Handle>())
{
    if (const auto& hook = beforeFolderOpen())
        hook(folder);
    handle_->dir = ::opendir(folder.c_str());
    if (!handle_->dir)
        error_ = lastError();
}

FolderEntries::~FolderEntries()
{
    if (handle_->dir)
        ::closedir(handle_->dir);
}

bool FolderEntries::next(NameView& name, EntryType& type)
{
    if (!handle_->dir || error_)
        return false;
    for (;;) {
        // readdir() returns null both at the end and on a failure, and leaves errno alone at the
        // end; a value left from an earlier call would make a normal end look like an error.
        errno = 0;
        const dirent* entry = ::readdir(handle_->dir);
        if (!entry) {
            if (errno != 0)
                error_ = lastError();
            return false;
        }
        name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        switch (entry->d_type) {
        case DT_REG:
            type = EntryType::regular;
            break;
        case DT_DIR:
            type = EntryType::folder;
            break;
        case DT_FIFO:
        case DT_SOCK:
        case DT_CHR:
        case DT_BLK:
            type = EntryType::special;
            break;
        // Links (DT_LNK) and file systems that report DT_UNKNOWN end up here.
        default:
            type = EntryType::unresolved;
            break;
        }
        return true;
    }
}

EntryType FolderEntries::follow(NameView name) const
{
    struct stat status;
    // The system call needs a terminating zero, which a view does not promise.
    const std::string terminated(name);
    // Asked relative to the open listing, so the answer concerns the folder listed even if it has
    // been renamed; flag 0 follows links.
    if (::fstatat(::dirfd(handle_->dir), terminated.c_str(), &status, 0) != 0)
        return EntryType::regular;
    return typeOfMode(status.st_mode);
}

FolderIdentity FolderEntries::identity() const
{
    // Without an open folder the result has known = false, and FolderReader::open() then skips its
    // comparison.
    struct stat status;
    if (!handle_->dir || ::fstat(::dirfd(handle_->dir), &status) != 0)
        return {};
    return {.device = static_cast<std::uint64_t>(status.st_dev),
            .inode = static_cast<std::uint64_t>(status.st_ino),
            .known = true};
}

std::error_code FolderReader::open(const std::filesystem::path& folder, const FolderIdentity& listed)
{
    // Lets one reader be opened again for another folder without leaking the earlier descriptor.
    close();
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return lastError();
    // Renamed away and a link to another folder put in its place: its files are not the ones listed.
    struct stat status;
    // Compared on the descriptor just opened, so the folder checked is the one read later. An
    // inode number is unique only within its device, hence both.
    if (listed.known && (::fstat(fd_, &status) != 0 || static_cast<std::uint64_t>(status.st_dev) != listed.device ||
                         static_cast<std::uint64_t>(status.st_ino) != listed.inode)) {
        close();
        return FileErrc::folder_replaced;
    }
    folder_ = folder;
    open_ = true;
    return {};
}

void FolderReader::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Makes a second close() harmless, such as the destructor's after an explicit one.
    fd_ = -1;
    open_ = false;
}

ReadResult FolderReader::readAt(NameView name, std::uint64_t offset, std::span<std::uint8_t> buffer,
                                bool listedRegular) const
{
    const std::string terminated(name);
    return readAtIn(fd_, terminated.c_str(), offset, buffer, listedRegular);
}

void appendNameText(std::string& text, NameView name)
{
    text.append(name);
}

}  // namespace zelvaro
