/*
 * Reads one regular file front to back through a descriptor that reopening replaces and the
 * destructor closes.
 */
#include "platform/fs/sequential_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korvanex {

SequentialFile::~SequentialFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int SequentialFile::open(const std::string& path) {
    if (m_fd >= 0)
        ::close(m_fd);
    // O_NOFOLLOW concerns the last path component only; links among the folders above it are still
    // followed.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (m_fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(m_fd);
        // Marks the object closed, so the destructor does not close this number again.
        m_fd = -1;
        return error;
    }
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return 0;
}

ssize_t SequentialFile::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

}  // namespace korvanex
