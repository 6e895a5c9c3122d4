/*
 * Lists a folder's game files in a fixed order, reads their code blocks, and works out single
 * changes to the listing; subfolders are listed in a similar way. The constructor filters and
 * sorts what FolderEntries gives, and findName(), changeOf() and apply() depend on that order. The
 * folder's identity, taken while listing, is checked by openForReading() before files are read
 * through the open folder; without that call, readListed() goes by full path. A failed listing is
 * kept as an error with its names cleared.
 */
#include "decoder/game_folder.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "decoder/ascii_case.h"
#include "decoder/name_sort_key.h"

namespace zelvaro {

// The static inside the function gives the whole program one hook, built on first use; the
// reference lets a caller set it.
std::function<void(const std::filesystem::path&)>& beforeFolderOpen()
{
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

namespace {

using Char = std::filesystem::path::value_type;
using Unit = std::make_unsigned_t<Char>;

}  // namespace

// The size check comes first because the units are counted back from the end. "A.RP3" passes, and
// so does a bare ".rp3".
bool isGameFileName(NameView name)
{
    if (name.size() < 4 || name[name.size() - 4] != '.')
        return false;
    return foldedUnit(name[name.size() - 3]) == 'r' && foldedUnit(name[name.size() - 2]) == 'p' && name.back() == '3';
}

bool gameFileNameLess(NameView x, NameView y)
{
    // Names of one folder tend to share long prefixes: pass over equal units
    // before folding the first that differ.
    const std::size_t common = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (x[i] == y[i])
            continue;
        // Units that differ only in case do not decide yet: a later letter or the length goes
        // before case.
        if (foldedUnit(x[i]) != foldedUnit(y[i]))
            return foldedUnit(x[i]) < foldedUnit(y[i]);
    }
    // The shared part is equal but for case here, so the shorter name goes first.
    if (x.size() != y.size())
        return x.size() < y.size();
    // Case decides last, as unsigned units, so that bytes above 0x7F sort after ASCII even where
    // char is signed. Only identical names are left as equal, so each name has one place in the
    // order.
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                        [](Char c, Char d) { return static_cast<Unit>(c) < static_cast<Unit>(d); });
}

namespace {

// Runs `listing`; names that do not fit in memory (or in a listing) make an
// error of the folder's, as a folder that cannot be read does.
template <typename Listing>
std::error_code withinMemory(Listing&& listing)
{
    // Both handlers are empty on purpose: they fall through to the shared return below. Other
    // exceptions pass on to the caller.
    try {
        listing();
        return {};
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return std::make_error_code(std::errc::not_enough_memory);
}

// Where `name` stands or would stand among the first `count` of `names`.
std::size_t placeOf(const NameList& names, NameView name, std::size_t count)
{
    // Names before `low` sort before `name`, and those from `high` on do not. For "d.rp3" among
    // "a.rp3", "c.rp3", "e.rp3", the middle 1 moves `low` to 2, then the middle 2 moves `high` to
    // 2, and 2 is returned. The names must already be in gameFileNameLess() order.
    std::size_t low = 0;
    std::size_t high = std::min(count, names.size());
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (gameFileNameLess(names[middle], name))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

}  // namespace

int findName(const NameList& names, NameView name, std::size_t count)
{
    // placeOf() also gives a place to a missing name, so the entry there must be compared. The
    // comparison is exact: "A.rp3" does not find "a.rp3".
    const std::size_t low = placeOf(names, name, count);
    return low < std::min(count, names.size()) && names[low] == name ? static_cast<int>(low) : -1;
}

GameFolder::GameFolder(const std::filesystem::path& folder) : folder_(folder)
{
    // The text of "folder/x" less the "x": joins exactly as joinInFolder does.
    prefix_ = pathText(joinInFolder(folder_, "x"));
    prefix_.pop_back();

    // An unreadable folder is recorded inside the lambda; only running out of memory comes back as
    // `error`.
    const std::error_code error = withinMemory([&] {
        FolderEntries entries(folder);
        NameView name;
        EntryType type;
        while (entries.next(name, type)) {
            if (!isGameFileName(name))
                continue;
            // Noted before follow() overwrites `type`: a link that leads to a file must not be
            // marked as regular, or the later read would refuse it.
            const bool listedRegular = type == EntryType::regular;
            if (type == EntryType::unresolved)
                type = entries.follow(name);  // a link: what it leads to
            if (type == EntryType::special) {
                // Copied, since `name` holds only until the next call of next(). Special files are
                // kept apart so that they are not read but can still be reported.
                passedOver_.emplace_back(name);
            } else if (type != EntryType::folder) {
                names_.push_back(name, listedRegular);
            }
        }
        identity_ = entries.identity();
        // A listing that broke off is dropped whole, as a partial one would look complete.
        if (entries.error()) {
            names_.clear();
            passedOver_.clear();
            error_ = FileError{.path = folder, .code = entries.error()};
            return;
        }
        sortByName(names_);
        std::sort(passedOver_.begin(), passedOver_.end(),
                  [](const Name& a, const Name& b) { return gameFileNameLess(NameView(a), NameView(b)); });
    });
    if (error) {
        names_.clear();
        passedOver_ = {};
        error_ = FileError{.path = folder, .code = error};
    }
}

GameFolder::~GameFolder()
{
    closeForReading();
}

std::optional<FileError> GameFolder::openForReading()
{
    // A folder already open stays as it is, without a second check of its identity.
    if (open_.isOpen())
        return std::nullopt;
    if (const std::error_code error = open_.open(folder_, identity_))
        return FileError{.path = folder_, .code = error};
    return std::nullopt;
}

void GameFolder::closeForReading()
{
    open_.close();
}

std::string GameFolder::textOf(NameView name) const
{
    std::string text = prefix_;
    appendNameText(text, name);
    return text;
}

void GameFolder::textOf(std::size_t i, std::string& text) const
{
    // Assigning into the caller's string lets its storage be reused from row to row.
    text.assign(prefix_);
    appendNameText(text, names_.at(i));
}

CodeBlockRead GameFolder::readListed(std::size_t i) const
{
    const NameView name = names_.at(i);
    std::array<std::uint8_t, kCodeBlockSize> bytes;
    // Through the open folder, a marked name that has since become a link is refused; by full
    // path, links are followed.
    const ReadResult read = open_.isOpen() ? open_.readAt(name, kCodeBlockOffset, bytes, names_.marked(i))
                                           : readAt(pathOf(name), kCodeBlockOffset, bytes);
    if (read.error)
        return {.error = FileError{.path = pathOf(name), .code = read.error}};
    // Only the first `read.count` bytes were filled, so only they are parsed. If 10 bytes were
    // read, two four-byte codes are whole and the rest stay empty.
    return {.block = parseCodeBlock(std::span(bytes).first(read.count))};
}

GameFolderListing listGameFolder(const std::filesystem::path& folder)
{
    const GameFolder listed(folder);
    GameFolderListing listing;
    listing.error = listed.error();
    listing.files.reserve(listed.names().size());
    for (const NameView name : listed.names())
        listing.files.push_back(listed.pathOf(name));
    for (const auto& name : listed.passedOver())
        listing.passedOver.push_back(listed.pathOf(name));
    return listing;
}

SubfolderListing listSubfolders(const std::filesystem::path& folder, bool withHidden)
{
    SubfolderListing listing;
    FolderEntries entries(folder);
    NameList found;
    const std::error_code error = withinMemory([&] {
        NameView name;
        EntryType type;
        while (entries.next(name, type)) {
            if (!withHidden && name.front() == '.')
                continue;
            // A link to a folder counts as a subfolder.
            if (type == EntryType::unresolved)
                type = entries.follow(name);
            if (type == EntryType::folder)
                found.push_back(name);
        }
        // Sorted inside the guard, so that running out of memory here is reported too.
        if (!entries.error())
            sortByName(found);
    });
    if (const std::error_code why = error ? error : entries.error()) {
        listing.error = FileError{.path = folder, .code = why};
        return listing;
    }
    listing.names = std::move(found);
    return listing;
}

// Compares what stands at `name` now with the listing, and returns nothing when they agree. It
// changes nothing itself; apply() does.
std::optional<GameFolder::NameChange> GameFolder::changeOf(NameView name) const
{
    if (error_ || !isGameFileName(name))
        return std::nullopt;
    const std::size_t row = placeOf(names_, name, names_.size());
    const bool listed = row < names_.size() && names_[row] == name;
    // What the listing takes: files, and links to files or to nothing (a
    // dangling link is listed, and reading it says why); not folders, and
    // not special files, behind a link or not.
    std::error_code error;
    // symlink_status() looks at the link itself. A name that is gone leaves `wanted` false, so a
    // listed one comes out as a removal.
    const auto type = std::filesystem::symlink_status(pathOf(name), error).type();
    bool wanted = !error && type == std::filesystem::file_type::regular;
    if (!error && type == std::filesystem::file_type::symlink) {
        std::error_code gone;
        const auto target = std::filesystem::status(pathOf(name), gone).type();
        wanted = gone || target == std::filesystem::file_type::regular;
    }
    if (wanted == listed)
        return std::nullopt;
    // `row` serves both cases: the entry to erase, or the place to insert. With "a.rp3" and
    // "c.rp3" listed, a new "b.rp3" gives row 1. A link is not marked regular, as in the
    // constructor.
    return NameChange{.row = row, .added = wanted, .regular = type == std::filesystem::file_type::regular};
}

// `change` must come from changeOf() for the same name and an unchanged listing, since an
// insertion or removal in between can shift the row and break the sort order.
void GameFolder::apply(const NameChange& change, NameView name)
{
    if (change.added)
        names_.insert(change.row, name, change.regular);
    else
        names_.erase(change.row);
}

}  // namespace zelvaro
