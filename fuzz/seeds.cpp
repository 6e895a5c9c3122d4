// Writes the seed corpora of the fuzz targets from the synthetic data generator.
#include <filesystem>
#include <iostream>

#include "demo/demo_data.h"
#include "fuzz_input.h"

using namespace zelvaro;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: zelvaro-fuzz-seeds FOLDER\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const auto set = demo::makeTables(1);
    int n = 0;
    const auto put = [&](const char* target, const demo::Bytes& bytes) {
        std::filesystem::create_directories(root / target);
        demo::writeFile(root / target / ("seed" + std::to_string(n++)), bytes);
    };
    for (const auto& game : demo::demoGames()) {
        const auto file = demo::makeGameFile(set, game.settings, 3);
        const auto block = std::span(file).subspan(kCodeBlockOffset, kCodeBlockSize);
        put("decode_block", fuzz::joinDecodeInput(block, set.tables));
        put("decode_block", fuzz::joinDecodeInput(block.first(13), set.tables));
    }
    for (const auto& p : kTuningParameters) {
        demo::Bytes table{static_cast<std::uint8_t>(p.order - 1)};
        table.insert(table.end(), set.of(p).begin(), set.of(p).end());
        put("table_load", table);
        put("table_dump", table);
        table.resize(table.size() / 2);
        put("table_load", table);
    }
    return 0;
}
