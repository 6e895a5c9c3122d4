// Decoding a code block against seven tables given as bytes.
#include <cstdlib>

#include "decoder/game_file.h"
#include "fuzz_input.h"

using namespace zelvaro;

// Splits the input into a code block and seven tables, decodes them, and compares each row with a
// plain search of its table. A row that differs in value or status aborts, which the fuzzer
// reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::splitDecodeInput({data, size});
    const CodeBlock block = parseCodeBlock(input.block);
    std::array<TableLoad, kParameterCount> tables;
    for (const auto& p : kTuningParameters)
        tables[p.index()].table = SignatureTable::parse(p, input.tables[p.index()]);
    const TuningReading reading = decodeCodeBlock(block, tables);

    for (const auto& p : kTuningParameters) {
        const auto i = p.index();
        const auto& row = reading.rows[i];
        const auto& table = tables[i].table;
        // With no code to look up, the row must say so whatever its table holds.
        if (!block.codes[i]) {
            if (row.status != SettingStatus::codeIncomplete || row.value)
                std::abort();
            continue;
        }
        int first = 0;  // the first entry that holds the code
        // Fuzzed tables can repeat a code: held by entries 3 and 7, it must decode as entry 3.
        for (int k = 1; k <= table.entryCount() && !first; ++k)
            if (table.entry(k) == *block.codes[i])
                first = k;
        // A miss in a table with fewer entries than the parameter has gets its own status.
        const auto notFound =
            table.entryCount() < p.entryCount ? SettingStatus::notInShortTable : SettingStatus::notInTable;
        if (first == 0 ? (row.value || row.status != notFound)
                       : (row.value != p.valueOfEntry(first) || row.status != SettingStatus::decoded))
            std::abort();
        if (row.value && (*row.value < -100 || *row.value > 100))
            std::abort();
    }
    return 0;
}
