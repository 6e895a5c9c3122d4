/*
 * Holds the platform-neutral half of file access: failure codes and their text, the loop that
 * fills a buffer, and rules for names. readFullyAt() asks the platform's readSomeAt() for pieces
 * and turns a failure into a code with lastError(), which reads errno, so nothing between the two
 * may disturb errno. Our own failures reach std::error_code through make_error_code() and the one
 * category object.
 */
#include "decoder/file_io.h"

#include "decoder/ascii_case.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include "decoder/native_file.h"

namespace zelvaro {

namespace {

class FileCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "zelvaro.file"; }
    std::string message(int value) const override
    {
        switch (static_cast<FileErrc>(value)) {
        case FileErrc::not_regular_file:
            return "not a regular file";
        case FileErrc::too_short:
            return "file too short";
        case FileErrc::device_name:
            return "a device name on Windows, not a file";
        case FileErrc::folder_replaced:
            return "another folder stands at its name since it was listed; list it again";
        }
        return "unknown error";
    }
};

}  // namespace

const std::error_category& fileCategory()
{
    // One object for the program: error codes compare their categories by address, so a second
    // instance would make equal codes differ.
    static const FileCategory category;
    return category;
}

std::error_code make_error_code(FileErrc e)
{
    return {static_cast<int>(e), fileCategory()};
}

std::error_code lastError()
{
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

std::string FileError::reason() const
{
    return what.empty() ? code.message() : what;
}

std::string FileError::message() const
{
    return pathText(path) + ": " + reason();
}

ReadResult readFullyAt(int fd, std::uint64_t offset, std::span<std::uint8_t> buffer)
{
    std::size_t done = 0;
    // For 10 bytes of which the first call gives 4, the next asks for 6 at offset + 4.
    while (done < buffer.size()) {
        const long long n = readSomeAt(fd, offset + done, buffer.subspan(done));
        if (n < 0)
            return {done, lastError()};
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return {done, {}};
}

std::function<void(const std::filesystem::path&)>& whileFileOpen()
{
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

bool isWindowsDeviceName(const std::filesystem::path& name)
{
    std::string stem = pathText(name);
    // "LPT1.tar.rp3" is cut to "LPT1"; without a dot, find() gives npos and the whole name stays.
    stem = stem.substr(0, stem.find('.'));
    // "NUL .txt" still ends in a space after the cut.
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.'))
        stem.pop_back();
    for (char& c : stem)
        c = asciiLower(c);
    if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul" || stem == "conin$" || stem == "conout$")
        return true;
    if (!stem.starts_with("com") && !stem.starts_with("lpt"))
        return false;
    // "com" alone leaves an empty number and "com10" two digits; neither matches.
    const std::string_view number = std::string_view(stem).substr(3);
    // The system takes the superscript digits one to three (in UTF-8) for ports too.
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xc2\xb9" ||
           number == "\xc2\xb2" || number == "\xc2\xb3";
}

std::filesystem::path joinInFolder(const std::filesystem::path& folder, const std::filesystem::path& name)
{
    std::filesystem::path base = folder;
    // "dir//" has an empty file name and a parent "dir"; a root has no relative part.
    while (!base.has_filename() && base.has_relative_path())
        base = base.parent_path();
    return base / name;
}

}  // namespace zelvaro
