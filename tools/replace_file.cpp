#include "tools/replace_file.h"

#include <cerrno>
#include <random>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zelvaro {

namespace {

bool syncToDisk(std::FILE* file)
{
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

void syncFolder([[maybe_unused]] const std::filesystem::path& folder)
{
#ifndef _WIN32
    // Makes the rename itself durable; a folder that cannot be opened is no failure of the write.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
#endif
}

}  // namespace

std::optional<FileError> replaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes)
{
    const std::filesystem::path folder = target.parent_path();
    std::random_device random;
    std::filesystem::path temp;
    FileHandle file;
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        std::string name = ".";
        name += target.filename().string();
        name += ".new-";
        name += std::to_string(random());
        temp = folder / name;
        errno = 0;
        file = openFile(temp, "wbx");  // exclusive: never over someone else's file
        if (!file && errno != EEXIST)
            return FileError{target, lastError()};
    }
    if (!file)
        return FileError{target, std::make_error_code(std::errc::file_exists)};

    const auto fail = [&](std::error_code code) {
        file.reset();
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return FileError{target, code};
    };
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() || std::fflush(file.get()) != 0 ||
        !syncToDisk(file.get()))
        return fail(lastError());
    errno = 0;
    if (std::fclose(file.release()) != 0)
        return fail(lastError());

    std::error_code renamed;
    std::filesystem::rename(temp, target, renamed);
    if (renamed)
        return fail(renamed);
    syncFolder(folder);
    return std::nullopt;
}

}  // namespace zelvaro
