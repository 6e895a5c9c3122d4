// Loading a table of any length, and looking codes up in it.
#include <algorithm>
#include <cstdlib>

#include "decoder/signature_table.h"
#include "fuzz_input.h"

using namespace zelvaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> all(data, size);
    const TuningParameter& p = fuzz::parameterOf(all);
    const auto bytes = all.empty() ? all : all.subspan(1);
    const SignatureTable table = SignatureTable::parse(p, bytes);
    const std::size_t whole = std::min(bytes.size() / 4, static_cast<std::size_t>(p.entryCount));
    if (static_cast<std::size_t>(table.entryCount()) != whole)
        std::abort();
    // Every entry finds itself or an earlier copy; codes from beyond the entries find nothing new.
    for (int k = 1; k <= table.entryCount(); ++k) {
        const auto value = table.lookUp(table.entry(k));
        if (!value || *value > p.valueOfEntry(k))
            std::abort();
    }
    if (bytes.size() >= whole * 4 + 4) {
        TuningCode beyond;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(whole * 4), 4, beyond.begin());
        const auto value = table.lookUp(beyond);
        if (value && table.entry(p.entryOfValue(*value)) != beyond)
            std::abort();
    }
    return 0;
}
