#pragma once

#include <string>
#include <vector>

namespace korvanex {

// Starts the program `argv[0]` (a path) with the arguments `argv`, passed as the bytes they
// are (names that are not UTF-8 arrive unchanged), detached: the caller neither waits for it
// nor has to collect it. Returns false when it could not be started.
bool startDetachedProgram(const std::vector<std::string>& argv);

}  // namespace korvanex
