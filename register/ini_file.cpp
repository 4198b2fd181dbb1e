#include "register/ini_file.h"

#include <cerrno>

#include "platform/fs/file_io.h"
#include "platform/fs/locked_file.h"

namespace korvanex {

namespace {

[[noreturn]] void throwNotRead(const std::string& path) {
    throw RegisterError(FailureKind::SettingsNotRead, path, errno);
}

// Refuses anything but a regular file: reading a FIFO would block, a device may never end.
[[noreturn]] void throwNotRegular(const std::string& path) {
    throw RegisterError(FailureKind::SettingsNotRegularFile, path);
}

[[noreturn]] void throwTooLarge(const std::string& path) {
    throw RegisterError(FailureKind::SettingsTooLarge, path, EFBIG,
                        std::to_string(IniFile::kMaxBytes / (1024 * 1024)));
}

}  // namespace

IniFile::IniFile(std::string path) : m_path(std::move(path)) {}

IniDocument IniFile::read() const {
    std::string bytes;
    switch (readSmallFile(m_path, bytes, kMaxBytes)) {
        case SmallFileRead::Read:
            return IniDocument::parse(bytes);
        case SmallFileRead::Missing:
            return IniDocument();
        case SmallFileRead::NotRegular:
            throwNotRegular(m_path);
        case SmallFileRead::TooLarge:
            throwTooLarge(m_path);
        case SmallFileRead::Failed:
            break;
    }
    throwNotRead(m_path);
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
    // A link is written through: the rename replaces the file it leads to, not the link.
    const std::string target = fileBehindLink(m_path);
    for (;;) {
        LockedFile file;
        switch (file.lock(target)) {
            case LockedFile::Outcome::Locked:
                break;
            case LockedFile::Outcome::NotRegular:
                throwNotRegular(m_path);
            case LockedFile::Outcome::Replaced:
                continue;  // another writer replaced the file while we waited for the lock
            case LockedFile::Outcome::Failed:
                return false;
        }
        // Every writer holds this lock while its copy exists, so any copy seen now is left
        // over from a writer that was killed.
        removeLeftoverCopies(target);
        std::string bytes;
        if (!file.readAll(bytes, kMaxBytes)) {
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
