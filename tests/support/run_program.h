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

// The program `name` in the folder of the running test (".exe" added on Windows):
// the build puts every executable in one folder, and a copy of the tests takes
// the programs it runs along.
std::filesystem::path siblingProgram(const std::string& name);

}  // namespace zelvaro::testing
