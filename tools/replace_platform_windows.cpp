#include <chrono>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <thread>

#include "tools/replace_platform.h"

namespace zelvaro {

namespace fs = std::filesystem;

namespace {

HANDLE handle(NativeFile file)
{
    return reinterpret_cast<HANDLE>(file);
}

std::error_code windowsError()
{
    return {static_cast<int>(GetLastError()), std::system_category()};
}

bool isReparsePoint(const fs::path& path)
{
    return replace::reparsePointCall()(path);
}

OVERLAPPED at(std::uint64_t offset)
{
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

// Opens an existing regular file; the handle shares everything, so that readers and other runs are never refused.
std::error_code openExisting(const fs::path& path, DWORD access, replace::File& file)
{
    const HANDLE h = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const std::error_code error = windowsError();
        std::error_code ignored;
        if (fs::is_directory(path, ignored))
            return std::make_error_code(std::errc::is_a_directory);
        if (error.value() == ERROR_FILE_NOT_FOUND || error.value() == ERROR_PATH_NOT_FOUND)
            return std::make_error_code(std::errc::no_such_file_or_directory);
        return error;
    }
    file = replace::File(reinterpret_cast<NativeFile>(h));
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &information) ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        file.close();
        return FileErrc::not_regular_file;
    }
    return {};
}

std::optional<std::string> sidText(PSID sid)
{
    LPWSTR text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text))
        return std::nullopt;
    const std::string result = pathText(fs::path(text));
    LocalFree(text);
    return result;
}

std::optional<std::string> systemOwnerOf(const fs::path& path)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return std::nullopt;
    auto text = sidText(owner);
    LocalFree(descriptor);
    return text;
}

std::optional<std::string> systemSelf()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return std::nullopt;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<std::uint8_t> buffer(size);
    std::optional<std::string> text;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        text = sidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
    CloseHandle(token);
    return text;
}

// Owners a file of ours may have besides us: what an elevated administrator
// makes is the Administrators group's, and the system's own.
bool isTrustedOwner(const std::string& sid)
{
    return sid == "S-1-5-32-544" || sid == "S-1-5-18" ||
           sid == "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";  // TrustedInstaller
}

}  // namespace

std::error_code ReplaceCalls::write(NativeFile file, std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        OVERLAPPED position = at(offset);
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(handle(file), bytes.data(), chunk, &written, &position))
            return windowsError();
        bytes = bytes.subspan(written);
        offset += written;
    }
    return {};
}

std::error_code ReplaceCalls::truncate(NativeFile file, std::uint64_t size)
{
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(handle(file), end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle(file)))
        return windowsError();
    return {};
}

std::error_code ReplaceCalls::sync(NativeFile file)
{
    return FlushFileBuffers(handle(file)) ? std::error_code() : windowsError();
}

std::error_code ReplaceCalls::rename(const fs::path& from, const fs::path& to)
{
    // A reader or another run may hold the target open for a moment (and older
    // readers without delete sharing refuse a replacement): try again, for a
    // bounded time (about 12 s at most).
    for (int attempt = 0;; ++attempt) {
        // Write-through: the call returns once the new name is on disk.
        if (replace::moveFileCall()(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 250)
            return {static_cast<int>(error), std::system_category()};
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(5 + attempt, 50)));
    }
}

std::error_code ReplaceCalls::syncFolder(const fs::path&)
{
    return {};  // MOVEFILE_WRITE_THROUGH has done it
}

namespace replace {

ReparsePointCall& reparsePointCall()
{
    static ReparsePointCall call = [](const fs::path& path) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    };
    return call;
}

MoveFileCall& moveFileCall()
{
    static MoveFileCall call = [](const fs::path& from, const fs::path& to, unsigned flags) {
        return MoveFileExW(from.c_str(), to.c_str(), flags) != 0;
    };
    return call;
}

OwnerLookup& ownerLookup()
{
    static OwnerLookup lookup{systemOwnerOf, systemSelf};
    return lookup;
}

bool File::close()
{
    const bool ok = h_ == kNone || CloseHandle(handle(h_));
    h_ = kNone;
    return ok;
}

std::optional<FileError> resolveLinks(const fs::path& target, fs::path& real)
{
    real = target;
    if (isWindowsDeviceName(target.filename()))
        return FileError{.path = target, .code = FileErrc::device_name};
    // Anyone may make c:\zelvaro\ or a name in it a junction or link before
    // the player: we write through none of them. Further up, one that the
    // player or the system made (a profile's own junctions) is theirs to follow.
    const auto self = ownerLookup().self();
    const auto linkRefused = [&](const fs::path& path, bool nearest) {
        if (path.empty() || !isReparsePoint(path))
            return false;
        if (nearest)
            return true;
        const auto owner = ownerLookup().ownerOf(path);
        return !owner || !self || (*owner != *self && !isTrustedOwner(*owner));
    };
    int depth = 0;
    for (fs::path path = target; !path.empty() && path != path.root_path(); path = path.parent_path(), ++depth)
        if (linkRefused(path, depth < 2))
            return FileError{.path = target,
                             .code = std::make_error_code(std::errc::permission_denied),
                             .what = pathText(path) + " is a link or junction (a reparse point): nothing written"};
    // c:\zelvaro\ (or a file in it) made by another user before the player is not written into.
    for (const auto& path : {target.parent_path(), target}) {
        std::error_code ignored;
        if (path.empty() || !fs::exists(path, ignored))
            continue;
        const auto owner = ownerLookup().ownerOf(path);
        if (self && owner && *owner != *self && !isTrustedOwner(*owner))
            return FileError{.path = target,
                             .code = std::make_error_code(std::errc::permission_denied),
                             .what = pathText(path) + " belongs to another user (" + *owner + "): nothing written"};
    }
    return std::nullopt;
}

std::error_code inspect(const fs::path& path, Existing& existing)
{
    std::error_code error;
    const auto status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found)
        return {};
    if (error)
        return error;
    if (status.type() == fs::file_type::directory)
        return std::make_error_code(std::errc::is_a_directory);
    if (status.type() != fs::file_type::regular)
        return FileErrc::not_regular_file;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return std::make_error_code(std::errc::permission_denied);
    // The C runtime's stat always counts one link on Windows; the handle knows.
    File file;
    if (const auto opened = openExisting(path, FILE_READ_ATTRIBUTES, file)) {
        // Replaced by another run this moment (wine's rename is not one step): there is nothing to keep.
        return opened == std::errc::no_such_file_or_directory ? std::error_code() : opened;
    }
    existing.exists = true;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle(file.get()), &information))
        return windowsError();
    existing.linkedElsewhere = information.nNumberOfLinks > 1;
    existing.size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    return {};
}

std::error_code openForWriting(const fs::path& path, File& file)
{
    return openExisting(path, GENERIC_WRITE, file);
}

std::error_code openForReading(const fs::path& path, File& file, std::uint64_t& size)
{
    if (const auto error = openExisting(path, GENERIC_READ, file))
        return error;
    LARGE_INTEGER length;
    if (!GetFileSizeEx(handle(file.get()), &length))
        return windowsError();
    size = static_cast<std::uint64_t>(length.QuadPart);
    return {};
}

std::error_code createTemp(const fs::path& folder, ReplaceCalls& calls, File& file, fs::path& path)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = calls.tempName(folder);
        // Held open until it has been renamed (delete sharing lets the rename
        // through); while any handle is open, another run's cleanup cannot take it.
        const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            file = File(reinterpret_cast<NativeFile>(h));
            return {};
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return windowsError();
    }
    return std::make_error_code(std::errc::file_exists);
}

std::error_code nameTemp(const File&, const fs::path&, ReplaceCalls&, fs::path&)
{
    return {};  // named from the start
}

void removeDeadTemps(const fs::path& folder)
{
    // Opened with no sharing at all, which no open handle allows: a live run's
    // file is refused, a dead run's is opened and goes when closed.
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? fs::path(L".") : folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!pathText(it->path().filename()).starts_with(kTempPrefix))
            continue;
        const HANDLE h = CreateFileW(it->path().c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
}

bool closeBeforeRename()
{
    return false;  // held through the rename, which its delete sharing allows
}

std::error_code takeAttributes(const File&, const fs::path&, const Existing&, bool& keepable)
{
    keepable = true;  // the new file takes the folder's inherited permissions, as the old one had
    return {};
}

std::error_code keepMode(const File&, const Existing&, std::vector<std::string>&)
{
    return {};  // the attributes that matter here (read-only) were checked, not changed
}

std::error_code readSome(const File& file, std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t& count)
{
    count = 0;
    while (count < buffer.size()) {
        DWORD got = 0;
        OVERLAPPED position = at(offset + count);
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - count, 1u << 30));
        if (!ReadFile(handle(file.get()), buffer.data() + count, chunk, &got, &position)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            return windowsError();
        }
        if (got == 0)
            break;
        count += got;
    }
    return {};
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> dataRanges(const File&, std::uint64_t start, std::uint64_t end)
{
    if (start >= end)
        return {};
    return {{start, end}};
}

std::error_code lockForRewrite(const File& file)
{
    // A byte far beyond any end: the lock bars no read or write of the file's content.
    const auto end = std::chrono::steady_clock::now() + lockWait();
    for (;;) {
        OVERLAPPED position = at(0x7fff'ffff'ffff'fff0ull);
        if (LockFileEx(handle(file.get()), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &position))
            return {};  // let go with the handle
        if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING)
            return windowsError();
        if (std::chrono::steady_clock::now() >= end)
            return std::make_error_code(std::errc::device_or_resource_busy);
        Sleep(10);
    }
}

std::error_code openDeadCopy(const fs::path& path, File& copy, std::uint64_t& size)
{
    // Shares only its removal: a live run's own handle (which writes) refuses
    // it, and it refuses any other run's after it.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return std::make_error_code(std::errc::no_such_file_or_directory);
        case ERROR_SHARING_VIOLATION:
        case ERROR_ACCESS_DENIED:  // also a removal its run has begun
            return std::make_error_code(std::errc::device_or_resource_busy);
        default:
            return windowsError();
        }
    }
    copy = File(reinterpret_cast<NativeFile>(h));
    LARGE_INTEGER length;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &length)) {
        copy.close();
        return FileErrc::not_regular_file;
    }
    size = static_cast<std::uint64_t>(length.QuadPart);
    return {};
}

std::error_code removeName(const fs::path& path)
{
    if (DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND)
        return {};
    return windowsError();
}

bool isOurs(const File&)
{
    return true;  // one user per profile folder: the copy lies beside a file this user may write
}

}  // namespace replace

}  // namespace zelvaro
