// The dump text of a table of any length.
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "tools/table_tools.h"

using namespace zelvaro;

// Dumps a fuzzed table as text and checks the result line by line against the bytes it came from;
// a mismatch aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> all(data, size);
    const TuningParameter& p = fuzz::parameterOf(all);
    // Byte 0 chose the parameter. An empty input has no byte to drop, and subspan(1) on it would
    // be undefined.
    const auto bytes = all.empty() ? all : all.subspan(1);
    const auto text = formatTableDump(p, bytes);
    if (bytes.size() < p.tableBytes()) {
        if (text)
            std::abort();
        return 0;
    }
    if (!text)
        std::abort();
    // One CR LF line per byte of the entries, each "<key>(k,i)=<byte>".
    std::size_t lines = 0, start = 0;
    for (std::size_t end; (end = text->find("\r\n", start)) != std::string::npos; start = end + 2, ++lines) {
        const std::string line = text->substr(start, end - start);
        const std::string expected = std::string(p.key) + '(' + std::to_string(lines / 4 + 1) + ',' +
                                     std::to_string(lines % 4 + 1) + ")=" + std::to_string(bytes[lines]);
        if (line != expected)
            std::abort();
    }
    // Bytes past the last entry must add no line, and no text may follow the last CR LF.
    if (lines != p.tableBytes() || start != text->size())
        std::abort();
    return 0;
}
