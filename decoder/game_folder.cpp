#include "decoder/game_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <numeric>

#include "decoder/ascii_case.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zelvaro {

namespace {

using Char = std::filesystem::path::value_type;
using Unit = std::make_unsigned_t<Char>;

// A unit of a name with ASCII letters in lower case, as unsigned.
Unit folded(Char c)
{
    return asciiLower(static_cast<Unit>(c));
}

enum class Kind { file, folder, special };

Kind kindOf(std::filesystem::file_type type)
{
    switch (type) {
    case std::filesystem::file_type::directory:
        return Kind::folder;
    case std::filesystem::file_type::fifo:
    case std::filesystem::file_type::socket:
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
        return Kind::special;
    default:
        return Kind::file;  // dangling links included: reading one says why
    }
}

// The first folded units of a name packed high to low, zero-padded: of two
// names whose leads differ, the one with the lesser lead comes first in
// gameNameLess order (units are never zero).
std::uint64_t leadOf(std::basic_string_view<Char> name)
{
    constexpr std::size_t kUnits = sizeof(std::uint64_t) / sizeof(Char);
    constexpr int kBits = 8 * sizeof(Char);
    static_assert(kBits < 64, "a lead holds more than one unit");
    std::uint64_t lead = 0;
    for (std::size_t i = 0; i < kUnits; ++i)
        lead = lead << kBits | (i < name.size() ? folded(name[i]) : 0u);
    return lead;
}

#ifndef _WIN32
Kind kindOfMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return Kind::folder;
    if (S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISBLK(mode) || S_ISCHR(mode))
        return Kind::special;
    return Kind::file;
}
#endif

}  // namespace

bool isGameName(std::basic_string_view<Char> name)
{
    if (name.size() < 4 || name[name.size() - 4] != '.')
        return false;
    return folded(name[name.size() - 3]) == 'r' && folded(name[name.size() - 2]) == 'p' && name.back() == '3';
}

bool gameNameLess(std::basic_string_view<Char> x, std::basic_string_view<Char> y)
{
    // Names of one folder tend to share long prefixes: pass over equal units
    // before folding the first that differ.
    const std::size_t common = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (x[i] == y[i])
            continue;
        if (folded(x[i]) != folded(y[i]))
            return folded(x[i]) < folded(y[i]);
    }
    if (x.size() != y.size())
        return x.size() < y.size();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                        [](Char c, Char d) { return static_cast<Unit>(c) < static_cast<Unit>(d); });
}

GameFolder::GameFolder(const std::filesystem::path& folder) : folder_(folder)
{
    // The text of "folder/x" less the "x": joins exactly as joinInFolder does.
    prefix_ = pathText(joinInFolder(folder_, "x"));
    prefix_.pop_back();

    std::vector<std::pair<Name, bool>> files;  // with whether the listing said "regular file"
    const auto add = [this, &files](Name name, Kind kind, bool listedRegular = false) {
        if (kind == Kind::file)
            files.emplace_back(std::move(name), listedRegular);
        else if (kind == Kind::special)
            passedOver_.push_back(std::move(name));
    };
#ifdef _WIN32
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        Name name = it->path().filename().native();
        if (!isGameName(name))
            continue;
        std::error_code ignored;
        add(std::move(name), kindOf(it->status(ignored).type()));
    }
    if (error) {
        files.clear();
        passedOver_.clear();
        error_ = FileError{.path = folder, .code = error};
    }
#else
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        error_ = FileError{.path = folder, .code = lastError()};
        return;
    }
    const int listing = ::dirfd(dir);
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!isGameName(name))
            continue;
        if (entry->d_type == DT_REG) {
            add(Name(name), Kind::file, true);
            continue;
        }
        if (entry->d_type == DT_DIR) {
            continue;
        }
        // A link, or a type the listing does not give: follow it.
        struct stat status;
        if (::fstatat(listing, entry->d_name, &status, 0) == 0)
            add(Name(name), kindOfMode(status.st_mode));
        else
            add(Name(name), kindOf(std::filesystem::file_type::not_found));
        errno = 0;
    }
    if (errno != 0) {
        files.clear();
        passedOver_.clear();
        error_ = FileError{.path = folder, .code = lastError()};
    }
    ::closedir(dir);
#endif
    // Sorted by index, so that the sort moves numbers and each name moves
    // once; most comparisons are settled by the names' first units alone.
    std::vector<std::uint32_t> order(files.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::vector<std::uint64_t> leads(files.size());
    std::transform(files.begin(), files.end(), leads.begin(), [](const auto& f) { return leadOf(f.first); });
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return leads[a] != leads[b] ? leads[a] < leads[b] : gameNameLess(files[a].first, files[b].first);
    });
    names_.reserve(files.size());
    listedRegular_.reserve(files.size());
    for (const std::uint32_t i : order) {
        names_.push_back(std::move(files[i].first));
        listedRegular_.push_back(files[i].second);
    }
    std::sort(passedOver_.begin(), passedOver_.end(), [](const Name& a, const Name& b) { return gameNameLess(a, b); });
}

GameFolder::~GameFolder()
{
    closeForReading();
}

std::optional<FileError> GameFolder::openForReading()
{
#ifndef _WIN32
    if (fd_ < 0)
        fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return FileError{.path = folder_, .code = lastError()};
#endif
    return std::nullopt;
}

void GameFolder::closeForReading()
{
#ifndef _WIN32
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
#endif
}

std::string GameFolder::textOf(const Name& name) const
{
#ifdef _WIN32
    return prefix_ + pathText(std::filesystem::path(name));
#else
    return prefix_ + name;
#endif
}

void GameFolder::textOf(std::size_t i, std::string& text) const
{
#ifdef _WIN32
    text = textOf(names_.at(i));
#else
    text.assign(prefix_);
    text.append(names_.at(i));
#endif
}

CodeBlockRead GameFolder::readCodeBlock(std::size_t i) const
{
    const Name& name = names_.at(i);
#ifdef _WIN32
    return ReadCodeBlock(pathOf(name));
#else
    std::array<std::uint8_t, kCodeBlockSize> bytes;
    const ReadResult read = fd_ >= 0 ? readAtIn(fd_, name.c_str(), kCodeBlockOffset, bytes, listedRegular_[i])
                                     : readAt(pathOf(name), kCodeBlockOffset, bytes);
    if (read.error)
        return {.error = FileError{.path = pathOf(name), .code = read.error}};
    return {.block = parseCodeBlock(std::span(bytes).first(read.count))};
#endif
}

}  // namespace zelvaro
