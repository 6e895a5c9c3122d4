/*
 * Reads each variable's old value just before setting the new one, and hands the saved values back
 * through the same setter at the end. Values are UTF-8 at the interface; on Windows they pass
 * through wide strings.
 */
#include "support/environment.h"

#include <cstdlib>
#include <filesystem>

namespace zelvaro::testing {

namespace {

std::optional<std::string> get(const std::string& name)
{
#ifdef _WIN32
    const wchar_t* value = _wgetenv(std::filesystem::path(name).c_str());
    if (!value)
        return std::nullopt;
    const std::u8string text = std::filesystem::path(value).u8string();
    return std::string(text.begin(), text.end());
#else
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
#endif
}

void set(const std::string& name, const std::optional<std::string>& value)
{
#ifdef _WIN32
    // UTF-8 in, wide out: a value outside the code page arrives whole.
    const auto wide = [](const std::string& s) {
        return std::filesystem::path(std::u8string(s.begin(), s.end())).wstring();
    };
    // An empty value removes the variable here, so none and "" come out alike on Windows.
    _wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");
#else
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
#endif
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::vector<std::pair<std::string, std::optional<std::string>>> values)
{
    for (const auto& [name, value] : values) {
        before_.emplace_back(name, get(name));
        set(name, value);
    }
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Backwards, so that a name given twice ends at its first value: with A=1 and the list A=2,
    // A=3, the saved values are 1 and 2, and 1 goes back last.
    for (auto it = before_.rbegin(); it != before_.rend(); ++it)
        set(it->first, it->second);
}

}  // namespace zelvaro::testing
