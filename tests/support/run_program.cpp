/*
 * Starts a program, waits for it to end and returns its exit code and output, with one
 * implementation for Windows and one for POSIX. Captured output goes to files in a temporary
 * folder rather than through pipes, so a program that writes a lot does not block on a reader; the
 * files are read only after it has ended. A program that cannot be started throws, while one that
 * runs and fails is told by its exit code.
 */
#include "support/run_program.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zelvaro::testing {

#ifdef _WIN32

namespace {

std::wstring wide(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

// One argument quoted so that CommandLineToArgvW gives it back as it was.
void appendQuoted(std::wstring& line, const std::wstring& arg)
{
    // Quoted even where nothing needs it, so an empty argument arrives as one and is not lost.
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote: n of them there become 2n+1, elsewhere
        // they stay n. So a\"b is written a\\\"b.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

HANDLE inheritable(const std::filesystem::path& file, DWORD access, DWORD disposition)
{
    // TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workingDir, StandardOutputTo output)
{
    TempDir capture;
    const auto outFile = capture / "out", errFile = capture / "err";
    std::wstring line;
    appendQuoted(line, program.wstring());
    for (const auto& a : args) {
        line += L' ';
        appendQuoted(line, wide(a));
    }

    if (output != StandardOutputTo::capture)
        throw std::runtime_error("only captured output on Windows");
    PROCESS_INFORMATION process{};
    DWORD startError = 0;
    // Seen under wine on a loaded machine: a start that fails once and would
    // succeed right after. The program never ran, so another try tests the same.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            Sleep(200);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
        startup.hStdOutput = inheritable(outFile, GENERIC_WRITE, CREATE_ALWAYS);
        startup.hStdError = inheritable(errFile, GENERIC_WRITE, CREATE_ALWAYS);
        // The command line is passed as a writable buffer because CreateProcessW may change it;
        // TRUE lets the child inherit the three handles.
        const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                            workingDir.empty() ? nullptr : workingDir.c_str(), &startup, &process);
        // Read before the handles are closed, as those calls may overwrite the last error.
        startError = started ? 0 : GetLastError();
        CloseHandle(startup.hStdInput);
        CloseHandle(startup.hStdOutput);
        CloseHandle(startup.hStdError);
        if (started)
            break;
    }
    if (startError != 0)
        throw std::runtime_error("cannot start " + program.string() + ": error " + std::to_string(startError));

    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ProgramRun run;
    run.exitCode = static_cast<int>(code);
    run.out = readText(outFile);
    run.err = readText(errFile);
    return run;
}

#else

ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workingDir, StandardOutputTo output)
{
    TempDir capture;
    const auto outFile = capture / "out", errFile = capture / "err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    if (output == StandardOutputTo::closedPipe) {
        if (::pipe(pipeEnds) != 0)
            throw std::runtime_error("cannot make a pipe");
        ::close(pipeEnds[0]);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        // An ignored signal stays ignored in the new program: its writes fail with EPIPE.
        std::signal(SIGPIPE, SIG_IGN);
    } else {
        const char* to = output == StandardOutputTo::fullDevice ? "/dev/full" : outFile.c_str();
        posix_spawn_file_actions_addopen(&actions, 1, to, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string dir = workingDir.string();
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

    std::vector<std::string> argvStrings{program.string()};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStrings)
        argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null; the pointers lead into argvStrings,
    // which must stay unchanged until the call.
    argv.push_back(nullptr);

    pid_t pid = 0;
    // Returns the error number itself instead of setting errno, hence strerror(spawned) below.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);
        // The child took the ignored signal along at its start, so the test process can go back to
        // the default action.
        std::signal(SIGPIPE, SIG_DFL);
    }
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(spawned));

    int status = 0;
    waitpid(pid, &status, 0);
    ProgramRun run;
    // A program ended by a signal gets 128 plus its number, as shells do: SIGABRT, 6, gives 134.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // In the other modes no "out" file was made, and readText would throw.
    if (output == StandardOutputTo::capture)
        run.out = readText(outFile);
    run.err = readText(errFile);
    return run;
}

#endif

std::filesystem::path siblingProgram(const std::string& name)
{
#ifdef _WIN32
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    return std::filesystem::path(std::wstring(buffer, n)).parent_path() / (name + ".exe");
#else
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
#endif
}

const std::filesystem::path& cliProgram()
{
    // Made once, on the first call. The "x" only serves to reach the folder and is dropped by
    // parent_path().
    static const std::filesystem::path program = siblingProgram("x").parent_path() / ZELVARO_CLI_FILE_NAME;
    return program;
}

}  // namespace zelvaro::testing
