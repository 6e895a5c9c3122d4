#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zelvaro::testing {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `args` (no shell), waits for it and collects its output.
ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workingDir = {});

}  // namespace zelvaro::testing
