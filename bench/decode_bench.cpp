// Decoding against its floors: the same file reads with no judging.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

#include "decoder/file_io.h"
#include "decoder/game_file.h"
#include "demo/demo_data.h"
#include "interleave.h"
#include "ratio_reporter.h"
#include "support/own_home.h"
#include "support/temp_dir.h"

namespace {

using zelvaro::bench::Sample;

namespace fs = std::filesystem;
using namespace zelvaro;

// The files the measurements share: one set of tables, a single game file made from that set, and
// a folder of small game files for the batch runs. The constructor writes them all, so a Fixture
// is costly to make and is reached through fixture().
struct Fixture {
    testing::TempDir root;
    fs::path tables;
    fs::path game;
    fs::path batch;  // 10,000 game files
    static constexpr int kBatchSize = 10000;

    Fixture()
    {
        tables = root / "tables";
        batch = root / "batch";
        const auto set = demo::makeTables(1);
        demo::writeTables(tables, set);
        game = root / "game.rp3";
        demo::writeFile(game, demo::makeGameFile(set, demo::rowSettings(-38, 12, 6, 2, -100, 100, -60), 1));
        fs::create_directories(batch);
        for (int i = 0; i < kBatchSize; ++i) {
            // Steps through the even values from -100 to 100 and starts over: i = 0 gives -100, i
            // = 50 gives 0, i = 100 gives 100 and i = 101 gives -100 again.
            const SettingValue v = static_cast<SettingValue>(-100 + 2 * (i % 101));
            demo::writeFile(
                batch / ("game" + std::to_string(i) + ".rp3"),
                demo::makeGameFile(set, demo::rowSettings(v, v, v, v, v, v, 0), static_cast<std::uint32_t>(i), 8192));
        }
    }
};

Fixture& fixture()
{
    // Made on the first call and kept until the program ends, so references to it stay good in the
    // callables that main builds.
    static Fixture f;
    return f;
}

void BM_DecodeGameFile(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        auto result = DecodeGameFile(f.game, f.tables);
        benchmark::DoNotOptimize(result);
    }
}
// Registered under the function's name, which main repeats as a string to form the ratio; rename
// both together.
BENCHMARK(BM_DecodeGameFile);

// The floor: open and read the same eight files, the same amounts, and judge nothing.
void BM_ReadEightFiles(benchmark::State& state)
{
    auto& f = fixture();
    // Must hold the code block and the largest table, since first(n) beyond the array's size is
    // undefined.
    std::array<std::uint8_t, 404> buffer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readAt(f.game, kCodeBlockOffset, std::span(buffer).first(kCodeBlockSize)));
        for (const auto& p : kTuningParameters)
            benchmark::DoNotOptimize(
                readAt(joinInFolder(f.tables, p.tableFile), 0, std::span(buffer).first(p.tableBytes())));
        // Makes the compiler treat the bytes read into the buffer as used, so no read can be
        // dropped as dead.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadEightFiles);

// One reader's floor: open, read the code block, close, file after file,
// with every path made beforehand.
Sample readBatchBlocks(const std::vector<std::string>& paths)
{
    std::array<std::uint8_t, kCodeBlockSize> block;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // A file that can't be opened gives up the whole run, rather than giving a time for fewer
        // files than the batch holds.
        if (fd < 0)
            return {};
        benchmark::DoNotOptimize(::pread(fd, block.data(), block.size(), kCodeBlockOffset));
        ::close(fd);
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0};
}

// 200,000 ".rp3" files that hold `game`'s code block at its place and
// nothing else (the rest a hole): what a folder costs to list, read and print.
struct HugeFolder {
    static constexpr int kFiles = 200000;
    testing::TempDir root;
    explicit HugeFolder(const fs::path& game)
    {
        std::array<std::uint8_t, kCodeBlockSize> block{};
        if (const int fd = ::open(game.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
            benchmark::DoNotOptimize(::pread(fd, block.data(), block.size(), kCodeBlockOffset));
            ::close(fd);
        }
        // Each write starts at kCodeBlockOffset in a new, empty file, so the bytes before it
        // become the hole and the folder takes little disk space for its count of files.
        for (int i = 0; i < kFiles; ++i) {
            const std::string path = (root / ("lap " + std::to_string(i) + ".rp3")).string();
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) {
                benchmark::DoNotOptimize(::pwrite(fd, block.data(), block.size(), kCodeBlockOffset));
                ::close(fd);
            }
        }
        ::sync();  // no writeback of the new entries during the measurements
    }
};

}  // namespace

// Gathers pairs of callables, each a measured run and its baseline, then figures that name a pair
// by its position in the list, and hands both to runWithFigures with the ratio of the two
// registered benchmarks. The order of the pairs therefore matters: one inserted in the middle
// shifts the positions that the figures use.
int main(int argc, char** argv)
{
    // The programs measured run in a home of their own, as the tests do.
    const zelvaro::testing::OwnHome home;
    using zelvaro::bench::Pair;
    using zelvaro::bench::PairedFigure;
    auto& f = fixture();
    std::vector<std::string> paths;
    for (int i = 0; i < Fixture::kBatchSize; ++i)
        paths.push_back((f.batch / ("game" + std::to_string(i) + ".rp3")).string());
    ::sync();                          // the batch was just written: let its writeback end before measuring
    // Shared by the callables below, which hold it by reference; whichever runs first makes the
    // folder and the later ones reuse it.
    std::unique_ptr<HugeFolder> huge;  // made when its figure comes, after the others
    const zelvaro::testing::TempDir one;
    demo::writeFile(one / "one.rp3", {});

    // Returns a callable that starts the command line program when called. It copies jobs, folder
    // and memory because the arguments may be temporaries that are gone by then; only the fixture,
    // which outlives main, is held by reference.
    const auto decode = [&](const std::string& jobs, const fs::path& folder, bool memory = false) {
        return [=, &f] {
            const std::vector<std::string> argv{ZELVARO_CLI_PATH, "decode",          "--json",       "--jobs", jobs,
                                                "--tables",       f.tables.string(), folder.string()};
            return memory ? zelvaro::bench::spawnForMemory(argv) : zelvaro::bench::spawn(argv);
        };
    };
    const auto floor = [&paths] { return readBatchBlocks(paths); };
    // Between one and eight readers: an unknown core count of 0 gives 1, six cores give 6 and
    // sixteen give 8.
    const std::string most = std::to_string(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    std::vector<Pair> pairs{
        {"decode --jobs 1", "one reader", decode("1", f.batch), floor, 31},
        {"decode --jobs 2", "one reader", decode("2", f.batch), floor, 31},
        {"decode --jobs 4", "one reader", decode("4", f.batch), floor, 31},
        {"decode of 200,000 files", "decode of 1 file",
         [&] {
             if (!huge)
                 huge = std::make_unique<HugeFolder>(f.game);
             // Builds the callable and calls it at once, as the folder's path is known only after
             // the folder is made.
             return decode(most, huge->root.path(), true)();
         },
         decode(most, one.path(), true), 5},
    };
    // Readers that scale: the same warm folder with more readers against one.
    const auto hugeDecode = [&](const std::string& jobs) {
        // The parameter jobs is copied since it ends with this call; huge, f and the rest belong
        // to main and last through the measurements.
        return [&, jobs] {
            if (!huge)
                huge = std::make_unique<HugeFolder>(f.game);
            return zelvaro::bench::spawn({ZELVARO_CLI_PATH, "decode", "--format", "csv", "--jobs", jobs, "--tables",
                                          f.tables.string(), huge->root.path().string()});
        };
    };
    pairs.push_back({"decode --jobs 4 of 200,000 files", "--jobs 1", hugeDecode("4"), hugeDecode("1"), 5});
    pairs.push_back({"decode --jobs 8 of 200,000 files", "--jobs 1", hugeDecode("8"), hugeDecode("1"), 5});
    // build-table over an old table of 1 GB (sparse but for its last bytes) against one of 404 bytes:
    // the tail is kept in bounded blocks, never read whole.
    const zelvaro::testing::TempDir samples;
    demo::writeSamples(samples.path(), demo::makeTables(2), *findParameter("aero"));
    // Each call removes the old table and makes it anew, so every run starts from the same file
    // whatever the run before left there.
    const auto build = [&samples](std::uint64_t oldSize) {
        return [&samples, oldSize] {
            const auto table = samples / "aero.sig";
            fs::remove(table);
            const int fd = ::open(table.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            // ftruncate sets the length without writing data and pwrite fills the last four bytes:
            // for 404 they go at offset 400. oldSize must be at least 4, or the subtraction wraps.
            if (fd >= 0) {
                (void)::ftruncate(fd, static_cast<off_t>(oldSize));
                (void)::pwrite(fd, "tail", 4, static_cast<off_t>(oldSize - 4));
                ::close(fd);
            }
            return zelvaro::bench::spawnForMemory({ZELVARO_CLI_PATH, "build-table", "aero", samples.path().string()});
        };
    };
    pairs.push_back({"build-table over a 1 GB old table", "over a 404-byte one", build(1ull << 30), build(404), 5});
    // With seven pairs, buildPair is 6 and hugePairs is 4, the first of the two pairs added just
    // before it. A pair pushed between them and this line would make both point elsewhere.
    const std::size_t buildPair = pairs.size() - 1, hugePairs = buildPair - 2;
    // The number after each title is the pair's index: 0 to 2 are the batch runs by jobs, 3 is the
    // memory of the large folder.
    std::vector<PairedFigure> figures{
        {"batch decode --jobs 1, share of one reader's speed", 0, false, true, ">= 0.75"},
        {"batch decode --jobs 2, share of one reader's speed", 1, false, true, ">= 1.0"},
    };
    // With fewer than four hardware threads, or an unknown count, four readers can't be expected
    // to reach the bound, so the figure is left out; its pair stays in the list and the indices
    // hold.
    if (std::thread::hardware_concurrency() >= 4)
        figures.push_back({"batch decode --jobs 4, share of one reader's speed", 2, false, true, ">= 1.4"});
    figures.push_back({"decode of 200,000 files, peak memory / of 1 file", 3, true, false, "<= 33.5 MB"});
    if (std::thread::hardware_concurrency() >= 4)
        figures.push_back({"decode of 200,000 files, --jobs 4 / --jobs 1 speed", hugePairs, false, true, ">= 3.0"});
    if (std::thread::hardware_concurrency() >= 8)
        figures.push_back({"decode of 200,000 files, --jobs 8 / --jobs 1 speed", hugePairs + 1, false, true, ">= 4.0"});
    figures.push_back(
        {"build-table over a 1 GB old table, peak memory / over a 404-byte one", buildPair, true, false, "<= 16 MB"});
    // The callables refer to locals of main, so they must be run before this call returns.
    return zelvaro::bench::runWithFigures(
        argc, argv,
        {
            {"DecodeGameFile / read of the same 8 files", "BM_DecodeGameFile", "BM_ReadEightFiles", false, "<= 1.5"},
        },
        pairs, figures);
}
