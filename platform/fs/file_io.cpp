/*
 * Reads, writes and replaces files through raw descriptors, with the cause of a failed read, write
 * or open left in errno. A replacement is written to a new file in the target's own folder,
 * flushed, and renamed over the target, after which the folder is flushed too. That file's name
 * carries the writer's process id; removeLeftoverCopies parses it back with copyWriter and deletes
 * the file once that process is gone. The name built in createCopyBeside and the pattern in
 * copyWriter therefore have to change together.
 */
#include "platform/fs/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <random>

namespace korvanex {

namespace {

// The largest process id Linux hands out (PID_MAX_LIMIT on 64-bit systems).
constexpr long kMaxProcessId = 4 * 1024 * 1024;
// Shared by the code that makes the names and the code that recognises them; copies left under
// another length would no longer be matched.
constexpr std::size_t kRandomLength = 6;

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The writer's process id in a copy's name `base` + "." + id + "." + six letters or digits;
// 0 when `name` is no copy of `base`.
long copyWriter(std::string_view name, std::string_view base) {
    // The length test comes first because it makes the index base.size() valid. With base "a.ini",
    // the name "a.ini.123.xY3abc" passes and leaves "123.xY3abc" to be parsed.
    if (name.size() <= base.size() + 1 || name.substr(0, base.size()) != base ||
        name[base.size()] != '.')
        return 0;
    name.remove_prefix(base.size() + 1);
    const std::size_t dot = name.find('.');
    // Seven digits are enough for kMaxProcessId, 4194304, and keep the sum below far from
    // overflowing. The exact length also rules out names with anything after the six characters.
    if (dot == std::string_view::npos || dot == 0 || dot > 7 ||
        name.size() != dot + 1 + kRandomLength)
        return 0;
    long writer = 0;
    for (const char c : name.substr(0, dot)) {
        if (c < '0' || c > '9')
            return 0;
        writer = writer * 10 + (c - '0');
    }
    for (const char c : name.substr(dot + 1)) {
        if (!isAlphanumeric(c))
            return 0;
    }
    // 0 already means "no copy", and given to kill it would address the caller's whole process
    // group; 1 is the init process, not a writer of copies.
    return writer >= 2 && writer <= kMaxProcessId ? writer : 0;
}

// "/x" needs its own case, since cutting at slash 0 would give an empty name instead of "/". A
// bare name lies in the current folder, ".".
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
        // Without this exit, a write that accepts nothing would be repeated forever.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

int openRegularFile(const std::string& path, std::int64_t& size) {
    // A handle on the name itself first: O_PATH opens no device or FIFO and, with O_NOFOLLOW,
    // no link's target; only a regular file found so is opened for reading.
    const int handle = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return -1;
    struct stat st {};
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISLNK(st.st_mode) ? ELOOP : S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(handle);
        errno = error;
        return -1;
    }
    // Opening through the handle's /proc entry reaches the very file examined above, even if the
    // name was given to another one meanwhile. That entry is itself a link, so O_NOFOLLOW must not
    // be among the flags here.
    const std::string self = "/proc/self/fd/" + std::to_string(handle);
    int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
        // Without /proc: the name again, still refusing a link put there meanwhile.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    }
    // Closing the handle may overwrite errno, so the open's result is saved first.
    const int openError = errno;
    ::close(handle);
    if (fd < 0) {
        errno = openError;
        return -1;
    }
    // Device and inode together identify a file. The comparison matters for the fallback by name,
    // where a different file may have taken the place of the one examined.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    size = static_cast<std::int64_t>(opened.st_size);
    return fd;
}

bool isNotARegularFile(int errorNumber) {
    return errorNumber == ELOOP || errorNumber == EINVAL;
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
        // Counts only the bytes read by this call, not what `out` held before. Exactly `limit`
        // bytes pass; the block that crosses the limit is dropped whole, while earlier blocks stay
        // in `out`.
        total += static_cast<std::size_t>(n);
        if (total > limit) {
            errno = EFBIG;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

int createCopyBeside(const std::string& target, mode_t mode, std::string& copyPath) {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    const std::string prefix = target + "." + std::to_string(::getpid()) + ".";
    // O_EXCL makes an existing name fail with EEXIST, the one error worth another random name. Any
    // other, such as a missing folder, would only repeat and ends the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (std::size_t i = 0; i < kRandomLength; ++i)
            name.push_back(kAlphabet[random() % (sizeof kAlphabet - 1)]);
        const int fd = ::open(
            name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, mode);
        if (fd >= 0) {
            copyPath = std::move(name);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

void syncFolderOf(const std::string& path) {
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

bool replaceFileAtomically(const std::string& target, std::string_view bytes, mode_t newFileMode) {
    std::string temp;
    // Created with 0600 so that nobody else can open the new contents before the final permissions
    // are set.
    const int fd = createCopyBeside(target, 0600, temp);
    if (fd < 0)
        return false;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not permitted for an ordinary user on a file someone else owns; the content counts.
        }
    } else {
        ::fchmod(fd, newFileMode);
    }
    // The flush has to come before the rename; otherwise a crash could leave the target's name on
    // contents that never reached the disk.
    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int failure = written ? 0 : errno;
    // Some file systems report a failed write only at close, so its result counts too. An earlier
    // failure keeps its own errno.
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
    syncFolderOf(target);
    return true;
}

void removeLeftoverCopies(const std::string& target) {
    DIR* folder = ::opendir(folderOf(target).c_str());
    if (!folder)
        return;
    const std::string base = baseNameOf(target);
    const uid_t self = ::geteuid();
    while (const dirent* entry = ::readdir(folder)) {
        const pid_t writer = static_cast<pid_t>(copyWriter(entry->d_name, base));
        if (writer == 0)
            continue;
        struct stat st;
        if (::fstatat(::dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != self)
            continue;
        // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves
        // it gone: EPERM means it runs under another user, so the file stays. If the id now
        // belongs to an unrelated process, the file also stays until a later call.
        if (::kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

}  // namespace korvanex
