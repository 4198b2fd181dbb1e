#pragma once

#include <cstddef>
#include <string>

namespace korvanex {

// The file calls of a small file that several processes read and rewrite, such as the
// register: a whole read that never blocks, and a lock that every writer holds while it
// replaces the file.

enum class SmallFileRead { Read, Missing, NotRegular, TooLarge, Failed };

// Reads the file at `path` (symbolic links followed) whole into `out`, when it is a regular file
// of at most `limit` bytes. What is there is examined before it is opened and opened without
// blocking, so a FIFO or device in its place never hangs the caller. Missing: nothing is there
// (or a part of the path is no folder). Failed: errno tells why.
SmallFileRead readSmallFile(const std::string& path, std::string& out, std::size_t limit);

// The file that a symbolic link at `path` leads to, all links resolved; `path` itself when it
// is no link or leads nowhere. A file replaced by a rename must be replaced at this name, or
// the rename turns the link into a plain file.
std::string fileBehindLink(const std::string& path);

// A file opened for reading and writing under an exclusive advisory lock (flock) that every
// writer of the file takes. The lock ends when the object is destroyed or locks again.
class LockedFile {
public:
    enum class Outcome { Locked, NotRegular, Replaced, Failed };

    LockedFile() = default;
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Opens the file at `path` (created with mode 0666 less the umask when missing) and waits
    // for the lock. NotRegular: something other than a regular file is there; when it was
    // there before the call, it is never opened (opening a device or FIFO for writing may
    // block or have effects). Replaced: once the lock was held, `path` named another file (a
    // writer renamed a new version into place meanwhile); lock again to work on that one.
    // Failed: errno tells why (a read-only file or folder).
    Outcome lock(const std::string& path);

    // Reads the locked file from its start to its end into `out`. False when a read fails,
    // errno set; EFBIG for more than `limit` bytes.
    bool readAll(std::string& out, std::size_t limit);

private:
    Outcome openAndLock(const std::string& path);
    void release();

    int m_fd = -1;
};

}  // namespace korvanex
