#include "decoder/file_io.h"

#include <cerrno>
#include <cstring>

namespace zelvaro {

FileHandle openFile(const std::filesystem::path& path, const char* mode)
{
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return FileHandle(_wfopen(path.c_str(), wideMode.c_str()));
#else
    return FileHandle(std::fopen(path.c_str(), mode));
#endif
}

std::error_code lastError()
{
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

std::string FileError::message() const
{
    return path.string() + ": " + code.message();
}

ReadResult readAt(const std::filesystem::path& path, std::uint64_t offset,
                  std::span<std::uint8_t> buffer)
{
    errno = 0;
    FileHandle file = openFile(path, "rb");
    if (!file)
        return {0, lastError()};
    // Unbuffered: the stream then reads straight into our buffer, one read call.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    if (offset != 0 && std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0)
        return {0, lastError()};
    errno = 0;
    const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (count < buffer.size() && std::ferror(file.get()))
        return {count, lastError()};
    return {count, {}};
}

std::filesystem::path joinInFolder(const std::filesystem::path& folder,
                                   const std::filesystem::path& name)
{
    std::filesystem::path base = folder;
    // "dir//" has an empty file name and a parent "dir"; a root has no relative part.
    while (!base.has_filename() && base.has_relative_path())
        base = base.parent_path();
    return base / name;
}

}  // namespace zelvaro
