#pragma once

#include <sys/types.h>
#include <cstddef>
#include <string>

namespace korvanex {

// A regular file read once from front to back, as for a checksum: the system is told so that
// it reads ahead.
class SequentialFile {
public:
    SequentialFile() = default;
    ~SequentialFile();
    SequentialFile(const SequentialFile&) = delete;
    SequentialFile& operator=(const SequentialFile&) = delete;

    // Opens the regular file at `path` without following a symbolic link in its place and
    // without blocking on a FIFO. Returns 0, or the errno of the failure: ELOOP for a link,
    // EINVAL for anything that is not a regular file.
    int open(const std::string& path);

    // Reads up to `size` bytes, going on after interruptions. Returns the number read, 0 at
    // the end, or -1 with errno set.
    ssize_t read(char* buffer, std::size_t size);

private:
    int m_fd = -1;
};

}  // namespace korvanex
