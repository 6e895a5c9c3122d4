#include "tools/replace_file.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "tools/replace_platform.h"

namespace zelvaro {

namespace fs = std::filesystem;
using replace::File;

std::chrono::milliseconds& replace::lockWait()
{
    static std::chrono::milliseconds wait = std::chrono::minutes(1);
    return wait;
}

std::filesystem::path oldCopyOf(const fs::path& file)
{
    // FNV-1a over the name's units: the same name gives the same copy on every run.
    std::uint64_t hash = 14695981039346656037ull;
    const fs::path name = file.filename();
    for (const auto unit : name.native()) {
        hash ^= static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<fs::path::value_type>>(unit));
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return file.parent_path() / (std::string(kOldCopyPrefix) + hex);
}

fs::path ReplaceCalls::tempName(const fs::path& folder)
{
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return folder / (std::string(kTempPrefix) + text);
}

ReplaceCalls& systemReplaceCalls()
{
    static ReplaceCalls calls;
    return calls;
}

namespace {

constexpr std::size_t kBlock = 1 << 20;  // a copy of any size takes this much memory

// Copies [start, end) of `from` to the same offsets of `to`, block by block;
// holes are left holes, so a sparse file stays sparse.
std::error_code copyRange(const File& from, const File& to, std::uint64_t start, std::uint64_t end, ReplaceCalls& calls)
{
    std::vector<std::uint8_t> block;
    for (auto [at, stop] : replace::dataRanges(from, start, end)) {
        block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, stop - at)));
        while (at < stop) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), stop - at));
            std::size_t got = 0;
            if (const auto error = replace::readSome(from, at, std::span(block).first(want), got))
                return error;
            if (got == 0)
                return {};  // the file ended early (it shrank): what is there is copied
            if (const auto error = calls.write(to.get(), at, std::span(block).first(got)))
                return error;
            at += got;
        }
    }
    return {};
}

// The folder's entries on disk. Where that cannot be done (a folder we may
// write but not read) the step itself has happened: say so and go on.
void syncFolderOrWarn(const fs::path& folder, ReplaceCalls& calls, ReplaceOutcome& outcome)
{
    if (const auto error = calls.syncFolder(folder); error && !std::ranges::any_of(outcome.warnings, [](const auto& w) {
                                                         return w.starts_with("could not sync the folder");
                                                     }))
        outcome.warnings.push_back("could not sync the folder " + pathText(folder.empty() ? fs::path(".") : folder) +
                                   " (" + error.message() + "); a crash soon may lose the change");
}

// The old mode and capabilities on the file written; what the system would not keep is told.
std::error_code keepModeOrWarn(const File& file, const replace::Existing& existing, const fs::path& target,
                               ReplaceOutcome& outcome)
{
    std::vector<std::string> notKept;
    const std::error_code error = replace::keepMode(file, existing, notKept);
    for (const auto& what : notKept)
        outcome.warnings.push_back(pathText(target) + ": could not keep " + what);
    return error;
}

FileError failure(const fs::path& path, std::error_code code, std::string what = {})
{
    return {.path = path, .code = code, .what = std::move(what)};
}

// `copy`'s `size` bytes as the content of `file`, on disk, holes included:
// emptied first, a hole the failed write filled is a hole again, and the
// blocks that write took are free for the copy.
std::error_code putBack(const File& copy, std::uint64_t size, const File& file, ReplaceCalls& calls)
{
    std::error_code error = calls.truncate(file.get(), 0);
    if (!error)
        error = copyRange(copy, file, 0, size, calls);
    if (!error)
        error = calls.truncate(file.get(), size);
    if (!error)
        error = calls.sync(file.get());
    return error;
}

// Syncs the whole `temp`, renames it over `to` and lets it go (or, with
// `hold`, keeps it open and locked under its new name); on failure it is removed.
std::error_code commitTemp(File& temp, fs::path& tempPath, const fs::path& to, ReplaceCalls& calls, bool hold = false)
{
    std::error_code error = calls.sync(temp.get());
    if (!error)
        error = replace::nameTemp(temp, to.parent_path(), calls, tempPath);
    if (!error && replace::closeBeforeRename() && !temp.close())
        error = lastError();
    if (!error)
        error = calls.rename(tempPath, to);
    // Held until now where the lock guards it, so that no cleanup takes the file for a dead run's.
    if (!error && !hold && !temp.close())
        error = lastError();
    if (error) {
        temp.close();
        replace::removeName(tempPath);
    }
    return error;
}

// Old content that a killed in-place rewrite left in its copy goes back
// first, under the lock of the file (`locked`, when the caller holds it
// already): a copy that a live run holds is that run's, and left to it.
std::optional<FileError> restoreOldCopy(const fs::path& real, ReplaceCalls& calls, ReplaceOutcome& outcome,
                                        const File* locked = nullptr)
{
    const fs::path copyPath = oldCopyOf(real);
    std::error_code ignored;
    if (!locked && !fs::exists(fs::symlink_status(copyPath, ignored)))
        return std::nullopt;
    const fs::path folder = real.parent_path();
    File ownFile;
    std::error_code fileError;
    if (!locked) {
        fileError = replace::openForWriting(real, ownFile);
        if (!fileError)
            fileError = replace::lockForRewrite(ownFile);
        if (fileError && fileError != std::errc::no_such_file_or_directory)
            return failure(real, fileError, "cannot put back its old content: " + fileError.message());
    }
    File copy;
    std::uint64_t size = 0;
    if (const auto error = replace::openDeadCopy(copyPath, copy, size)) {
        if (error == std::errc::no_such_file_or_directory || error == std::errc::device_or_resource_busy)
            return std::nullopt;
        return failure(copyPath, error, "cannot read the copy a killed run left: " + error.message());
    }
    if (!replace::isOurs(copy)) {
        outcome.warnings.push_back(pathText(copyPath) + " is not a copy of ours: left alone");
        return std::nullopt;
    }
    // Without a file the copy has nothing left to restore: it has gone since.
    if (const File& file = locked ? *locked : ownFile; file.isOpen()) {
        if (const std::error_code restored = putBack(copy, size, file, calls))
            return failure(real, restored, "cannot put back its old content: " + restored.message());
        outcome.warnings.push_back("put back the old content of " + pathText(real) +
                                   " from the copy a killed run left (" + pathText(copyPath.filename()) + ")");
    }
    // Removed while held, so that no other run takes it up in between.
    if (const auto error = replace::removeName(copyPath))
        return failure(copyPath, error);
    copy.close();
    syncFolderOrWarn(folder, calls, outcome);
    return std::nullopt;
}

// In place, so that every name of the file sees the new content and its
// owner stays; a complete copy of the old content lies beside it meanwhile.
ReplaceOutcome rewriteInPlace(const fs::path& target, const fs::path& real, const replace::Existing& existing,
                              std::span<const std::uint8_t> bytes, ReplaceCalls& calls, ReplaceOptions options)
{
    ReplaceOutcome outcome;
    const fs::path folder = real.parent_path();
    File file, old;
    std::uint64_t oldSize = 0;
    if (const auto error = replace::openForWriting(real, file))
        return {failure(target, error)};
    // One rewrite of a file at a time: another's copy is never taken for a killed run's, nor the file mid-write for old
    // content.
    if (const auto error = replace::lockForRewrite(file))
        return {failure(target, error,
                        error == std::errc::device_or_resource_busy ? "another program holds it for writing; try again"
                                                                    : error.message())};
    if (auto error = restoreOldCopy(real, calls, outcome, &file))
        return {std::move(error), std::move(outcome.warnings)};
    if (const auto error = replace::openForReading(real, old, oldSize))
        return {failure(target, error, "cannot read it to keep a copy of its old content: " + error.message()),
                std::move(outcome.warnings)};

    // 1. The copy, whole on disk under its fixed name before the file is touched,
    // held until its name is removed.
    const fs::path copyPath = oldCopyOf(real);
    replace::removeDeadTemps(folder);
    File held;
    {
        fs::path tempPath;
        std::error_code error = replace::createTemp(folder, calls, held, tempPath);
        if (error)
            return {failure(target, error), std::move(outcome.warnings)};
        error = copyRange(old, held, 0, oldSize, calls);
        if (!error)
            error = calls.truncate(held.get(), oldSize);
        if (!error)
            error = commitTemp(held, tempPath, copyPath, calls, true);
        else
            replace::removeName(tempPath);
        // Not named yet: whatever stands at the copy's name is not ours to remove.
        if (error) {
            return {failure(target, error, "cannot keep a copy of its old content: " + error.message()),
                    std::move(outcome.warnings)};
        }
    }

    // A folder we may write but not read cannot be synced: the copy is there, with the warning the replacement gives.
    syncFolderOrWarn(folder, calls, outcome);

    // 2. The new content.
    const bool keepTail = options.keepTail && oldSize > bytes.size();
    std::error_code error = calls.write(file.get(), 0, bytes);
    if (!error && !keepTail)
        error = calls.truncate(file.get(), bytes.size());
    if (!error)
        error = keepModeOrWarn(file, existing, target, outcome);
    if (!error)
        error = calls.sync(file.get());
    if (error) {
        // A full disk, say: the old content goes back, and its copy with it.
        File copy;
        std::uint64_t size = 0;
        std::error_code restored = replace::openForReading(copyPath, copy, size);
        if (!restored)
            restored = putBack(copy, size, file, calls);
        if (!restored)
            replace::removeName(copyPath);
        return {
            failure(target, error,
                    restored ? error.message() + "; its old content is kept in " + pathText(copyPath) : std::string()),
            std::move(outcome.warnings)};
    }
    outcome.keptBytes = keepTail ? oldSize - bytes.size() : 0;

    // 3. The copy has done its work: its name goes while it is held, then the file's lock.
    old.close();
    if (const auto removed = replace::removeName(copyPath))
        outcome.warnings.push_back("could not remove " + pathText(copyPath) + ": " + removed.message());
    held.close();
    if (!file.close())
        return {failure(target, lastError()), std::move(outcome.warnings)};
    syncFolderOrWarn(folder, calls, outcome);
    return outcome;
}

}  // namespace

ReplaceOutcome replaceFile(const fs::path& target, std::span<const std::uint8_t> bytes, ReplaceCalls& calls,
                           ReplaceOptions options)
{
    fs::path real;
    if (auto error = replace::resolveLinks(target, real))
        return {std::move(error)};
    ReplaceOutcome outcome;
    if (auto error = restoreOldCopy(real, calls, outcome))
        return {std::move(error), std::move(outcome.warnings)};
    replace::Existing existing;
    if (const auto error = replace::inspect(real, existing))
        return {failure(target, error), std::move(outcome.warnings)};

    const auto withWarnings = [&outcome](ReplaceOutcome done) {
        // The old copy is looked at twice (before and under the lock): what it said once is said once.
        for (auto& warning : done.warnings)
            if (std::find(outcome.warnings.begin(), outcome.warnings.end(), warning) == outcome.warnings.end())
                outcome.warnings.push_back(std::move(warning));
        done.warnings = std::move(outcome.warnings);
        return done;
    };
    // A new file that could not be given the old one's owner finds that out in takeAttributes(), below.
    if (existing.exists && existing.linkedElsewhere)
        return withWarnings(rewriteInPlace(target, real, existing, bytes, calls, options));

    const fs::path folder = real.parent_path();
    replace::removeDeadTemps(folder);
    File temp;
    fs::path tempPath;
    std::error_code error = replace::createTemp(folder, calls, temp, tempPath);
    if (error)
        return withWarnings({failure(target, error)});
    bool keepable = true;
    error = replace::takeAttributes(temp, real, existing, keepable);
    if (!error && !keepable) {
        // What a new file cannot carry (another's owner, attributes we may not set) stays on the old one.
        temp.close();
        replace::removeName(tempPath);
        return withWarnings(rewriteInPlace(target, real, existing, bytes, calls, options));
    }
    if (!error)
        error = calls.write(temp.get(), 0, bytes);
    if (!error && options.keepTail && existing.size > bytes.size()) {
        File old;
        std::uint64_t oldSize = 0;
        error = replace::openForReading(real, old, oldSize);
        if (!error)
            error = copyRange(old, temp, bytes.size(), oldSize, calls);
        if (!error)
            error = calls.truncate(temp.get(), std::max<std::uint64_t>(oldSize, bytes.size()));
        outcome.keptBytes = oldSize > bytes.size() ? oldSize - bytes.size() : 0;
    }
    if (!error)
        error = keepModeOrWarn(temp, existing, target, outcome);
    if (!error)
        error = commitTemp(temp, tempPath, real, calls);
    else
        replace::removeName(tempPath);
    if (error)
        return withWarnings({failure(target, error)});
    syncFolderOrWarn(folder, calls, outcome);
    return withWarnings({.keptBytes = outcome.keptBytes});
}

std::optional<FileError> makeFolders(const std::filesystem::path& folder)
{
    std::filesystem::path real;
    if (auto refused = replace::resolveLinks(folder, real))
        return refused;
    std::error_code error;
    std::filesystem::create_directories(real, error);
    if (error)
        return FileError{.path = folder, .code = error};
    return std::nullopt;
}

}  // namespace zelvaro
