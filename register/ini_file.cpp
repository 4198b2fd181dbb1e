#include "register/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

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
    // Closes now and reports whether the close succeeded (a late write error shows here).
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool readAll(int fd, std::string& out) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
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

// Writes `bytes` to a new file beside `target` and renames it over `target`, so the path
// names either the old or the new contents, whole, at every moment.
bool replaceFile(const std::string& target, const std::string& bytes, const struct stat& old) {
    std::string temp = target + ".XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    // Keep the old file's permissions and, where allowed, its owner.
    ::fchmod(fd.get(), old.st_mode & 07777);
    if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
        // Not permitted for an ordinary user on a file someone else owns; the content counts.
    }
    const bool written = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.close();
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; the new contents are in place either way.
    Fd folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
    return true;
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
    Fd fd(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return IniDocument();
    std::string bytes;
    if (!readAll(fd.get(), bytes))
        return IniDocument();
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

bool IniFile::writeString(const std::string& section, const std::string& key,
                          const std::string& value) {
    return update([&](IniDocument& doc) { doc.set(section, key, value); });
}

bool IniFile::update(const std::function<void(IniDocument&)>& change) {
    const std::string target = writeTarget(m_path);
    for (;;) {
        // Opening for writing is also the test that the file may be written at all: renaming
        // over a read-only file would succeed where writing it must not.
        Fd fd(::open(target.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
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
        if (::stat(target.c_str(), &current) != 0 || current.st_dev != locked.st_dev ||
            current.st_ino != locked.st_ino) {
            continue;  // another writer replaced the file while we waited for the lock
        }
        std::string bytes;
        if (!readAll(fd.get(), bytes))
            return false;
        IniDocument doc = IniDocument::parse(bytes);
        change(doc);
        const std::string result = doc.serialize();
        if (result == bytes)
            return true;
        return replaceFile(target, result, locked);
    }
}

}  // namespace korvanex
