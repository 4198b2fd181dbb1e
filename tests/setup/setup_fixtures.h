#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"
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

// Compresses `file` with Debian's mscompress and moves the result to `compressed`.
inline bool mscompress(const std::string& file, const std::string& compressed) {
    const std::string command = "mscompress '" + file + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    return std::rename((file + "_").c_str(), compressed.c_str()) == 0;
}

// Some contents that compress well and some that do not.
inline std::string sampleBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned state = seed;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] =
            (i / 512) % 2 ? static_cast<char>("Korvanex "[i % 9]) : static_cast<char>(state >> 16);
    }
    return bytes;
}

}  // namespace korvanex::testing
