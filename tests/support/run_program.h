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

// Where a program's standard output goes.
enum class StandardOutputTo {
    capture,     // into ProgramRun::out
    fullDevice,  // /dev/full: every write fails with "No space left on device" (POSIX only)
    closedPipe,  // a pipe whose reader has gone, with SIGPIPE ignored, as some callers run us (POSIX only)
};

// Runs `program` with `args` (no shell), waits for it and collects its output.
ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workingDir = {},
                      StandardOutputTo output = StandardOutputTo::capture);

// The program `name` in the folder of the running test (".exe" added on Windows):
// the build puts every executable in one folder, and a copy of the tests takes
// the programs it runs along.
std::filesystem::path siblingProgram(const std::string& name);
// zelvaro-cli, beside the running test.
const std::filesystem::path& cliProgram();

}  // namespace zelvaro::testing
