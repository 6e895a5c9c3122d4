#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zelvaro::testing {

// Sets variables of this process's environment (and so of the programs it
// starts) for its lifetime, then puts back what stood before. A value of
// none unsets the variable.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::vector<std::pair<std::string, std::optional<std::string>>> values);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> before_;
};

}  // namespace zelvaro::testing
