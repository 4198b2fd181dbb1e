#pragma once

#include <string>

namespace korvanex {

// Resolves an existing native path without regard to ASCII letter case: each component is
// taken as given when it exists, else the first entry of its folder (in byte order) equal to
// it ignoring ASCII case. Components that match nothing are kept as given, so the result names
// the file to create or reports the failure of the later open.
std::string resolvePathCase(const std::string& path);

}  // namespace korvanex
