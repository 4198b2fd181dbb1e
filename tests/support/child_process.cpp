/*
 * Runs test code in forked children, optionally after giving up root, and carries its result back
 * as an exit code; a pid from startChild is to be waited for once, because waitChild reaps it.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace korvanex::testing {

namespace {
constexpr int kCannotDrop = 99;
constexpr uid_t kNobody = 65534;
}  // namespace

bool dropRootRights() {
    if (::geteuid() != 0)
        return true;
    // The group goes first: once setuid has given up root, setgid would be refused.
    return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

pid_t startChild(const std::function<int()>& body, bool unprivileged) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (unprivileged && !dropRootRights())
            ::_exit(kCannotDrop);
        ::_exit(body() & 0x7f);
    }
    return pid;
}

int waitChild(pid_t pid) {
    int status = 0;
    // A failed fork arrives as -1, which waitpid would take to mean any child.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int runUnprivileged(const std::function<int()>& body) {
    const int result = waitChild(startChild(body, /*unprivileged=*/true));
    // startChild keeps seven bits of the result: 128 comes back as 0, and 99 becomes -1 here.
    return result == kCannotDrop ? -1 : result;
}

void giveToUnprivileged(const std::string& path) {
    if (::geteuid() != 0)
        return;
    [[maybe_unused]] int ignored = ::chown(path.c_str(), kNobody, kNobody);
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(path, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        ignored = ::lchown(it->path().c_str(), kNobody, kNobody);
}

}  // namespace korvanex::testing
