#include "decoder/game_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <numeric>

#include "decoder/ascii_case.h"

namespace zelvaro {

namespace {

using Char = std::filesystem::path::value_type;
using Unit = std::make_unsigned_t<Char>;

// A unit of a name with ASCII letters in lower case, as unsigned.
Unit folded(Char c)
{
    return asciiLower(static_cast<Unit>(c));
}

// The first folded units of a name packed high to low, zero-padded: of two
// names whose leads differ, the one with the lesser lead comes first in
// gameNameLess order (units are never zero). So it is too of two names'
// leads taken after a folded start that both share.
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

}  // namespace

bool isGameName(NameView name)
{
    if (name.size() < 4 || name[name.size() - 4] != '.')
        return false;
    return folded(name[name.size() - 3]) == 'r' && folded(name[name.size() - 2]) == 'p' && name.back() == '3';
}

bool gameNameLess(NameView x, NameView y)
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

namespace {

// The indices of `names` in gameNameLess order. Sorted by index, so that
// the sort moves numbers; most comparisons are settled by the names' first
// units alone.
std::vector<std::uint32_t> sortedOrder(const NameList& names)
{
    std::vector<std::uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    // Names of one folder often share a start ("Monza qualifying lap 0..."),
    // which would make every lead equal: leads begin after the folded start
    // all names share, where the names first differ.
    std::size_t shared = names.empty() ? 0 : names[0].size();
    for (std::size_t i = 1; i < names.size() && shared > 0; ++i) {
        const NameView name = names[i];
        std::size_t k = 0;
        while (k < shared && k < name.size() && folded(name[k]) == folded(names[0][k]))
            ++k;
        shared = k;
    }
    std::vector<std::uint64_t> leads(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        leads[i] = leadOf(names[i].substr(shared));
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return leads[a] != leads[b] ? leads[a] < leads[b] : gameNameLess(names[a], names[b]);
    });
    return order;
}

}  // namespace

GameFolder::GameFolder(const std::filesystem::path& folder) : folder_(folder)
{
    // The text of "folder/x" less the "x": joins exactly as joinInFolder does.
    prefix_ = pathText(joinInFolder(folder_, "x"));
    prefix_.pop_back();

    FolderEntries entries(folder);
    std::vector<bool> regular;  // per name, in listing order
    NameView name;
    EntryType type;
    while (entries.next(name, type)) {
        if (!isGameName(name))
            continue;
        const bool listedRegular = type == EntryType::regular;
        if (type == EntryType::unresolved)
            type = entries.follow(name);  // a link: what it leads to
        if (type == EntryType::special) {
            passedOver_.emplace_back(name);
        } else if (type != EntryType::folder) {
            names_.push_back(name);
            regular.push_back(listedRegular);
        }
    }
    if (entries.error()) {
        names_.clear();
        passedOver_.clear();
        error_ = FileError{.path = folder, .code = entries.error()};
        return;
    }
    const std::vector<std::uint32_t> order = sortedOrder(names_);
    names_.reorder(order);
    listedRegular_.reserve(order.size());
    for (const std::uint32_t i : order)
        listedRegular_.push_back(regular[i]);
    std::sort(passedOver_.begin(), passedOver_.end(), [](const Name& a, const Name& b) { return gameNameLess(a, b); });
}

GameFolder::~GameFolder()
{
    closeForReading();
}

std::optional<FileError> GameFolder::openForReading()
{
    if (open_.isOpen())
        return std::nullopt;
    if (const std::error_code error = open_.open(folder_))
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
    text.assign(prefix_);
    appendNameText(text, names_.at(i));
}

CodeBlockRead GameFolder::readListed(std::size_t i) const
{
    const NameView name = names_.at(i);
    std::array<std::uint8_t, kCodeBlockSize> bytes;
    const ReadResult read = open_.isOpen() ? open_.readAt(name, kCodeBlockOffset, bytes, listedRegular_[i])
                                           : readAt(pathOf(name), kCodeBlockOffset, bytes);
    if (read.error)
        return {.error = FileError{.path = pathOf(name), .code = read.error}};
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
    NameView name;
    EntryType type;
    while (entries.next(name, type)) {
        if (!withHidden && name.front() == '.')
            continue;
        if (type == EntryType::unresolved)
            type = entries.follow(name);
        if (type == EntryType::folder)
            found.push_back(name);
    }
    if ((listing.error = entries.error()))
        return listing;
    found.reorder(sortedOrder(found));
    listing.names = std::move(found);
    return listing;
}

}  // namespace zelvaro
