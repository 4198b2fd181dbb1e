#pragma once

#include <string>

namespace korvanex {

// The folder of the running executable (from /proc/self/exe), without trailing "/" ("/" for
// the root itself); "." when the executable's path cannot be read. Tests point it at a
// temporary folder with setProgramFolderForTesting, which takes precedence from then on.
std::string programFolder();
void setProgramFolderForTesting(const std::string& folder);

}  // namespace korvanex
