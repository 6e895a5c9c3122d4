/*
 * Lists a folder with the FindFirstFileExW search and reads its files by full path. The search
 * delivers its first entry on opening, so the constructor marks it pending and next() gives it out
 * before asking for more. FolderReader holds no system handle here: it keeps the folder's path and
 * a flag, and each read joins the path with the name and opens the file anew.
 */
#include <windows.h>

#include "decoder/folder_entries.h"

namespace zelvaro {

namespace {

std::error_code windowsError(DWORD error)
{
    return {static_cast<int>(error), std::system_category()};
}

}  // namespace

struct FolderEntries::Handle {
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data{};
    bool pending = false;  // data holds an entry not yet given out
};

FolderEntries::FolderEntries(const std::filesystem::path& folder) : folder_(folder), handle_(std::make_unique<Handle>())
{
    if (const auto& hook = beforeFolderOpen())
        hook(folder);
    // Names only (no short names) and large batches: a folder of many files
    // costs one call per batch, and no entry is asked for its type.
    const std::wstring pattern = joinInFolder(folder, L"*").native();
    handle_->find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &handle_->data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    // For an empty drive root error_ stays clear, so next() returns false and the listing reads as
    // empty, not as failed.
    if (handle_->find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // An empty drive root has no entry at all, not even "." or "..".
        if (error != ERROR_FILE_NOT_FOUND)
            error_ = error == ERROR_PATH_NOT_FOUND ? std::make_error_code(std::errc::no_such_file_or_directory)
                                                   : windowsError(error);
        return;
    }
    handle_->pending = true;
}

FolderEntries::~FolderEntries()
{
    if (handle_->find != INVALID_HANDLE_VALUE)
        FindClose(handle_->find);
}

bool FolderEntries::next(NameView& name, EntryType& type)
{
    if (handle_->find == INVALID_HANDLE_VALUE || error_)
        return false;
    for (;;) {
        // A pending entry skips the call to FindNextFileW(), which would overwrite it in data.
        // After the first entry pending stays false, and each pass fetches a new one.
        if (!handle_->pending && !FindNextFileW(handle_->find, &handle_->data)) {
            if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES)
                error_ = windowsError(error);
            return false;
        }
        handle_->pending = false;
        name = handle_->data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const DWORD attributes = handle_->data.dwFileAttributes;
        // Tested before the directory bit, because a link or junction to a folder carries both
        // attributes and would otherwise pass as a plain folder without follow().
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            type = EntryType::unresolved;
        else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            type = EntryType::folder;
        else
            type = EntryType::regular;
        return true;
    }
}

EntryType FolderEntries::follow(NameView name) const
{
    std::error_code error;
    const auto status = std::filesystem::status(joinInFolder(folder_, std::filesystem::path(name)), error);
    // A target that cannot be asked counts as regular, so that the later read reports the reason.
    return !error && std::filesystem::is_directory(status) ? EntryType::folder : EntryType::regular;
}

FolderIdentity FolderEntries::identity() const
{
    // known stays false, so there is nothing for a reader to compare.
    return {};
}

std::error_code FolderReader::open(const std::filesystem::path& folder, const FolderIdentity&)
{
    std::error_code error;
    // For an existing file is_directory() gives false without an error, so the code is supplied
    // here.
    if (!std::filesystem::is_directory(folder, error))
        return error ? error : std::make_error_code(std::errc::not_a_directory);
    folder_ = folder;
    open_ = true;
    return {};
}

void FolderReader::close()
{
    open_ = false;
}

ReadResult FolderReader::readAt(NameView name, std::uint64_t offset, std::span<std::uint8_t> buffer, bool) const
{
    // Qualified, since the plain name would find this member instead of the free function. That
    // function checks the file's type on its own descriptor, so the listing's word is not needed.
    return zelvaro::readAt(joinInFolder(folder_, std::filesystem::path(name)), offset, buffer);
}

void appendNameText(std::string& text, NameView name)
{
    text += pathText(std::filesystem::path(name));
}

}  // namespace zelvaro
