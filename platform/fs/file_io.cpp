#include "platform/fs/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

namespace korvanex {

namespace {

// The nanoseconds of a temporary copy's access time while its writer works on it; the seconds
// hold the writer's process id. No ordinary file has an access time in the first weeks of 1970
// with exactly these nanoseconds.
constexpr long kCopyMarkNanos = 271828183;
// The largest process id Linux hands out (PID_MAX_LIMIT on 64-bit systems).
constexpr long kMaxProcessId = 4 * 1024 * 1024;

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True for `base` + "." + six ASCII letters or digits: the names mkostemp gives the copies.
bool isCopyName(std::string_view name, std::string_view base) {
    if (name.size() != base.size() + 7 || name.substr(0, base.size()) != base ||
        name[base.size()] != '.')
        return false;
    for (const char c : name.substr(base.size() + 1)) {
        const bool alphanumeric =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric)
            return false;
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

int openRegularFile(const std::string& path, std::int64_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        errno = S_ISREG(st.st_mode) ? error : EINVAL;
        return -1;
    }
    size = static_cast<std::int64_t>(st.st_size);
    return fd;
}

bool readAll(int fd, std::string& out, std::size_t limit) {
    char buffer[16384];
    std::size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        total += static_cast<std::size_t>(n);
        if (total > limit) {
            errno = EFBIG;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool replaceFileAtomically(const std::string& target, std::string_view bytes, mode_t newFileMode) {
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const struct timespec mark[2] = {{::getpid(), kCopyMarkNanos}, {0, UTIME_OMIT}};
    ::futimens(fd, mark);
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not permitted for an ordinary user on a file someone else owns; the content counts.
        }
    } else {
        ::fchmod(fd, newFileMode);
    }
    // Ordinary times again (the mark goes) just before the copy takes the name.
    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0 && ::futimens(fd, nullptr) == 0;
    int failure = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        if (written)
            failure = errno;
        ::unlink(temp.c_str());
        errno = failure;
        return false;
    }
    // Make the rename itself durable; the new contents are in place either way.
    const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void removeLeftoverCopies(const std::string& target) {
    DIR* folder = ::opendir(folderOf(target).c_str());
    if (!folder)
        return;
    const std::string base = baseNameOf(target);
    const uid_t self = ::geteuid();
    while (const dirent* entry = ::readdir(folder)) {
        if (!isCopyName(entry->d_name, base))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != self || st.st_atim.tv_nsec != kCopyMarkNanos ||
            st.st_atim.tv_sec < 2 || st.st_atim.tv_sec > kMaxProcessId)
            continue;
        const pid_t writer = static_cast<pid_t>(st.st_atim.tv_sec);
        if (::kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

}  // namespace korvanex
