/*
 * Runs a program in a forked child and gathers its exit code and output. run sends standard output
 * to a file in a temporary folder, and standard error to a second file or a pseudo terminal; the
 * files are read after the child has ended, the terminal while it runs. runTool captures nothing
 * and only checks for exit code 0.
 */
#include "support/cli_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/child_process.h"

namespace korvanex::testing {

namespace {

std::string readAll(int fd) {
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            // A signal came before any byte was read, so trying again loses nothing.
            continue;
        } else {
            return out;  // end, or EIO once the terminal's last writer is gone
        }
    }
}

// The pointers borrow from program and args, so both must outlive the exec; the null at the end
// closes the list for execv.
std::vector<char*> argvOf(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

RunResult run(const std::vector<std::string>& args, const RunOptions& options) {
    const TempDir capture("korvanex-cli", kOpenToAll);
    const std::string outPath = capture / "out";
    const std::string errPath = capture / "err";
    int master = -1;
    int slave = -1;
    if (options.stderrIsTerminal && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo terminal";
        return {};
    }
    std::vector<char*> argv = argvOf(options.program, args);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = options.stderrIsTerminal
                            ? slave
                            : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int in = ::open("/dev/null", O_RDONLY);
        // A failed setup step exits with 126 and a failed execv with 127; the caller sees either
        // as an ordinary exitCode.
        if (out < 0 || err < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(126);
        }
        if (master >= 0)
            ::close(master);
        if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0) {
            ::_exit(126);
        }
        // Comes after the opens and the chdir, which therefore still run with the caller's rights.
        if (options.unprivileged && !testing::dropRootRights())
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    RunResult result;
    // The parent's copy of the slave must be closed first, or readAll would never see the end.
    // Reading comes before waitpid because a child that fills the terminal's buffer blocks until
    // someone reads.
    if (options.stderrIsTerminal) {
        ::close(slave);
        result.err = readAll(master);
        ::close(master);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = readFile(outPath);
    if (!options.stderrIsTerminal)
        result.err = readFile(errPath);
    return result;
}

void runTool(const std::vector<std::string>& command, const std::string& folder) {
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    const bool exited = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    // A failed ASSERT_TRUE returns from runTool only; the calling test goes on unless it checks
    // for the failure.
    ASSERT_TRUE(exited && WEXITSTATUS(status) == 0) << ::testing::PrintToString(command);
}

void makeFolder(const std::string& path) {
    std::filesystem::create_directories(path);
}

}  // namespace korvanex::testing
