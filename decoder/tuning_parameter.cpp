/*
 * Finds entries of the fixed parameter table by order, key or table file name, and formats a
 * setting; the pointers and references returned stay valid for the program's whole run.
 */
#include "decoder/tuning_parameter.h"

#include <cassert>

#include "decoder/found_name.h"

namespace zelvaro {

const TuningParameter& parameterOfOrder(int order)
{
    // A precondition, not error handling: builds with NDEBUG leave the check out, so callers must
    // keep to the range.
    assert(order >= 1 && order <= static_cast<int>(kParameterCount));
    return kTuningParameters[static_cast<std::size_t>(order - 1)];
}

const TuningParameter* findParameter(std::string_view key)
{
    for (const auto& p : kTuningParameters)
        if (p.key == key)
            return &p;
    return nullptr;
}

const TuningParameter* findParameterOfTable(const std::filesystem::path& name)
{
    for (const auto& p : kTuningParameters)
        if (equalsIgnoringAsciiCase(name, p.tableFile))
            return &p;
    return nullptr;
}

std::string formatSetting(SettingValue value)
{
    return std::to_string(value) + " %";
}

}  // namespace zelvaro
