#pragma once

#include <string>

namespace korvanex {

// The code createFolder reports when a file or folder of that name is there already.
inline constexpr unsigned kErrorAlreadyExists = 183;

// Creates the one folder `path` (native; a trailing "/" is allowed), with the permissions the
// umask leaves of rwxrwxrwx. Returns 0 on success, kErrorAlreadyExists when the name exists
// (as a folder or as anything else), otherwise the errno of the failure.
unsigned createFolder(const std::string& path);

}  // namespace korvanex
