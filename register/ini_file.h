#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "register/ini_document.h"
#include "register/register_error.h"

namespace korvanex {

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
    // as read() does.
    std::vector<std::pair<std::string, std::string>> readSection(const std::string& section) const;
    // The value of the key, or `fallback` when the section or key is missing.
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    // Writes key=value; throws like update().
    void writeString(const std::string& section, const std::string& key, const std::string& value);

    // The whole file as it stands; an empty document when it is missing. Throws RegisterError
    // when it exists but cannot be taken as a settings file: SettingsNotRegularFile (a folder,
    // a FIFO, a device), SettingsTooLarge (over kMaxBytes), SettingsNotRead (with the errno).
    IniDocument read() const;

    // Read-modify-write under the lock: re-reads the file, lets `change` edit it and replaces
    // the file with the result, so several keys change together or not at all. Throws
    // RegisterError (RegisterNotWritten with the errno) when the file system refuses (read-only
    // file or folder, full disk); the file then stays as it was. An exception thrown by
    // `change` leaves the file unchanged and propagates; so does the refusal of a file that
    // read() would refuse.
    void update(const std::function<void(IniDocument&)>& change);

    const std::string& path() const { return m_path; }

private:
    // update() without its refusal: false, with errno set, when the file system refuses.
    bool writeUnderLock(const std::function<void(IniDocument&)>& change);

    std::string m_path;
};

}  // namespace korvanex
