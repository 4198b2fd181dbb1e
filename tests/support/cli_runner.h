#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/catalogue_bytes.h"
#include "support/temp_dir.h"

namespace korvanex::testing {

// What one run of a program left: its exit code (-1 when it did not exit normally) and
// everything it wrote.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

struct RunOptions {
    std::string program = KORVANEX_CLI;
    std::string workingFolder;      // empty: the test's own
    bool stderrIsTerminal = false;  // standard error on a pseudo terminal
    bool unprivileged = false;      // as root, run as "nobody" so that permissions apply
};

// Runs program with args (args[0] is the first argument, not the program name).
RunResult run(const std::vector<std::string>& args, const RunOptions& options = {});

// Runs a tool such as zip in `folder`; fails the current test when it does not exit with 0.
void runTool(const std::vector<std::string>& command, const std::string& folder);

// Temporary folders (open to unprivileged runs: make them with kOpenToAll) and files.
using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;
inline constexpr mode_t kOpenToAll = 0777;

void makeFolder(const std::string& path);  // with every missing parent

}  // namespace korvanex::testing
