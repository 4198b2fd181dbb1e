#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"
#include "support/compressed_files.h"
#include "support/temp_dir.h"

namespace korvanex::testing {

// A temporary folder the unprivileged child of runUnprivileged can reach: the folder itself is
// open to read, and the folders made with mkdir are open to write.
class TempFolder : public TempDir {
public:
    TempFolder() : TempDir("korvanex-setup", 0755) {}

    std::string mkdir(const std::string& name) const {
        const std::string folder = TempDir::mkdir(name);
        ::chmod(folder.c_str(), 0777);
        return folder;
    }
};

inline bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace korvanex::testing
