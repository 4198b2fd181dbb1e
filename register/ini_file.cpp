#include "register/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/fs/file_io.h"

namespace korvanex {

namespace {

// Closes a descriptor on every way out.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void throwNotRead(const std::string& path) {
    throw RegisterError(FailureKind::SettingsNotRead, path, errno);
}

// Refuses anything but a regular file: reading a FIFO would block, a device may never end.
void requireRegularFile(const struct stat& st, const std::string& path) {
    if (!S_ISREG(st.st_mode))
        throw RegisterError(FailureKind::SettingsNotRegularFile, path);
}

[[noreturn]] void throwTooLarge(const std::string& path) {
    throw RegisterError(FailureKind::SettingsTooLarge, path, EFBIG,
                        std::to_string(IniFile::kMaxBytes / (1024 * 1024)));
}

// The file that a write must replace: the target of a symbolic link, so that the rename
// does not turn the link into a plain file.
std::string writeTarget(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
    }
    return path;
}

}  // namespace

IniFile::IniFile(std::string path) : m_path(std::move(path)) {}

IniDocument IniFile::read() const {
    struct stat st;
    if (::stat(m_path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return IniDocument();
        throwNotRead(m_path);
    }
    requireRegularFile(st, m_path);
    // O_NONBLOCK: should a FIFO take the file's place after the test, open() must not hang.
    Fd fd(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return IniDocument();
        throwNotRead(m_path);
    }
    if (::fstat(fd.get(), &st) != 0)
        throwNotRead(m_path);
    requireRegularFile(st, m_path);
    std::string bytes;
    if (!readAll(fd.get(), bytes, kMaxBytes)) {
        if (errno == EFBIG)
            throwTooLarge(m_path);
        throwNotRead(m_path);
    }
    return IniDocument::parse(bytes);
}

std::vector<std::pair<std::string, std::string>> IniFile::readSection(
    const std::string& section) const {
    return read().section(section);
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    return read().value(section, key).value_or(fallback);
}

void IniFile::writeString(const std::string& section, const std::string& key,
                          const std::string& value) {
    update([&](IniDocument& doc) { doc.set(section, key, value); });
}

void IniFile::update(const std::function<void(IniDocument&)>& change) {
    // The reason as the catalogue's write gives it: a full disk is not a missing right.
    if (!writeUnderLock(change))
        throw RegisterError(FailureKind::RegisterNotWritten, m_path, errno);
}

bool IniFile::writeUnderLock(const std::function<void(IniDocument&)>& change) {
    const std::string target = writeTarget(m_path);
    for (;;) {
        // Never open a device or FIFO for writing: that alone may block or have effects.
        struct stat existing;
        if (::stat(target.c_str(), &existing) == 0)
            requireRegularFile(existing, m_path);
        // Opening for writing is also the test that the file may be written at all: renaming
        // over a read-only file would succeed where writing it must not.
        Fd fd(::open(target.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
        if (fd.get() < 0)
            return false;
        while (::flock(fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                return false;
        }
        struct stat locked;
        struct stat current;
        if (::fstat(fd.get(), &locked) != 0)
            return false;
        requireRegularFile(locked, m_path);
        if (::stat(target.c_str(), &current) != 0 || current.st_dev != locked.st_dev ||
            current.st_ino != locked.st_ino) {
            continue;  // another writer replaced the file while we waited for the lock
        }
        // Every writer holds this lock while its copy exists, so any copy seen now is left
        // over from a writer that was killed.
        removeLeftoverCopies(target);
        std::string bytes;
        if (!readAll(fd.get(), bytes, kMaxBytes)) {
            if (errno == EFBIG)
                throwTooLarge(m_path);
            return false;
        }
        IniDocument doc = IniDocument::parse(bytes);
        change(doc);
        const std::string result = doc.serialize();
        if (result == bytes)
            return true;
        // The temporary file is named CDArchiv.ini.XXXXXX beside the register.
        return replaceFileAtomically(target, result);
    }
}

}  // namespace korvanex
