#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvanex {

// A file opened for reading from start to end or at given offsets: the file calls of the
// catalogue reader, the ZIP walk, the archive lister and the checksum passes. Errors are the
// system's error numbers. Closes the file when destroyed.
class ReadFile {
public:
    ReadFile() = default;
    ~ReadFile();
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    // Opens `path` for reading without blocking: a FIFO in its place must not hang open().
    // FIFOs, sockets and character devices are refused with EINVAL. Returns 0 or the error.
    int open(const std::string& path);
    // Opens `path` as openRegularFile does, for the walks over a disc's archives: a symbolic
    // link is not followed (ELOOP), and anything but a regular file is never opened (EINVAL).
    // Returns 0 or the error.
    int openRegular(const std::string& path);
    bool isOpen() const { return m_fd >= 0; }

    // The file's length when it was opened.
    std::int64_t size() const { return m_size; }

    // Tells the system that the file is read once from start to end.
    void adviseSequential();

    // Reads up to n bytes at the current position, going on after interruptions. Returns the
    // bytes read (0 at the end) or -1 with error() set.
    long read(char* into, std::size_t n);

    // Reads up to n bytes at `offset`, going on after interruptions. As read().
    long readAt(char* into, std::size_t n, std::int64_t offset) const;

    // The error of the last failed call.
    int error() const { return m_error; }

    // Closes the file; returns 0 or the error of closing.
    int close();

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
    mutable int m_error = 0;
};

}  // namespace korvanex
