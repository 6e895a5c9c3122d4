// Decoding against its floors: the same file reads with no judging.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "decoder/file_io.h"
#include "decoder/game_file.h"
#include "demo/demo_data.h"
#include "ratio_reporter.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace zelvaro;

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
            const SettingValue v = static_cast<SettingValue>(-100 + 2 * (i % 101));
            demo::writeFile(
                batch / ("game" + std::to_string(i) + ".rp3"),
                demo::makeGameFile(set, demo::rowSettings(v, v, v, v, v, v, 0), static_cast<std::uint32_t>(i), 8192));
        }
    }
};

Fixture& fixture()
{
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
BENCHMARK(BM_DecodeGameFile);

// The floor: open and read the same eight files, the same amounts, and judge nothing.
void BM_ReadEightFiles(benchmark::State& state)
{
    auto& f = fixture();
    std::array<std::uint8_t, 404> buffer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readAt(f.game, kCodeBlockOffset, std::span(buffer).first(kCodeBlockSize)));
        for (const auto& p : kTuningParameters)
            benchmark::DoNotOptimize(
                readAt(joinInFolder(f.tables, p.tableFile), 0, std::span(buffer).first(p.tableBytes())));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadEightFiles);

void BM_CliDecodeBatch(benchmark::State& state)
{
    auto& f = fixture();
    const std::string command = std::string("'") + ZELVARO_CLI_PATH + "' decode --json --tables '" + f.tables.string() +
                                "' '" + f.batch.string() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("zelvaro-cli failed");
}
BENCHMARK(BM_CliDecodeBatch)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: read the code block of each file of the batch.
void BM_ReadBatchBlocks(benchmark::State& state)
{
    auto& f = fixture();
    std::array<std::uint8_t, kCodeBlockSize> block;
    for (auto _ : state)
        for (int i = 0; i < Fixture::kBatchSize; ++i)
            benchmark::DoNotOptimize(readAt(f.batch / ("game" + std::to_string(i) + ".rp3"), kCodeBlockOffset, block));
}
BENCHMARK(BM_ReadBatchBlocks)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return zelvaro::bench::runWithFigures(
        argc, argv,
        {
            {"DecodeGameFile / read of the same 8 files", "BM_DecodeGameFile", "BM_ReadEightFiles", false, "<= 1.5"},
            {"zelvaro-cli decode, share of block-read speed", "BM_CliDecodeBatch", "BM_ReadBatchBlocks", true,
             ">= 0.5"},
        });
}
