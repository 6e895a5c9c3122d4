/*
 * Gives tests real folders and files to work on and a way to compare a folder before and after. A
 * TempDir owns its folder from construction to destruction; the read and write helpers work on raw
 * bytes, without newline translation, and throw when a file cannot be opened. Two snapshots can be
 * compared as plain maps from relative path to description.
 */
#include "support/temp_dir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zelvaro::testing {

TempDir::TempDir()
{
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() / ("zelvaro-test-" + std::to_string(device()));
        // False means the name was already there; another number is tried, so an existing folder
        // is not taken over.
        if (std::filesystem::create_directory(candidate)) {
            // Resolves links, so that path() names the real folder even where the system's
            // temporary folder is reached through one.
            path_ = std::filesystem::canonical(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir()
{
    // A destructor must not throw, so failures are dropped and the folder may then stay behind.
    std::error_code ignored;
    // Tests may leave read-only folders behind; give access back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    // The walk above gives the entries below path_, not path_ itself.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

Snapshot snapshot(const std::filesystem::path& folder)
{
    // 16 MiB: 16 shifted left by 20 is 16,777,216 bytes; a file of just that size is still read
    // whole.
    constexpr std::uintmax_t kWholeContentLimit = 16u << 20;
    Snapshot shot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // The status of the entry itself, not of what a link leads to. Permissions 0644 show up as
        // decimal 420.
        const auto status = entry.symlink_status();
        std::ostringstream description;
        description << static_cast<int>(status.type()) << ' ' << static_cast<int>(status.permissions()) << ' ';
        if (entry.is_symlink())
            description << std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file() && entry.file_size() > kWholeContentLimit)
            // Huge (sparse) files: their size and time stand for their content.
            description << entry.file_size() << ' ' << entry.last_write_time().time_since_epoch().count();
        else if (entry.is_regular_file())
            description << entry.file_size() << ' ' << readText(entry.path());
        shot[std::filesystem::relative(entry.path(), folder).string()] = description.str();
    }
    return shot;
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const std::filesystem::path& file)
{
    const auto bytes = readBytes(file);
    return {bytes.begin(), bytes.end()};
}

void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

bool permissionsApply()
{
#ifdef _WIN32
    return false;
#else
    return geteuid() != 0;
#endif
}

bool symlinksWork()
{
    static const bool work = [] {
        TempDir dir;
        std::error_code error;
        // The target is never made: a dangling link is enough to learn whether links can be.
        std::filesystem::create_symlink(dir / "target", dir / "link", error);
        return !error;
    }();
    return work;
}

}  // namespace zelvaro::testing
