#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace korvanex::testing {

// In a child process: when running as root, becomes "nobody" (uid and gid 65534), so that file
// permissions apply to what follows. Returns false when the switch failed; does nothing and
// returns true for an ordinary user.
bool dropRootRights();

// Starts `body` in a child process that exits with body's result; with `unprivileged` the child
// drops root's rights first (and exits with 99 when it cannot).
pid_t startChild(const std::function<int()>& body, bool unprivileged = false);

// Waits for a child of startChild; its exit code, or -1 when it did not exit normally.
int waitChild(pid_t pid);

// Runs `body` in a child process without root's rights and returns its result (a small
// number), or -1 when the child died or could not drop its rights.
int runUnprivileged(const std::function<int()>& body);

// Hands `path` and everything below it to the user a child without root's rights runs as;
// does nothing for an ordinary user.
void giveToUnprivileged(const std::string& path);

}  // namespace korvanex::testing
