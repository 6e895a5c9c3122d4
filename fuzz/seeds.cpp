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
    // Folder listings: the demo games' names, NUL between them, with case and byte variants.
    demo::Bytes names;
    for (const auto& game : demo::demoGames()) {
        names.insert(names.end(), game.name.begin(), game.name.end());
        names.push_back(0);
    }
    for (const char* odd : {"A.RP3", "a.rp3", "b.Rp3", "caf\xe9.rp3", "Season 1.rp3", "Season 1.rp3.rp3", "x.rp3/",
                            "notes.txt", ".rp3"}) {
        names.insert(names.end(), odd, odd + std::char_traits<char>::length(odd));
        names.push_back(0);
    }
    put("folder_listing", names);
    // Replacements: the step that fails; flags for hard-linked, tail-keeping, sparse, short writes and a
    // second run at once; where old ends; old then new.
    for (std::uint8_t fail = 0; fail < 12; ++fail)
        for (std::uint8_t flags = 0; flags < 32; ++flags) {
            demo::Bytes input{fail, flags, 40};
            input.insert(input.end(), set.tables[0].begin(), set.tables[0].begin() + 40);
            input.insert(input.end(), set.tables[1].begin(), set.tables[1].begin() + 20);
            put("replace_file", input);
        }
    return 0;
}
