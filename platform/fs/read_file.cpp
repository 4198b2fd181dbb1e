/*
 * Wraps one read-only descriptor with two ways to open it and two ways to read. Both opens close a
 * file still held and store the new descriptor only after success, so a failed open leaves the
 * object closed. Errors are kept in m_error, which a later successful read does not reset.
 */
#include "platform/fs/read_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/file_io.h"

namespace korvanex {

ReadFile::~ReadFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int ReadFile::open(const std::string& path) {
    if (m_fd >= 0)
        close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return m_error = errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        m_error = errno;
        ::close(fd);
        return m_error;
    }
    // Tested on the descriptor, after the non-blocking open. Folders and block devices pass here;
    // openRegular() is the stricter way in.
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode)) {
        ::close(fd);
        return m_error = EINVAL;
    }
    m_fd = fd;
    m_size = static_cast<std::int64_t>(st.st_size);
    m_error = 0;
    return 0;
}

int ReadFile::openRegular(const std::string& path) {
    if (m_fd >= 0)
        close();
    std::int64_t size = 0;
    const int fd = openRegularFile(path, size);
    if (fd < 0)
        return m_error = errno;
    m_fd = fd;
    m_size = size;
    m_error = 0;
    return 0;
}

void ReadFile::adviseSequential() {
    if (m_fd >= 0)
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

long ReadFile::read(char* into, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(m_fd, into, n);
        if (got >= 0)
            return static_cast<long>(got);
        if (errno != EINTR) {
            m_error = errno;
            return -1;
        }
    }
}

// pread() leaves the position used by read() alone, so both can be mixed on one object. It is
// const, which is why m_error is mutable.
long ReadFile::readAt(char* into, std::size_t n, std::int64_t offset) const {
    for (;;) {
        const ssize_t got = ::pread(m_fd, into, n, static_cast<off_t>(offset));
        if (got >= 0)
            return static_cast<long>(got);
        if (errno != EINTR) {
            m_error = errno;
            return -1;
        }
    }
}

int ReadFile::close() {
    if (m_fd < 0)
        return 0;
    const int fd = m_fd;
    // Cleared before closing, so a failed close is not repeated by the destructor on a number that
    // may already be reused.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return m_error = errno;
    return 0;
}

}  // namespace korvanex
