/*
 * Creates a single folder with mkdir, mapping EEXIST to kErrorAlreadyExists and handing back any
 * other errno as the result.
 */
#include "platform/install/folder_create.h"

#include <sys/stat.h>

#include <cerrno>

namespace korvanex {

unsigned createFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0)
        return 0;
    const int error = errno;
    if (error == EEXIST)
        return kErrorAlreadyExists;
    return static_cast<unsigned>(error);
}

}  // namespace korvanex
