#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "register/ini_document.h"

namespace korvanex {

// A settings file that exists but cannot be taken as one: not a regular file (a folder, a
// FIFO, a device), larger than IniFile::kMaxBytes, or unreadable. what() is the German text
// for the error box.
class IniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An INI file with the profile semantics the register relies on: section and key names
// compare without regard to ASCII case; writing an existing key replaces its value in place;
// a new key is appended at its section's end, a missing section at the file's end, a missing
// file is created; empty values are kept and keys never removed; names and values are trimmed
// of blanks on reading. Each write re-reads the file and replaces it atomically (temporary
// file in the same folder, flush, rename) under an advisory lock.
//
// Reads take no lock: since every write replaces the whole file by a rename, a reader always
// sees one complete version. Writers lock the file itself (flock) and, once they hold the
// lock, check that the path still names the locked file; a writer that waited while another
// renamed a new version into place retries on that version, so no write is lost.
//
// The file is opened without blocking and only taken when it is a regular file of at most
// kMaxBytes, so a FIFO, a device or a folder in its place never hangs or floods a caller.
//
// A writer killed between creating its temporary copy and renaming it leaves the copy
// behind. Each temporary copy is marked with its writer's process id while it exists, and
// every write, holding the lock, removes the marked copies whose writer is gone; files of
// that name without the mark are never touched.
class IniFile {
public:
    // Larger files are refused; a register of a thousand long entries stays far below.
    static constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;

    explicit IniFile(std::string path);

    // readSection, readString and writeString let tests look into and prepare a settings file
    // key by key; the register reads and writes through read() and update().

    // The keys of `section` with their values, in file order; empty when missing. Reads throw
    // IniFileError as read() does.
    std::vector<std::pair<std::string, std::string>> readSection(const std::string& section) const;
    // The value of the key, or `fallback` when the section or key is missing.
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    // Writes key=value. Returns false when the file system refuses the write; throws
    // IniFileError like update().
    bool writeString(const std::string& section, const std::string& key, const std::string& value);

    // The whole file as it stands; an empty document when it is missing. Throws IniFileError
    // when it is no regular file, too large or unreadable.
    IniDocument read() const;

    // Read-modify-write under the lock: re-reads the file, lets `change` edit it and replaces
    // the file with the result, so several keys change together or not at all. Returns false
    // when the file system refuses (read-only file or folder, full disk); the file then stays
    // as it was. An exception thrown by `change` leaves the file unchanged and propagates;
    // so does IniFileError for a file that read() would refuse.
    bool update(const std::function<void(IniDocument&)>& change);

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace korvanex
