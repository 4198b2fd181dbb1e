#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace korvanex::testing {

// A temporary folder the unprivileged child of runUnprivileged can reach: the folder itself is
// open to read, and the folders made with mkdir are open to write.
class TempFolder : public TempDir {
public:
    TempFolder() : TempDir("korvanex-setup") { ::chmod(path().c_str(), 0755); }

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

// Runs `body` without root's right to write anywhere: as "nobody" in a child process when
// this process is root (permissions do not stop root), else directly. The result is body's
// (a small number), or -1 when the child could not drop its rights.
inline int runUnprivileged(const std::function<int()>& body) {
    if (::geteuid() != 0)
        return body();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(255);
        ::_exit(body() & 0x7f);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

// Hands `path` (and what lies below) to the user runUnprivileged runs as.
inline void giveToUnprivileged(const std::string& path) {
    if (::geteuid() != 0)
        return;
    [[maybe_unused]] int ignored = ::chown(path.c_str(), 65534, 65534);
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(path, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        ignored = ::lchown(it->path().c_str(), 65534, 65534);
}

}  // namespace korvanex::testing
