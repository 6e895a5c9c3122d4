// Replacing a file whole or not at all: links, hard links, modes, owners,
// temporaries, killed runs, full disks, and the order of the syncs.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include "decoder/signature_table.h"
#include "demo/demo_data.h"
#include "support/temp_dir.h"
#include "tools/replace_file.h"
#include "tools/replace_platform.h"
#include "tools/table_tools.h"

#ifdef __linux__
// Every fsync the code under test makes comes here first (the link wraps it).
extern "C" int __real_fsync(int fd);
static std::atomic<int> fsyncCalls{0};
extern "C" int __wrap_fsync(int fd)
{
    ++fsyncCalls;
    return __real_fsync(fd);
}
// And every fchmod: a test plays a file system that has no modes (FAT over FUSE answers ENOSYS).
extern "C" int __real_fchmod(int fd, mode_t mode);
static std::atomic<int> fchmodError{0};
extern "C" int __wrap_fchmod(int fd, mode_t mode)
{
    if (const int error = fchmodError.load()) {
        errno = error;
        return -1;
    }
    return __real_fchmod(fd, mode);
}
// And every access(): a test changes the disk just after the check it makes.
extern "C" int __real_access(const char* path, int mode);
static std::function<void()> afterAccessCheck;
extern "C" int __wrap_access(const char* path, int mode)
{
    const int result = __real_access(path, mode);
    if (afterAccessCheck)
        std::exchange(afterAccessCheck, nullptr)();
    return result;
}
#endif

namespace zelvaro {
namespace {

using demo::Bytes;
using testing::readBytes;
using testing::snapshot;
using testing::TempDir;

// `name` in `d` holding `bytes`, with a second hard link `other`; the reason
// to skip where the file system makes no hard links.
std::optional<std::string> withSecondName(const TempDir& d, const char* name, const char* other, const Bytes& bytes)
{
    demo::writeFile(d / name, bytes);
    std::error_code error;
    std::filesystem::create_hard_link(d / name, d / other, error);
    return error ? std::optional("no hard links here: " + error.message()) : std::nullopt;
}

TEST(ReplaceFileTest, WholeOrNotAtAll)
{
    TempDir d;
    const Bytes first(10, 1), second(3, 2);
    ASSERT_FALSE(replaceFile(d / "t.sig", first).error);
    EXPECT_EQ(readBytes(d / "t.sig"), first);
    ASSERT_FALSE(replaceFile(d / "t.sig", second).error);
    EXPECT_EQ(readBytes(d / "t.sig"), second);
    EXPECT_EQ(snapshot(d.path()).size(), 1u) << "no temporary file is left";

    std::filesystem::create_directory(d / "folder");
    const auto before = snapshot(d.path());
    EXPECT_TRUE(replaceFile(d / "folder", first).error);
    EXPECT_TRUE(replaceFile(d / "missing" / "t.sig", first).error);
    EXPECT_EQ(snapshot(d.path()), before);
}

std::vector<std::string> ourTemps(const std::filesystem::path& folder)
{
    std::vector<std::string> temps;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(kTempPrefix))
            temps.push_back(entry.path().filename().string());
    return temps;
}

TEST(ReplaceFileTest, LinksAreFollowedAndStay)
{
    if (!testing::symlinksWork())
        GTEST_SKIP() << testing::kNoSymlinks;
    TempDir d;
    std::filesystem::create_directories(d / "out");
    std::filesystem::create_directories(d / "other");
    demo::writeFile(d / "other" / "real.sig", Bytes(8, 1));
    std::filesystem::create_symlink("../other/real.sig", d / "out" / "aero.sig");
    std::filesystem::create_symlink("../other/new.sig", d / "out" / "dangling.sig");

    ASSERT_FALSE(replaceFile(d / "out" / "aero.sig", Bytes(4, 2)).error);
    ASSERT_FALSE(replaceFile(d / "out" / "dangling.sig", Bytes(4, 3)).error);
    EXPECT_TRUE(std::filesystem::is_symlink(d / "out" / "aero.sig"));
    EXPECT_TRUE(std::filesystem::is_symlink(d / "out" / "dangling.sig"));
    EXPECT_EQ(readBytes(d / "other" / "real.sig"), Bytes(4, 2));
    EXPECT_EQ(readBytes(d / "other" / "new.sig"), Bytes(4, 3)) << "a dangling link's target is made";
    EXPECT_TRUE(ourTemps(d / "out").empty());
    EXPECT_TRUE(ourTemps(d / "other").empty());
}

TEST(ReplaceFileTest, EveryHardLinkSeesTheNewContent)
{
    TempDir d;
    if (const auto skip = withSecondName(d, "aero.sig", "backup.sig", Bytes(404, 1)))
        GTEST_SKIP() << *skip;
    ASSERT_FALSE(replaceFile(d / "aero.sig", Bytes(44, 2)).error);
    EXPECT_EQ(readBytes(d / "backup.sig"), Bytes(44, 2));
    EXPECT_TRUE(ourTemps(d.path()).empty());
}

#ifndef _WIN32
TEST(ReplaceFileTest, PermissionBitsAndOwnerStay)
{
    namespace fs = std::filesystem;
    TempDir d;
    // The set-id and sticky bits too, which a change of owner clears and the mode must bring back.
    for (const auto mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755), fs::perms(0604), fs::perms(04755),
                            fs::perms(02775), fs::perms(01777)}) {
        demo::writeFile(d / "t.sig", Bytes(4, 1));
        fs::permissions(d / "t.sig", mode);
        ASSERT_FALSE(replaceFile(d / "t.sig", Bytes(4, 2)).error);
        EXPECT_EQ(fs::status(d / "t.sig").permissions(), mode) << std::oct << static_cast<int>(mode);
    }
    // A file that replaces none gets what any new file gets, whatever the umask.
    for (const auto& [umask, mode] : {std::pair{mode_t{022}, fs::perms(0644)}, std::pair{mode_t{0}, fs::perms(0666)},
                                      std::pair{mode_t{077}, fs::perms(0600)}}) {
        const mode_t mask = ::umask(umask);
        const auto made = replaceFile(d / "new.sig", Bytes(4, 2));
        ::umask(mask);
        ASSERT_FALSE(made.error);
        EXPECT_EQ(fs::status(d / "new.sig").permissions(), mode) << std::oct << umask;
        fs::remove(d / "new.sig");
    }

    if (::geteuid() != 0)
        return;  // only root may give a file away
    ASSERT_EQ(::chown((d / "t.sig").c_str(), 65534, 65534), 0);
    ASSERT_FALSE(replaceFile(d / "t.sig", Bytes(4, 3)).error);
    struct stat after {};
    ASSERT_EQ(::stat((d / "t.sig").c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
}

#endif

// A rewrite that finds another run's lock waits for it, a bounded time: then
// it answers busy, and once the lock is let go it takes it.
TEST(ReplaceFileTest, AHeldLockIsWaitedForThenAnsweredBusy)
{
    TempDir d;
    demo::writeFile(d / "t.sig", Bytes(4, 1));
    replace::File holder, waiter;
    ASSERT_FALSE(replace::openForWriting(d / "t.sig", holder));
    ASSERT_FALSE(replace::openForWriting(d / "t.sig", waiter));
    ASSERT_FALSE(replace::lockForRewrite(holder));
    const auto minute = std::exchange(replace::lockWait(), std::chrono::milliseconds(50));
    EXPECT_EQ(replace::lockForRewrite(waiter), std::errc::device_or_resource_busy);
    holder.close();
    EXPECT_FALSE(replace::lockForRewrite(waiter));
    replace::lockWait() = minute;
    EXPECT_EQ(minute, std::chrono::minutes(1));
}

#ifdef __linux__
// A link put in the file's place after it was checked, before it is opened
// for an in-place rewrite, is not written through.
TEST(ReplaceFileTest, ALinkSwappedInBeforeTheOpenIsNotWrittenThrough)
{
    TempDir d;
    demo::writeFile(d / "victim", Bytes(4, 6));
    demo::writeFile(d / "t.sig", Bytes(4, 1));
    std::filesystem::create_hard_link(d / "t.sig", d / "u.sig");  // so rewritten in place
    afterAccessCheck = [&] {
        std::filesystem::create_symlink(d / "victim", d / "swap");
        std::filesystem::rename(d / "swap", d / "t.sig");
    };
    const ReplaceOutcome outcome = replaceFile(d / "t.sig", Bytes(4, 2));
    afterAccessCheck = nullptr;
    EXPECT_TRUE(outcome.error);
    EXPECT_EQ(readBytes(d / "victim"), Bytes(4, 6));
}
#endif

#ifdef _WIN32
// A link swapped in after the path was checked is not written through: the
// file is opened as itself, never as what a link there leads to.
TEST(ReplaceFileTest, ALinkSwappedInAfterTheCheckIsNotWrittenThrough)
{
    if (!testing::symlinksWork())
        GTEST_SKIP() << "no symbolic links here";
    TempDir d;
    demo::writeFile(d / "victim", Bytes(4, 6));
    std::filesystem::create_hard_link(d / "victim", d / "victim's other name");  // rewritten in place, if at all
    std::filesystem::create_symlink(d / "victim", d / "t.sig");
    auto& reparse = replace::reparsePointCall();
    const auto systemReparse = reparse;
    reparse = [](const std::filesystem::path&) { return false; };  // what the check saw, before the swap
    const ReplaceOutcome outcome = replaceFile(d / "t.sig", Bytes(4, 2));
    reparse = systemReparse;
    EXPECT_TRUE(outcome.error);
    EXPECT_EQ(readBytes(d / "victim"), Bytes(4, 6));
}

// A copy that a live run holds (it is writing it) is that run's: another
// run neither reports it unreadable nor puts it back.
TEST(ReplaceFileTest, ALiveRunsCopyIsLeftToIt)
{
    TempDir d;
    demo::writeFile(d / "t.sig", Bytes(404, 1));
    const auto copy = oldCopyOf(d / "t.sig");
    demo::writeFile(copy, Bytes(404, 9));
    const HANDLE held = CreateFileW(copy.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const ReplaceOutcome outcome = replaceFile(d / "t.sig", Bytes(4, 2));
    CloseHandle(held);
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    EXPECT_TRUE(outcome.warnings.empty()) << outcome.warnings.front();
    EXPECT_EQ(readBytes(d / "t.sig"), Bytes(4, 2));
    EXPECT_EQ(readBytes(copy), Bytes(404, 9));
}

// Another user may have made c:\zelvaro\ before the player: a folder (or a
// file) that someone else owns is not written into. Wine has one user, so
// the owners come through the seam.
TEST(ReplaceFileTest, AFolderAnotherUserOwnsIsRefused)
{
    TempDir d;
    const TuningParameter& aero = *findParameter("aero");
    demo::writeSamples(d.path(), demo::makeTables(3), aero);
    auto& lookup = replace::ownerLookup();
    const auto system = lookup;
    struct Case {
        const char* folderOwner;
        bool written;
    };
    const Case cases[] = {
        {"S-1-5-21-1-2-3-1001", false},  // another user
        {"S-1-5-21-1-2-3-1000", true},   // the player
        {"S-1-5-32-544", true},          // Administrators, as an elevated player makes it
    };
    for (const auto& c : cases) {
        lookup.self = [] { return std::optional<std::string>("S-1-5-21-1-2-3-1000"); };
        lookup.ownerOf = [&](const std::filesystem::path& path) -> std::optional<std::string> {
            return path == d.path() ? c.folderOwner : "S-1-5-21-1-2-3-1000";
        };
        std::filesystem::remove(d / "aero.sig");
        const ToolOutcome outcome = BuildAeroTable(d.path());
        lookup = system;
        EXPECT_EQ(!outcome.error, c.written) << c.folderOwner;
        EXPECT_EQ(std::filesystem::exists(d / "aero.sig"), c.written) << c.folderOwner;
        if (outcome.error) {
            EXPECT_NE(outcome.error->reason().find("belongs to another user"), std::string::npos)
                << outcome.error->reason();
        }
    }
}

// A link or junction at the output or at its folder is never written
// through (anyone may make c:\zelvaro\ one before the player); one further
// up is followed when the player or the system made it. Wine cannot make
// one, so the system's answers come through the seams.
TEST(ReplaceFileTest, JunctionsAreWrittenThroughOnlyWhereThePlayerMadeThem)
{
    namespace fs = std::filesystem;
    TempDir d;
    fs::create_directories(d / "up" / "out");
    const fs::path file = d / "up" / "out" / "t.sig";
    const std::string player = "S-1-5-21-1-2-3-1000";
    struct Case {
        const char* what;
        fs::path junction;
        const char* owner;
        bool written;
    };
    const Case cases[] = {
        {"the file", file, "S-1-5-21-1-2-3-1000", false},
        {"its folder", d / "up" / "out", "S-1-5-21-1-2-3-1000", false},
        {"further up, the player's", d / "up", "S-1-5-21-1-2-3-1000", true},
        {"further up, the system's", d / "up", "S-1-5-18", true},
        {"further up, another user's", d / "up", "S-1-5-21-1-2-3-1001", false},
    };
    auto& reparse = replace::reparsePointCall();
    auto& lookup = replace::ownerLookup();
    const auto systemReparse = reparse;
    const auto systemLookup = lookup;
    for (const auto& c : cases) {
        demo::writeFile(file, Bytes(4, 1));
        reparse = [&](const fs::path& path) { return path == c.junction; };
        lookup.self = [&] { return std::optional<std::string>(player); };
        lookup.ownerOf = [&](const fs::path& path) -> std::optional<std::string> {
            return path == c.junction ? c.owner : player;
        };
        const ReplaceOutcome outcome = replaceFile(file, Bytes(4, 2));
        reparse = systemReparse;
        lookup = systemLookup;
        EXPECT_EQ(!outcome.error, c.written) << c.what;
        EXPECT_EQ(readBytes(file), c.written ? Bytes(4, 2) : Bytes(4, 1)) << c.what;
        if (outcome.error) {
            EXPECT_NE(outcome.error->reason().find("is a link or junction"), std::string::npos)
                << outcome.error->reason();
        }
    }
}

// The rename is written through: it returns once the new name is on disk
// (invisible under wine, so seen at the call).
TEST(ReplaceFileTest, TheRenameIsWrittenThrough)
{
    TempDir d;
    demo::writeFile(d / "t.sig", Bytes(4, 1));
    auto& move = replace::moveFileCall();
    const auto system = move;
    std::vector<unsigned> flags;
    move = [&](const std::filesystem::path& from, const std::filesystem::path& to, unsigned f) {
        flags.push_back(f);
        return system(from, to, f);
    };
    const ReplaceOutcome outcome = replaceFile(d / "t.sig", Bytes(4, 2));
    move = system;
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags.front() & MOVEFILE_WRITE_THROUGH, unsigned(MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(flags.front() & MOVEFILE_REPLACE_EXISTING, unsigned(MOVEFILE_REPLACE_EXISTING));
}

#endif

// A file the player made read-only (its mode, or Windows' read-only
// attribute) is not replaced: the replacement says so and leaves nothing.
TEST(ReplaceFileTest, ReadOnlyFileIsNotReplaced)
{
#ifndef _WIN32
    if (!testing::permissionsApply())
        GTEST_SKIP() << "running as root: permission bits do not stop writes";
#endif
    TempDir d;
    demo::writeFile(d / "t.sig", Bytes(4, 1));
    std::filesystem::permissions(d / "t.sig", std::filesystem::perms(0444));
    const auto error = replaceFile(d / "t.sig", Bytes(4, 2)).error;
    std::filesystem::permissions(d / "t.sig", std::filesystem::perms(0644));  // so that it can be removed
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, std::errc::permission_denied);
    EXPECT_EQ(readBytes(d / "t.sig"), Bytes(4, 1));
    EXPECT_TRUE(ourTemps(d.path()).empty());
}

TEST(ReplaceFileTest, DeadRunsTemporaryFilesGoLiveOnesStay)
{
    TempDir d;
    const std::string dead = std::string(kTempPrefix) + "00000000000000aa";
    const std::string live = std::string(kTempPrefix) + "00000000000000bb";
    demo::writeFile(d / dead, Bytes(100, 0x5A));
    demo::writeFile(d / live, Bytes(50, 0x5A));
    // A live run holds its temporary file: locked on POSIX; on Windows open,
    // with the sharing its own rename needs.
#ifdef _WIN32
    const HANDLE held = CreateFileW((d / live).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto release = [held] { CloseHandle(held); };
#else
    const int held = ::open((d / live).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto release = [held] { ::close(held); };
#endif
    ASSERT_FALSE(replaceFile(d / "t.sig", Bytes(4, 2)).error);
    EXPECT_EQ(ourTemps(d.path()), std::vector<std::string>{live});
    release();
    // Not marked for deletion meanwhile either (Windows ends such a file with its last handle).
    EXPECT_EQ(ourTemps(d.path()), std::vector<std::string>{live});
    ASSERT_FALSE(replaceFile(d / "t.sig", Bytes(4, 3)).error);
    EXPECT_TRUE(ourTemps(d.path()).empty());
}

TEST(ReplaceFileTest, AnyNameTheFileSystemTakes)
{
    TempDir d;
    const std::string longest = std::string(251, 'a') + ".sig";  // 255 bytes
    demo::writeFile(d / longest, Bytes(4, 1));
    ASSERT_FALSE(replaceFile(d / longest, Bytes(4, 2)).error);
    EXPECT_EQ(readBytes(d / longest), Bytes(4, 2));
}

// Records each step of a replacement, can make one fail, and checks that
// what a rename moves into place is already whole.
class RecordingCalls : public ReplaceCalls {
public:
    std::vector<std::string> steps;
    std::string failing;
    Bytes expected;

    std::error_code write(NativeFile f, std::uint64_t offset, std::span<const std::uint8_t> bytes) override
    {
        return step("write", [&] { return ReplaceCalls::write(f, offset, bytes); });
    }
    std::error_code truncate(NativeFile f, std::uint64_t size) override
    {
        return step("truncate", [&] { return ReplaceCalls::truncate(f, size); });
    }
    std::error_code sync(NativeFile f) override
    {
        return step("sync", [&] { return ReplaceCalls::sync(f); });
    }
    std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        EXPECT_EQ(readBytes(from), expected);
        return step("rename", [&] { return ReplaceCalls::rename(from, to); });
    }
    std::error_code syncFolder(const std::filesystem::path& folder) override
    {
        return step("syncFolder", [&] { return ReplaceCalls::syncFolder(folder); });
    }

private:
    template <typename Real>
    std::error_code step(const std::string& name, Real real)
    {
        steps.push_back(name);
        return name == failing ? std::make_error_code(std::errc::io_error) : real();
    }
};

TEST(ReplaceFileTest, EachSyncComesBeforeTheStepThatReliesOnIt)
{
    TempDir d;
    RecordingCalls calls;
    calls.expected = Bytes(404, 2);
    demo::writeFile(d / "t.sig", Bytes(404, 1));
    ASSERT_FALSE(replaceFile(d / "t.sig", calls.expected, calls).error);
    EXPECT_EQ(calls.steps, (std::vector<std::string>{"write", "sync", "rename", "syncFolder"}));

    // In place, for a file with another name: the content is whole on disk before we return.
    std::error_code error;
    std::filesystem::create_hard_link(d / "t.sig", d / "u.sig", error);
    if (!error) {
        calls.steps.clear();
        calls.expected = Bytes(404, 2);  // what the copy that the rename names holds: the old content
        ASSERT_FALSE(replaceFile(d / "t.sig", Bytes(44, 3), calls).error);
        EXPECT_EQ(calls.steps,
                  (std::vector<std::string>{"write", "truncate", "sync", "rename", "syncFolder",  // the copy
                                            "write", "truncate", "sync",                          // the file itself
                                            "syncFolder"}));                                      // the copy gone
        EXPECT_EQ(readBytes(d / "u.sig"), Bytes(44, 3));
    }
}

TEST(ReplaceFileTest, AFailedStepLeavesTheOldFileAndNoTemporary)
{
    for (const char* step : {"write", "sync", "rename"}) {
        TempDir d;
        demo::writeFile(d / "t.sig", Bytes(404, 1));
        RecordingCalls calls;
        calls.failing = step;
        calls.expected = Bytes(404, 2);
        const auto error = replaceFile(d / "t.sig", calls.expected, calls).error;
        ASSERT_TRUE(error) << step;
        EXPECT_EQ(error->code, std::errc::io_error) << step;
        EXPECT_EQ(readBytes(d / "t.sig"), Bytes(404, 1)) << step;
        EXPECT_TRUE(ourTemps(d.path()).empty()) << step;
        EXPECT_EQ(calls.steps.back(), step) << "nothing follows a failed step";
    }
}

// A killed in-place rewrite leaves a whole copy of the old content; the
// next run puts it back before anything else, and says so.
TEST(ReplaceFileTest, AKilledInPlaceRewriteIsPutRightByTheNextRun)
{
    TempDir d;
    if (const auto skip = withSecondName(d, "t.sig", "u.sig", Bytes(404, 1)))
        GTEST_SKIP() << *skip;
    // What a kill between the in-place write and its truncation leaves.
    demo::writeFile(oldCopyOf(d / "t.sig"), Bytes(404, 1));
    Bytes torn(404, 1);
    std::fill(torn.begin(), torn.begin() + 44, 9);
    demo::writeFile(d / "u.sig", torn);

    // The next run fails at once (a full disk, say): the old content is back regardless.
    RecordingCalls calls;
    calls.expected = Bytes(404, 1);
    calls.failing = "rename";  // the copy this run would make
    const ReplaceOutcome failed = replaceFile(d / "t.sig", Bytes(44, 3), calls);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(readBytes(d / "u.sig"), Bytes(404, 1));
    // The old content is on disk before the copy that holds it goes.
    const auto copyGone = std::find(calls.steps.begin(), calls.steps.end(), "syncFolder");
    ASSERT_NE(copyGone, calls.steps.begin());
    EXPECT_EQ(*std::prev(copyGone), "sync") << ::testing::PrintToString(calls.steps);
    ASSERT_EQ(failed.warnings.size(), 1u);
    EXPECT_NE(failed.warnings.front().find("put back the old content of"), std::string::npos) << failed.warnings[0];
    EXPECT_FALSE(std::filesystem::exists(oldCopyOf(d / "t.sig")));

    const ReplaceOutcome done = replaceFile(d / "t.sig", Bytes(44, 3));
    ASSERT_FALSE(done.error) << done.error->message();
    EXPECT_TRUE(done.warnings.empty());
    EXPECT_EQ(readBytes(d / "u.sig"), Bytes(44, 3));
    EXPECT_EQ(snapshot(d.path()).size(), 2u) << "no copy or temporary is left";
}

#ifndef _WIN32
// A copy at our copy's name that another user made (anyone may write a
// shared folder) is not ours to put back over the file: it is named and left alone.
TEST(ReplaceFileTest, AnotherUsersCopyIsNeverPutBack)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    TempDir d;
    if (const auto skip = withSecondName(d, "t.sig", "u.sig", Bytes(404, 1)))
        GTEST_SKIP() << *skip;
    demo::writeFile(oldCopyOf(d / "t.sig"), Bytes(404, 7));
    ASSERT_EQ(::chown(oldCopyOf(d / "t.sig").c_str(), 65534, 65534), 0);
    // A run that fails once it has looked at the copy shows what it did with it.
    RecordingCalls calls;
    calls.expected = Bytes(404, 1);
    calls.failing = "rename";
    const ReplaceOutcome failed = replaceFile(d / "t.sig", Bytes(44, 3), calls);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(readBytes(d / "u.sig"), Bytes(404, 1));
    ASSERT_EQ(failed.warnings.size(), 1u) << failed.warnings.back();
    EXPECT_NE(failed.warnings.front().find("is not a copy of ours: left alone"), std::string::npos)
        << failed.warnings.front();
    EXPECT_EQ(readBytes(oldCopyOf(d / "t.sig")), Bytes(404, 7));
}

#endif

// A full disk while the file itself is written: the old content stays
// whole, byte for byte, the holes of a sparse one too (where the new bytes landed).
TEST(ReplaceFileTest, AFailedInPlaceWriteLeavesTheOldContent)
{
    Bytes sparse(8196, 0);
    std::fill(sparse.begin() + 8192, sparse.end(), 1);
    for (const auto& [step, old] : {std::pair{"write", Bytes(404, 1)},
                                    {"truncate", Bytes(404, 1)},
                                    {"sync", Bytes(404, 1)},
                                    {"sync", sparse},
                                    {"truncate", sparse}}) {
        TempDir d;
        {
            // Written past its end: a hole where the file system makes them.
            std::ofstream out(d / "t.sig", std::ios::binary);
            const std::size_t from = old == sparse ? 8192 : 0;
            out.seekp(static_cast<std::streamoff>(from));
            out.write(reinterpret_cast<const char*>(old.data() + from),
                      static_cast<std::streamsize>(old.size() - from));
        }
        std::error_code linkError;
        std::filesystem::create_hard_link(d / "t.sig", d / "u.sig", linkError);
        if (linkError)
            GTEST_SKIP() << "no hard links here: " << linkError.message();
        // Fails the step when it comes the second time: the first is the copy's.
        struct SecondTimeFails : RecordingCalls {
            std::error_code write(NativeFile f, std::uint64_t o, std::span<const std::uint8_t> b) override
            {
                return fails("write") ? std::make_error_code(std::errc::no_space_on_device)
                                      : RecordingCalls::write(f, o, b);
            }
            std::error_code truncate(NativeFile f, std::uint64_t size) override
            {
                return fails("truncate") ? std::make_error_code(std::errc::no_space_on_device)
                                         : RecordingCalls::truncate(f, size);
            }
            std::error_code sync(NativeFile f) override
            {
                return fails("sync") ? std::make_error_code(std::errc::no_space_on_device) : RecordingCalls::sync(f);
            }
            bool fails(const std::string& name) { return name == which && ++seen[name] == 2; }
            std::string which;
            std::map<std::string, int> seen;
        } calls;
        calls.which = step;
        calls.expected = old;
        const ReplaceOutcome outcome = replaceFile(d / "t.sig", Bytes(500, 3), calls);
        ASSERT_TRUE(outcome.error) << step;
        EXPECT_EQ(outcome.error->code, std::errc::no_space_on_device) << step;
        EXPECT_EQ(readBytes(d / "u.sig"), old) << step << (old == sparse ? " (sparse)" : "");
        EXPECT_FALSE(std::filesystem::exists(oldCopyOf(d / "t.sig"))) << step;
    }
}

// The temporary's name cannot be guessed, but a file or a link planted at
// it is never written or followed: another name is taken.
TEST(ReplaceFileTest, APlantedTemporaryIsNeverUsed)
{
    TempDir d;
    const auto planted = d / (std::string(kTempPrefix) + "0123456789abcdef");
    const auto link = d / (std::string(kTempPrefix) + "fedcba9876543210");
    demo::writeFile(planted, Bytes(8, 5));
    demo::writeFile(d / "victim", Bytes(8, 6));
    const bool links = testing::symlinksWork();
    if (links)
        std::filesystem::create_symlink(d / "victim", link);
    struct Planted : ReplaceCalls {
        std::vector<std::filesystem::path> names;
        bool unnamed = true;
        std::filesystem::path tempName(const std::filesystem::path& folder) override
        {
            if (names.empty())
                return ReplaceCalls::tempName(folder);
            auto name = names.front();
            names.erase(names.begin());
            return name;
        }
        bool unnamedTemporary() override { return unnamed; }
    } calls;
#ifndef _WIN32
    // A live run's: held, so that the cleanup leaves it.
    const int held = ::open(planted.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
#endif
    // Named when it is whole, or from the start where the file system
    // cannot make it unnamed.
    for (const bool unnamed : {true, false}) {
        calls.names = {planted, link};
        calls.unnamed = unnamed;
        ASSERT_FALSE(replaceFile(d / "t.sig", Bytes(4, 2), calls).error) << unnamed;
        EXPECT_EQ(readBytes(d / "t.sig"), Bytes(4, 2)) << unnamed;
        EXPECT_EQ(readBytes(d / "victim"), Bytes(8, 6)) << unnamed;
#ifndef _WIN32
        EXPECT_EQ(readBytes(planted), Bytes(8, 5)) << unnamed;
#endif
        std::filesystem::remove(d / "t.sig");
    }
#ifndef _WIN32
    ::close(held);
#endif
}

// Builds of one table at once all succeed, and readers never make them fail.
TEST(ReplaceFileTest, ConcurrentRunsAllSucceed)
{
    TempDir d;
    const auto set = demo::makeTables(3);
    const TuningParameter& aero = *findParameter("aero");
    demo::writeSamples(d.path(), set, aero);
    std::atomic<int> failures{0};
    std::atomic<bool> building{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i)
                if (const auto outcome = BuildAeroTable(d.path()); outcome.error) {
                    ADD_FAILURE() << outcome.error->message();
                    ++failures;
                }
        });
    std::thread reader([&] {
        while (building)
            LookUpSetting(aero, set.code(aero, 1), d.path());
    });
    for (auto& t : threads)
        t.join();
    building = false;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(readBytes(d / "aero.sig"), set.of(aero));
}

// In-place rewrites of one file at once: none takes another's copy for a
// killed run's (and puts back old content under a run that succeeded).
TEST(ReplaceFileTest, ConcurrentInPlaceRewritesKeepEachOthersCopies)
{
    TempDir d;
    if (const auto skip = withSecondName(d, "t.sig", "u.sig", Bytes(404, 0)))
        GTEST_SKIP() << *skip;
    constexpr int kRuns = 20;
    std::vector<std::thread> threads;
    std::atomic<int> falseRestores{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 1; i <= kRuns; ++i) {
                const auto outcome = replaceFile(d / "t.sig", Bytes(404, static_cast<std::uint8_t>(t * kRuns + i)));
                ASSERT_FALSE(outcome.error) << outcome.error->message();
                falseRestores += static_cast<int>(outcome.warnings.size());
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(falseRestores, 0);
    const Bytes last = readBytes(d / "u.sig");
    ASSERT_EQ(last.size(), 404u);
    EXPECT_EQ(last[0] % kRuns, 0) << "the last write of a run that succeeded, not old content put back: "
                                  << int{last[0]};
    EXPECT_EQ(snapshot(d.path()).size(), 2u) << "no copy or temporary is left";
}

#ifndef _WIN32
TEST(ReplaceFileTest, LinksPlantedByOthersInSharedFoldersAreNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user here";
    TempDir d;
    namespace fs = std::filesystem;
    fs::create_directories(d / "shared");
    fs::create_directories(d / "own");
    fs::permissions(d / "shared", fs::perms(01777));
    fs::create_directories(d / "theirs");  // shared too, and another user's
    fs::permissions(d / "theirs", fs::perms(01777));
    ASSERT_EQ(::chown((d / "theirs").c_str(), 1, 1), 0);
    fs::create_directories(d / "group");  // sticky, but only its group may write it
    fs::permissions(d / "group", fs::perms(01770));
    demo::writeFile(d / "victim", Bytes(8, 6));
    fs::create_directories(d / "victims");
    struct Case {
        const char* folder;
        uid_t owner;  // of the link
        bool followed;
        bool middle;  // the link is a folder the path goes through
    };
    // As the kernel's fs.protected_symlinks: in a sticky world-writable folder
    // only a link of ours or of the folder's owner is followed, wherever it is in the path.
    const Case cases[] = {
        {"shared", 65534, false, false}, {"shared", 0, true, false},      {"own", 65534, true, false},
        {"shared", 65534, false, true},  {"shared", 0, true, true},       {"own", 65534, true, true},
        {"theirs", 1, true, false},      {"theirs", 65534, false, false}, {"group", 65534, true, false}};
    for (const auto& c : cases) {
        const auto link = d / c.folder / (c.middle ? "zl-dir" : "aero.sig");
        const auto victim = c.middle ? d / "victims" / "aero.sig" : d / "victim";
        fs::remove(link);
        fs::create_symlink(c.middle ? d / "victims" : d / "victim", link);
        ASSERT_EQ(::lchown(link.c_str(), c.owner, c.owner), 0);
        demo::writeFile(victim, Bytes(8, 6));
        const ReplaceOutcome outcome = replaceFile(c.middle ? link / "aero.sig" : link, Bytes(4, 2));
        const std::string what = std::string(c.folder) + " " + std::to_string(c.owner) + (c.middle ? " middle" : "");
        EXPECT_EQ(!outcome.error, c.followed) << what;
        EXPECT_EQ(readBytes(victim), c.followed ? Bytes(4, 2) : Bytes(8, 6)) << what;
        if (!c.followed) {
            EXPECT_EQ(outcome.error->code, std::errc::permission_denied);
            EXPECT_NE(outcome.error->reason().find("another user"), std::string::npos) << outcome.error->reason();
        }
    }
    // Folders are made under the same rule: nothing appears at the link's target.
    const auto planted = d / "shared" / "zl-dir";
    fs::remove(planted);
    fs::create_symlink(d / "victims", planted);
    ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);
    const auto refused = makeFolders(planted / "t" / "u");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, std::errc::permission_denied);
    EXPECT_FALSE(fs::exists(d / "victims" / "t"));
    EXPECT_FALSE(makeFolders(d / "own" / "zl-dir" / "t"));  // a link of our own, in our own folder
    EXPECT_TRUE(fs::is_directory(d / "victims" / "t"));
}

// The exit status of a process that replaces `path` as nobody: 0 done, 1 failed.
int replaceAsNobody(const std::filesystem::path& path, const Bytes& bytes)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(replaceFile(path, bytes).error ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// What a new file cannot carry stays on the old one: a user cannot give a
// new file another's owner, so a file of another that we may write is written in place.
TEST(ReplaceFileTest, AnotherUsersFileKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    TempDir d;
    ::chmod(d.path().c_str(), 0777);
    demo::writeFile(d / "t.sig", Bytes(404, 1));
    ::chmod((d / "t.sig").c_str(), 0666);
    EXPECT_EQ(replaceAsNobody(d / "t.sig", Bytes(44, 3)), 0);  // the file is root's
    struct stat after {};
    ASSERT_EQ(::stat((d / "t.sig").c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(readBytes(d / "t.sig"), Bytes(44, 3));
}

// What a write clears (file capabilities, set-id bits) is put back after it;
// what the system will not let the writer put back is named, never lost silently.
TEST(ReplaceFileTest, CapabilitiesAndSetIdBitsStayOrAreNamed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file capabilities";
    // CAP_NET_BIND_SERVICE, permitted and effective (vfs_cap_data, revision 2).
    const std::uint32_t cap[5] = {0x02000001, 1u << 10, 0, 0, 0};
    const auto capabilityOf = [](const std::filesystem::path& p) {
        char value[64];
        const ssize_t n = ::getxattr(p.c_str(), "security.capability", value, sizeof value);
        return n > 0 ? std::string(value, static_cast<std::size_t>(n)) : std::string();
    };
    const std::string expected(reinterpret_cast<const char*>(cap), sizeof cap);
    struct Case {
        const char* what;
        bool hardLinked;  // in place
        bool asNobody;    // an owner outside the file's group, who may not set capabilities
    };
    for (const Case& c :
         {Case{"replaced", false, false}, Case{"in place", true, false}, Case{"as nobody", true, true}}) {
        TempDir d;
        ::chmod(d.path().c_str(), 0777);
        demo::writeFile(d / "t.sig", Bytes(404, 1));
        if (c.hardLinked)
            std::filesystem::create_hard_link(d / "t.sig", d / "u.sig");
        if (c.asNobody) {
            ASSERT_EQ(::chown((d / "t.sig").c_str(), 65534, 0), 0);
        }
        ASSERT_EQ(::chmod((d / "t.sig").c_str(), 02755), 0);
        if (::setxattr((d / "t.sig").c_str(), "security.capability", cap, sizeof cap, 0) != 0)
            GTEST_SKIP() << "no file capabilities here: " << std::strerror(errno);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (c.asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(2);
            const ReplaceOutcome outcome = replaceFile(d / "t.sig", Bytes(404, 3));
            for (const auto& warning : outcome.warnings)
                (void)!::write(out[1], (warning + "\n").data(), warning.size() + 1);
            ::_exit(outcome.error ? 1 : 0);
        }
        ::close(out[1]);
        std::string warnings;
        char buffer[512];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            warnings.append(buffer, static_cast<std::size_t>(n));
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
        EXPECT_EQ(readBytes(d / "t.sig"), Bytes(404, 3)) << c.what;
        struct stat after {};
        ASSERT_EQ(::stat((d / "t.sig").c_str(), &after), 0);
        if (c.asNobody) {
            EXPECT_NE(warnings.find("could not keep its set-gid bit"), std::string::npos) << warnings;
            EXPECT_NE(warnings.find("could not keep its file capabilities"), std::string::npos) << warnings;
        } else {
            EXPECT_EQ(warnings, "") << c.what;
            EXPECT_EQ(after.st_mode & 07777, 02755u) << c.what;
            EXPECT_EQ(capabilityOf(d / "t.sig"), expected) << c.what;
        }
    }
}

// A descriptor's name says what it holds, not where: "/tmp/x (deleted)" is
// never made beside a deleted file, nor a file in /proc.
TEST(ReplaceFileTest, DescriptorNamesAreRefused)
{
    TempDir d;
    demo::writeFile(d / "held", Bytes(4, 1));
    const int held = ::open((d / "held").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    std::filesystem::remove(d / "held");
    for (const std::string name : {"/dev/fd/", "/proc/self/fd/"}) {
        const ReplaceOutcome outcome = replaceFile(name + std::to_string(held), Bytes(4, 2));
        ASSERT_TRUE(outcome.error) << name;
        EXPECT_NE(outcome.error->reason().find("open descriptor"), std::string::npos) << outcome.error->reason();
    }
    ::close(held);
    EXPECT_TRUE(snapshot(d.path()).empty()) << "nothing made beside it";
}

TEST(ReplaceFileTest, ExtendedAttributesStay)
{
    TempDir d;
    demo::writeFile(d / "t.sig", Bytes(4, 1));
    if (::setxattr((d / "t.sig").c_str(), "user.zelvaro.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    ASSERT_FALSE(replaceFile(d / "t.sig", Bytes(4, 2)).error);
    char value[16] = {};
    ASSERT_EQ(::getxattr((d / "t.sig").c_str(), "user.zelvaro.note", value, sizeof value), 4);
    EXPECT_EQ(std::string(value, 4), "kept");

    // One that its owner may read but not set (a security attribute, for an
    // owner who is no administrator) stays by writing the file in place.
    if (::geteuid() != 0)
        return;
    ::chmod(d.path().c_str(), 0777);
    ASSERT_EQ(::chown((d / "t.sig").c_str(), 65534, 65534), 0);
    if (::setxattr((d / "t.sig").c_str(), "security.zelvaro.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no security attributes here: " << std::strerror(errno);
    EXPECT_EQ(replaceAsNobody(d / "t.sig", Bytes(4, 3)), 0);
    EXPECT_EQ(readBytes(d / "t.sig"), Bytes(4, 3));
    ASSERT_EQ(::getxattr((d / "t.sig").c_str(), "security.zelvaro.note", value, sizeof value), 4);
    EXPECT_EQ(std::string(value, 4), "kept");
}

// Where the folder cannot be synced (we may write it but not read it), a
// replacement that happened is a success, with a warning; in place too.
TEST(ReplaceFileTest, WriteOnlyFolderPermission)
{
    if (!testing::permissionsApply())
        GTEST_SKIP() << "running as root: permission bits do not stop reads";
    for (const bool inPlace : {false, true}) {
        TempDir d;
        demo::writeFile(d / "t.sig", Bytes(4, 1));
        if (inPlace)
            std::filesystem::create_hard_link(d / "t.sig", d / "u.sig");
        std::filesystem::permissions(d.path(), std::filesystem::perms(0333));
        const ReplaceOutcome outcome = replaceFile(d / "t.sig", Bytes(4, 2));
        std::filesystem::permissions(d.path(), std::filesystem::perms(0700));
        ASSERT_FALSE(outcome.error) << outcome.error->message() << (inPlace ? " in place" : "");
        EXPECT_EQ(readBytes(d / "t.sig"), Bytes(4, 2));
        ASSERT_EQ(outcome.warnings.size(), 1u) << (inPlace ? " in place" : "");
        EXPECT_NE(outcome.warnings.front().find("could not sync the folder"), std::string::npos) << outcome.warnings[0];
        EXPECT_EQ(snapshot(d.path()).size(), inPlace ? 2u : 1u) << "no copy or temporary is left";
    }
}

// A run killed while it writes its temporary leaves none behind (it has no
// name until it is whole), so that even a folder no later run may list for
// cleaning up gathers none; the old content stays.
TEST(ReplaceFileTest, ARunKilledMidWriteLeavesNoTemporary)
{
    for (const bool inPlace : {false, true}) {
        TempDir d;
        demo::writeFile(d / "t.sig", Bytes(404, 1));
        if (inPlace)
            std::filesystem::create_hard_link(d / "t.sig", d / "u.sig");
        const pid_t child = ::fork();
        if (child == 0) {
            struct KilledAtWrite : ReplaceCalls {
                std::error_code write(NativeFile f, std::uint64_t o, std::span<const std::uint8_t> b) override
                {
                    (void)ReplaceCalls::write(f, o, b.first(b.size() / 2));
                    ::_exit(3);
                }
            } calls;
            replaceFile(d / "t.sig", Bytes(404, 2), calls);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
        EXPECT_TRUE(ourTemps(d.path()).empty()) << (inPlace ? "in place" : "replaced");
        EXPECT_EQ(snapshot(d.path()).size(), inPlace ? 2u : 1u);
        EXPECT_EQ(readBytes(d / "t.sig"), Bytes(404, 1));
    }
}

// An old table of any size keeps its bytes beyond the entries, sparse as it
// was, without being read whole (its memory is a benchmark figure).
TEST(ReplaceFileTest, ALargeSparseTailIsKeptSparse)
{
    TempDir d;
    const std::uint64_t size = 1ull << 30;
    {
        const int f = ::open((d / "t.sig").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(f, 0);
        ASSERT_EQ(::ftruncate(f, static_cast<off_t>(size)), 0);
        ASSERT_EQ(::pwrite(f, "tail", 4, static_cast<off_t>(size - 4)), 4);
        ::close(f);
    }
    const ReplaceOutcome outcome = replaceFile(d / "t.sig", Bytes(404, 2), systemReplaceCalls(), {.keepTail = true});
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    EXPECT_EQ(outcome.keptBytes, size - 404);
    struct stat after {};
    ASSERT_EQ(::stat((d / "t.sig").c_str(), &after), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(after.st_size), size);
    EXPECT_LT(after.st_blocks * 512, 16 << 20) << "the hole became data";
    char end[4];
    Bytes head(404);
    const int f = ::open((d / "t.sig").c_str(), O_RDONLY);
    ASSERT_EQ(::pread(f, end, 4, static_cast<off_t>(size - 4)), 4);
    ASSERT_EQ(::pread(f, head.data(), head.size(), 0), 404);
    ::close(f);
    EXPECT_EQ(std::string(end, 4), "tail");
    EXPECT_EQ(head, Bytes(404, 2));
}
#endif

#ifdef __linux__
// What the recording seam cannot see: that each sync really reaches the
// system (the file's content, and the folder that names it).
TEST(ReplaceFileTest, SyncsReachTheSystem)
{
    TempDir d;
    demo::writeFile(d / "t.sig", Bytes(404, 1));
    fsyncCalls = 0;
    ASSERT_FALSE(replaceFile(d / "t.sig", Bytes(404, 2)).error);
    EXPECT_EQ(fsyncCalls, 2) << "the new file, then its folder";
    if (const auto skip = withSecondName(d, "h.sig", "i.sig", Bytes(404, 1)))
        GTEST_SKIP() << *skip;
    fsyncCalls = 0;
    ASSERT_FALSE(replaceFile(d / "h.sig", Bytes(44, 3)).error);
    EXPECT_EQ(fsyncCalls, 4) << "the copy, its folder entry, the file itself, the folder once the copy is gone";
}

// A file system without modes (FAT over FUSE: fchmod answers ENOSYS, or
// ENOTSUP) takes the write, new file or old, as cp's would.
TEST(ReplaceFileTest, AFileSystemWithoutModesKeepsTheWrite)
{
    for (const int error : {ENOSYS, ENOTSUP}) {
        SCOPED_TRACE(error);
        TempDir d;
        demo::writeFile(d / "old.sig", Bytes(404, 1));
        fchmodError = error;
        const ReplaceOutcome made = replaceFile(d / "new.sig", Bytes(404, 2));
        const ReplaceOutcome replaced = replaceFile(d / "old.sig", Bytes(404, 3));
        fchmodError = 0;
        EXPECT_FALSE(made.error) << made.error->message();
        EXPECT_FALSE(replaced.error) << replaced.error->message();
        EXPECT_EQ(readBytes(d / "new.sig"), Bytes(404, 2));
        EXPECT_EQ(readBytes(d / "old.sig"), Bytes(404, 3));
        EXPECT_EQ(snapshot(d.path()).size(), 2u) << "no temporary is left";
    }
}
#endif

}  // namespace
}  // namespace zelvaro
