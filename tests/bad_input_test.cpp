// Odd files as a user meets them, through zelvaro-cli: each gives a clear
// message, and no file is created or changed anywhere.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "decoder/file_io.h"
#include "decoder/game_folder.h"
#include "demo/demo_data.h"
#include "support/demo_folders.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace zelvaro {
namespace {

namespace fs = std::filesystem;
using demo::Bytes;
using testing::TempDir;

const demo::Settings kSettings = demo::rowSettings(-100, -38, 0, 2, 98, 100, 100);

struct Scene : testing::DemoFolders {
    Scene() : DemoFolders(4, Games::none) {}
    fs::path game(const std::string& name, std::size_t size = demo::kGameFileSize)
    {
        demo::writeFile(games / name, demo::makeGameFile(set, kSettings, 2, size));
        return games / name;
    }
};

struct GameCase {
    const char* name;
    fs::path (*make)(Scene&);  // the path to decode; empty where this platform cannot make the case
    int exitCode;
    const char* expect;  // in the JSON line: a setting list ("engine=-100,tires=null") or "error=<text>";
                         // "" for no line at all
};

nlohmann::json decodeOne(Scene& scene, const fs::path& path, int& exitCode, std::string& err)
{
    const auto run = testing::runProgram(testing::cliProgram(),
                                         {"decode", "--json", "--tables", scene.tables.path().string(), path.string()});
    exitCode = run.exitCode;
    err = run.err;
    return run.out.empty() ? nlohmann::json() : nlohmann::json::parse(run.out);
}

void expectSettings(const nlohmann::json& line, const std::string& expected, const char* name)
{
    std::size_t start = 0;
    while (start < expected.size()) {
        const auto end = std::min(expected.find(',', start), expected.size());
        const auto item = expected.substr(start, end - start);
        const auto eq = item.find('=');
        const auto key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "error")
            EXPECT_EQ(line.value("error", ""), value) << name;
        else if (value == "null")
            EXPECT_TRUE(line["settings"][key].is_null()) << name << ' ' << key;
        else
            EXPECT_EQ(line["settings"][key], std::stoi(value)) << name << ' ' << key;
        start = end + 1;
    }
}

TEST(BadInputTest, GameFiles)
{
    const GameCase cases[] = {
        {"empty file", [](Scene& s) { return s.game("empty.rp3", 0); }, 0, "engine=null,tires=null"},
        {"6727 bytes", [](Scene& s) { return s.game("short.rp3", 6727); }, 0, "engine=-100,aero=100,tires=null"},
        {"folder named x.rp3",
         [](Scene& s) {
             fs::create_directory(s.games / "x.rp3");
             return s.games / "x.rp3";
         },
         0, ""},
        {"spaces and non-ASCII letters", [](Scene& s) { return s.game("Ölring – Nordschleife 2.rp3"); }, 0,
         "engine=-100,brakes=-38,tires=100"},
        {"symbolic link to a game file",
         [](Scene& s) {
             if (!testing::symlinksWork())
                 return fs::path();
             const auto target = s.game("real.rp3");
             fs::create_symlink(target, s.games / "link.rp3");
             return s.games / "link.rp3";
         },
         0, "steering=0,gears=2,suspen=98"},
        {"dangling link",
         [](Scene& s) {
             if (!testing::symlinksWork())
                 return fs::path();
             fs::create_symlink(s.games / "gone.rp3", s.games / "dangling.rp3");
             return s.games / "dangling.rp3";
         },
         1, "error=No such file or directory"},
        {"2 GiB sparse game file",
         [](Scene& s) {
             const auto path = s.game("huge.rp3", 8192);
             fs::resize_file(path, std::uintmax_t{2} << 30);
             return path;
         },
         0, "engine=-100,tires=100"},
    };
    for (const auto& c : cases) {
        Scene scene;
        const fs::path path = c.make(scene);
        if (path.empty()) {
            std::cout << "skipped " << c.name << ": " << testing::kNoSymlinks << '\n';
            continue;
        }
        const auto tablesBefore = testing::snapshot(scene.tables.path());
        const auto gamesBefore = testing::snapshot(scene.games.path());
        int exitCode = -1;
        std::string err;
        const auto line = decodeOne(scene, path, exitCode, err);
        EXPECT_EQ(exitCode, c.exitCode) << c.name << ": " << err;
        if (*c.expect) {
            EXPECT_EQ(line["file"], path.string()) << c.name;
            expectSettings(line, c.expect, c.name);
        } else {
            EXPECT_TRUE(line.is_null()) << c.name << ": " << line;
        }
        if (c.exitCode != 0 || !*c.expect) {
            EXPECT_NE(err.find(path.string()), std::string::npos) << c.name << ": " << err;
        }
        EXPECT_EQ(testing::snapshot(scene.tables.path()), tablesBefore) << c.name;
        EXPECT_EQ(testing::snapshot(scene.games.path()), gamesBefore) << c.name;
    }
}

struct TableCase {
    const char* name;
    std::optional<std::size_t> size;  // of gears.sig; none: a folder of that name
    int exitCode;
    const char* gears;  // "null" or the value; the game holds gears +2 (entry 52)
    const char* missing;
};

TEST(BadInputTest, Tables)
{
    const TableCase cases[] = {
        {"0 bytes", 0, 1, "null", "not found in gears.sig, which holds 0 of 101 entries"},
        {"3 bytes", 3, 1, "null", "not found in gears.sig, which holds 0 of 101 entries"},
        {"100 bytes: the code's entry is cut off", 100, 1, "null", "which holds 25 of 101 entries"},
        {"208 bytes: the code's entry is there", 208, 0, "2", ""},
        {"403 bytes", 403, 0, "2", ""},
        {"405 bytes", 405, 0, "2", ""},
        {"100,000 bytes", 100000, 0, "2", ""},
        {"a folder", std::nullopt, 1, "null", "could not be read: Is a directory"},
    };
    for (const auto& c : cases) {
        Scene scene;
        const auto game = scene.game("a.rp3");
        fs::remove(scene.tables / "gears.sig");
        if (c.size) {
            Bytes table = scene.set.of(*findParameter("gears"));
            table.resize(*c.size, 0x5A);
            demo::writeFile(scene.tables / "gears.sig", table);
        } else {
            fs::create_directory(scene.tables / "gears.sig");
        }
        const auto before = testing::snapshot(scene.tables.path());
        int exitCode = -1;
        std::string err;
        const auto line = decodeOne(scene, game, exitCode, err);
        EXPECT_EQ(exitCode, c.exitCode) << c.name << ": " << err;
        expectSettings(line, std::string("gears=") + c.gears + ",engine=-100,tires=100", c.name);
        if (*c.missing) {
            EXPECT_NE(line["missing"].value("gears", "").find(c.missing), std::string::npos) << c.name << ": " << line;
        }
        if (c.exitCode != 0) {
            EXPECT_NE(err.find((scene.tables / "gears.sig").string()), std::string::npos) << c.name << ": " << err;
        }
        EXPECT_EQ(testing::snapshot(scene.tables.path()), before) << c.name;
    }
}

#ifndef _WIN32
// A FIFO, socket or device would block a read, or never end: none is read,
// and each is named. Before, each of these runs hung.
struct SpecialCase {
    const char* name;
    std::vector<std::string> (*args)(Scene&, const fs::path& special);  // the command, given a special file
    const char* specialName;  // where the special file stands, in the games folder or ("@gears.sig") the tables'
    int exitCode;
    const char* err;  // in standard error, after the special file's path
};

TEST(BadInputTest, SpecialFilesAreNeverRead)
{
    const SpecialCase cases[] = {
        {"FIFO as the game file",
         [](Scene& s, const fs::path& f) {
             return std::vector<std::string>{"decode", "--tables", s.tables.path().string(), f.string()};
         },
         "x.rp3", 1, ": not a regular file"},
        {"FIFO in a folder of game files",
         [](Scene& s, const fs::path&) {
             s.game("a.rp3");
             return std::vector<std::string>{"decode", "--tables", s.tables.path().string(), s.games.path().string()};
         },
         "x.rp3", 0, ": not a regular file, passed over"},
        {"FIFO as a table",
         [](Scene& s, const fs::path&) {
             return std::vector<std::string>{"decode", "--tables", s.tables.path().string(), s.game("a.rp3").string()};
         },
         "@gears.sig", 1, ": not a regular file"},
        {"FIFO as sample 50",
         [](Scene& s, const fs::path&) {
             return std::vector<std::string>{"build-table", "aero", s.games.path().string(), "--out",
                                             (s.tables / "new.sig").string()};
         },
         "50.rp3", 1, ": cannot read sample: not a regular file"},
        {"FIFO as the table to dump",
         [](Scene&, const fs::path& f) {
             return std::vector<std::string>{"dump-table", "aero", f.string()};
         },
         "aero.sig", 1, ": cannot read table: not a regular file"},
    };
    for (const auto& c : cases) {
        Scene scene;
        if (std::string_view(c.specialName) == "50.rp3")
            demo::writeSamples(scene.games.path(), scene.set, *findParameter("aero"));
        const std::string_view where = c.specialName;
        const fs::path special = where.starts_with('@') ? scene.tables / where.substr(1) : scene.games / c.specialName;
        fs::remove(special);
        ASSERT_EQ(::mkfifo(special.c_str(), 0600), 0);
        const auto args = c.args(scene, special);
        const auto run = testing::runProgram(testing::cliProgram(), args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(special.string() + c.err), std::string::npos) << c.name << ": " << run.err;
        EXPECT_FALSE(fs::exists(scene.tables / "new.sig")) << c.name;
    }
    // A device is no game file either.
    Scene scene;
    const auto run = testing::runProgram(testing::cliProgram(),
                                         {"decode", "--json", "--tables", scene.tables.path().string(), "/dev/zero"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(nlohmann::json::parse(run.out)["error"], "not a regular file");
}
#endif

TEST(BadInputTest, UnreadableTablePermission)
{
    if (!testing::permissionsApply())
        GTEST_SKIP() << "running as root: permission bits do not stop reads";
    Scene scene;
    const auto game = scene.game("a.rp3");
    fs::permissions(scene.tables / "aero.sig", fs::perms::none);
    int exitCode = -1;
    std::string err;
    const auto line = decodeOne(scene, game, exitCode, err);
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(err.find("Permission denied"), std::string::npos) << err;
    EXPECT_TRUE(line["settings"]["aero"].is_null());
    EXPECT_EQ(line["settings"]["tires"], 100);
}

TEST(BadInputTest, WindowsDeviceNames)
{
    const std::pair<const char*, bool> cases[] = {
        {"CON", true},           {"nul.rp3", true},   {"Com1.sig", true},    {"LPT9.rp3", true},
        {"aux.", true},          {"con .txt", true},  {"COM0.rp3", false},   {"COM10", false},
        {"CONSOLE.rp3", false},  {"LPT.rp3", false},  {"xNUL.rp3", false},   {"engine.sig", false},
        {"NUL.tar.gz", true},    {"CONIN$", true},    {"conout$.rp3", true}, {"CONIN", false},
        {"COM\u00b9.rp3", true}, {"lpt\u00b3", true}, {"COM\u2074", false},  {"COM\u00b9\u00b9", false},
    };
    for (const auto& [name, device] : cases)
        EXPECT_EQ(isWindowsDeviceName(pathFromUtf8(name)), device) << name;
#ifdef _WIN32
    // Such a name is never opened, in any folder: the system would open the device.
    TempDir d;
    for (const char* name : {"NUL.rp3", "con.rp3", "LPT1.rp3", "aux"}) {
        std::array<std::uint8_t, 4> buffer{};
        EXPECT_EQ(readAt(d / name, 0, buffer).error, make_error_code(FileErrc::device_name)) << name;
    }
#endif
}

#ifndef _WIN32
// A file the listing gave as regular may be swapped before it is read: for a
// link (to /dev/zero, say, whose zeros would decode as codes, or to a save
// elsewhere), a FIFO or a socket, or a device node (root may make /dev/zero's
// twin), the read is refused as "not a regular file", never blocks.
TEST(BadInputTest, FilesSwappedAfterTheListingAreRefused)
{
    TempDir games;
    const auto game = demo::makeGameFile(demo::makeTables(4), kSettings, 1);
    for (const char* name : {"a link.rp3", "b fifo.rp3", "c socket.rp3", "d device.rp3", "e file.rp3", "f link.rp3"})
        demo::writeFile(games / name, game);
    GameFolder folder(games.path());
    ASSERT_EQ(folder.names().size(), 6u);
    TempDir elsewhere;
    demo::writeFile(elsewhere / "save.rp3", game);
    fs::remove(games / "f link.rp3");
    fs::create_symlink(elsewhere / "save.rp3", games / "f link.rp3");
    fs::remove(games / "d device.rp3");
    const bool devices = ::mknod((games / "d device.rp3").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
    if (!devices)
        demo::writeFile(games / "d device.rp3", Bytes(1, 0));  // short: refused too, for another reason
    fs::remove(games / "a link.rp3");
    fs::create_symlink("/dev/zero", games / "a link.rp3");
    fs::remove(games / "b fifo.rp3");
    ASSERT_EQ(::mkfifo((games / "b fifo.rp3").c_str(), 0600), 0);
    fs::remove(games / "c socket.rp3");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (games / "c socket.rp3").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    ASSERT_FALSE(folder.openForReading());
    for (const std::size_t i : {0, 1, 2, 3, 5}) {
        if (i == 3 && !devices)
            continue;
        const CodeBlockRead read = folder.readListed(i);
        ASSERT_TRUE(read.error) << folder.names()[i];
        EXPECT_EQ(read.error->reason(), "not a regular file") << folder.names()[i];
    }
    EXPECT_FALSE(folder.readListed(4).error);
    // Named as a path, a socket is no game file either (its open fails with "No such device or address").
    const auto named =
        testing::runProgram(testing::cliProgram(), {"decode", "--tables", games.path().string(), socketPath});
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_NE(named.err.find("zelvaro-cli: " + socketPath + ": not a regular file\n"), std::string::npos) << named.err;
    ::close(sock);
}

// The folder list offers folders only: a FIFO or a link to one is no way down; a link to a folder is.
TEST(BadInputTest, OnlyFoldersAreSubfolders)
{
    TempDir d;
    fs::create_directory(d / "a folder");
    ASSERT_EQ(::mkfifo((d / "b fifo").c_str(), 0600), 0);
    fs::create_directory_symlink(d / "a folder", d / "c link to a folder");
    fs::create_symlink(d / "b fifo", d / "d link to a fifo");
    demo::writeFile(d / "e file", Bytes(1, 0));
    const SubfolderListing listing = listSubfolders(d.path(), false);
    ASSERT_FALSE(listing.error);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < listing.names.size(); ++i)
        names.emplace_back(listing.names[i]);
    EXPECT_EQ(names, (std::vector<std::string>{"a folder", "c link to a folder"}));
}

// A link is judged by what it leads to: to a file, or to nothing, a game file
// (reading it says why); to a FIFO or a device passed over; to a folder left
// out. A name that comes later is judged the same way.
TEST(BadInputTest, GameFilesAreJudgedByWhatTheirLinksLeadTo)
{
    TempDir d;
    fs::create_directories(d / "games");
    fs::create_directory(d / "folder");
    ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
    demo::writeFile(d / "file", Bytes(1, 0));
    GameFolder before(d / "games");  // listed while still empty
    const fs::path games = d / "games";
    fs::create_symlink(d / "file", games / "a file.rp3");
    fs::create_symlink(d / "gone", games / "b gone.rp3");
    fs::create_symlink(d / "fifo", games / "c fifo.rp3");
    fs::create_symlink("/dev/null", games / "d device.rp3");
    fs::create_directory_symlink(d / "folder", games / "e folder.rp3");

    const GameFolderListing listing = listGameFolder(games);
    ASSERT_FALSE(listing.error);
    EXPECT_EQ(listing.files, (std::vector<fs::path>{games / "a file.rp3", games / "b gone.rp3"}));
    EXPECT_EQ(listing.passedOver, (std::vector<fs::path>{games / "c fifo.rp3", games / "d device.rp3"}));

    for (const char* name : {"e folder.rp3", "d device.rp3", "c fifo.rp3", "b gone.rp3", "a file.rp3"})
        if (const auto change = before.changeOf(fs::path(name).native()))
            before.apply(*change, fs::path(name).native());
    std::vector<fs::path> changed;
    for (const NameView name : before.names())
        changed.push_back(before.pathOf(name));
    EXPECT_EQ(changed, listing.files);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // a sanitizer's shadow takes no such limit
// Names that do not fit in memory make an error of the folder's, as a
// folder that cannot be read does: the listing says so, nothing is thrown.
TEST(BadInputTest, AListingWithoutRoomIsAnError)
{
    TempDir d;
    const std::string longName(150, 'x');
    for (int i = 0; i < 5000; ++i)
        demo::writeFile(d / (longName + std::to_string(i) + ".rp3"), {});
    fs::create_directory(d / "sub");
    for (int i = 0; i < 5000; ++i)
        fs::create_directory(d / "sub" / (longName + std::to_string(i)));
    const pid_t child = ::fork();
    if (child == 0) {
        // No more address space than the process has now, and the free room
        // of its heap (what earlier tests left) taken up, all but 64 KB.
        std::vector<std::unique_ptr<char[]>> ballast;
        ballast.reserve(1 << 20);
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const auto now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
        const rlimit limit{now, now};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(2);
        try {
            while (ballast.size() < ballast.capacity())
                ballast.emplace_back(new char[4096]);
        } catch (const std::bad_alloc&) {
        }
        ballast.resize(ballast.size() > 16 ? ballast.size() - 16 : 0);
        const GameFolder folder(d.path());
        const bool files =
            folder.error() && folder.error()->code == std::errc::not_enough_memory && folder.names().empty();
        const bool folders =
            listSubfolders(d / "sub", false).error.value_or(FileError{}).code == std::errc::not_enough_memory;
        ::_exit(files && folders ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

// A folder renamed away and a link to another put at its name between the
// listing and the reading: the other folder's files are never decoded under
// the names listed.
TEST(BadInputTest, AFolderSwappedAfterTheListingIsNotRead)
{
    TempDir root;
    const auto game = demo::makeGameFile(demo::makeTables(4), kSettings, 1);
    fs::create_directories(root / "games");
    fs::create_directories(root / "other");
    demo::writeFile(root / "games" / "a.rp3", game);
    demo::writeFile(root / "other" / "a.rp3", demo::makeGameFile(demo::makeTables(4), kSettings, 2));
    // Gone since it was listed: one error, the folder's, before any file is read.
    {
        GameFolder gone(root / "games");
        ASSERT_EQ(gone.names().size(), 1u);
        fs::rename(root / "games", root / "games.gone");
        const auto vanished = gone.openForReading();
        fs::rename(root / "games.gone", root / "games");
        ASSERT_TRUE(vanished);
        EXPECT_EQ(vanished->path, root / "games");
        EXPECT_EQ(vanished->code, std::errc::no_such_file_or_directory) << vanished->message();
    }
    GameFolder folder(root / "games");
    ASSERT_EQ(folder.names().size(), 1u);
    fs::rename(root / "games", root / "games.old");
    fs::create_directory_symlink(root / "other", root / "games");
    const auto error = folder.openForReading();
    ASSERT_TRUE(error);
    EXPECT_NE(error->reason().find("since it was listed"), std::string::npos) << error->reason();
}

// No folder stays open past its own files: any number of folder arguments
// work under a small descriptor limit.
TEST(BadInputTest, ManyFoldersUnderASmallDescriptorLimit)
{
    TempDir root;
    const auto game = demo::makeGameFile(demo::makeTables(4), kSettings, 1);
    demo::TableSet set = demo::makeTables(4);
    demo::writeTables(root / "tables", set);
    std::vector<std::string> args{"decode", "--json", "--jobs", "1", "--tables", (root / "tables").string()};
    for (int i = 0; i < 200; ++i) {
        const auto folder = root / ("race " + std::to_string(i));
        fs::create_directory(folder);
        demo::writeFile(folder / "lap.rp3", game);
        args.push_back(folder.string());
    }
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &small), 0);
    const auto run = testing::runProgram(testing::cliProgram(), args);
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 500);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 200);
}
#endif

}  // namespace
}  // namespace zelvaro
