#include "platform/fs/new_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/file_io.h"

namespace korvanex {

namespace {

// Puts `copy` in place as `path` unless something has that name. A hard link refuses an
// existing name by itself; file systems without hard links get a rename that refuses it.
int linkIntoPlace(const std::string& copy, const std::string& path) {
    if (::link(copy.c_str(), path.c_str()) == 0) {
        ::unlink(copy.c_str());
        return 0;
    }
    const int linkError = errno;
    if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != ENOSYS && linkError != EMLINK)
        return linkError;
    if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    return errno == EINVAL || errno == ENOSYS ? linkError : errno;
}

}  // namespace

NewFile::~NewFile() {
    discard();
}

int NewFile::begin(const std::string& path) {
    if (m_fd >= 0 || !m_copy.empty())
        return EBUSY;
    std::string copy;
    const int fd = createCopyBeside(path, 0666, copy);
    if (fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(copy.c_str());
        return error;
    }
    m_fd = fd;
    m_path = path;
    m_copy = std::move(copy);
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return 0;
}

int NewFile::append(std::string_view bytes) {
    if (m_fd < 0)
        return EBADF;
    return writeAll(m_fd, bytes) ? 0 : errno;
}

int NewFile::commit() {
    if (m_fd < 0)
        return EBADF;
    int failure = 0;
    // Delayed write errors (network file systems, a full disk seen late) surface here; a
    // file system that cannot flush says EINVAL and has nothing to flush.
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        failure = errno;
    if (::close(m_fd) != 0 && failure == 0 && errno != EINTR)
        failure = errno;
    m_fd = -1;
    if (failure == 0)
        failure = linkIntoPlace(m_copy, m_path);
    if (failure != 0) {
        discard();
        return failure;
    }
    m_copy.clear();
    syncFolderOf(m_path);
    return 0;
}

void NewFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_copy.empty())
        return;
    // Only the file this object made: something else put under the copy's name stays.
    struct stat st {};
    if (::lstat(m_copy.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode)
        ::unlink(m_copy.c_str());
    m_copy.clear();
}

}  // namespace korvanex
