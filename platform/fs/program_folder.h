#pragma once

#include <string>

namespace korvanex {

// The folder of the running executable (from /proc/self/exe), without trailing "/".
// Tests point it at a temporary folder with setProgramFolderForTesting.
std::string programFolder();
void setProgramFolderForTesting(const std::string& folder);

}  // namespace korvanex
