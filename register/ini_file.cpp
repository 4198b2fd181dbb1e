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
        // The temporary file is named CDArchiv.ini.XXXXXX beside the register.
        return replaceFileAtomically(target, result);
    }
}

}  // namespace korvanex
