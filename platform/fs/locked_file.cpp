/*
 * Gives readers a bounded whole read, and gives writers an exclusive lock on a file that may be
 * swapped by rename. Both paths test the file type by name before opening and again on the
 * descriptor, because the name can change hands between the two calls. A LockedFile owns one
 * descriptor, and the flock lives and dies with it: lock() keeps it only on the outcome Locked,
 * and readAll() needs that outcome first.
 */
#include "platform/fs/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/descriptor.h"
#include "platform/fs/file_io.h"
#include "platform/fs/file_system.h"

namespace korvanex {

SmallFileRead readSmallFile(const std::string& path, std::string& out, std::size_t limit) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? SmallFileRead::Missing : SmallFileRead::Failed;
    if (!S_ISREG(st.st_mode))
        return SmallFileRead::NotRegular;
    // O_NONBLOCK: should a FIFO take the file's place after the test, open() must not hang.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return errno == ENOENT ? SmallFileRead::Missing : SmallFileRead::Failed;
    // Asks the open descriptor, whose file can no longer be exchanged, so this answer replaces the
    // one stat() gave for the name.
    if (::fstat(fd.get(), &st) != 0)
        return SmallFileRead::Failed;
    if (!S_ISREG(st.st_mode))
        return SmallFileRead::NotRegular;
    if (!korvanex::readAll(fd.get(), out, limit))
        return errno == EFBIG ? SmallFileRead::TooLarge : SmallFileRead::Failed;
    return SmallFileRead::Read;
}

std::string fileBehindLink(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // An empty result means the link could not be resolved; the caller then gets the link's
        // own path.
        if (std::string resolved = resolvedPath(path); !resolved.empty())
            return resolved;
    }
    return path;
}

LockedFile::~LockedFile() {
    release();
}

void LockedFile::release() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

LockedFile::Outcome LockedFile::lock(const std::string& path) {
    const Outcome outcome = openAndLock(path);
    if (outcome != Outcome::Locked) {
        // close() inside release() may overwrite errno, which callers read after Failed.
        const int error = errno;
        release();
        errno = error;
    }
    return outcome;
}

LockedFile::Outcome LockedFile::openAndLock(const std::string& path) {
    release();
    struct stat existing;
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return Outcome::NotRegular;
    // Opening for writing is also the test that the file may be written at all: renaming over
    // a read-only file would succeed where writing it must not.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (m_fd < 0)
        return Outcome::Failed;
    // A signal can interrupt the wait for another holder; only that case tries again.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return Outcome::Failed;
    }
    struct stat locked;
    if (::fstat(m_fd, &locked) != 0)
        return Outcome::Failed;
    if (!S_ISREG(locked.st_mode))
        return Outcome::NotRegular;
    struct stat current;
    // The lock belongs to the inode, not to the name. If a writer renamed a new file into place
    // during the wait, this lock guards the old one, so device and inode are compared only once it
    // is held.
    if (::stat(path.c_str(), &current) != 0 || current.st_dev != locked.st_dev ||
        current.st_ino != locked.st_ino)
        return Outcome::Replaced;
    return Outcome::Locked;
}

bool LockedFile::readAll(std::string& out, std::size_t limit) {
    return korvanex::readAll(m_fd, out, limit);
}

}  // namespace korvanex
