#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvanex {

// An INI file with the profile semantics the register relies on: section and key names
// compare without regard to ASCII case; writing an existing key replaces its value in place;
// a new key is appended at its section's end, a missing section at the file's end, a missing
// file is created; empty values are kept and keys never removed; names and values are trimmed
// of blanks on reading. Each write re-reads the file and replaces it atomically (temporary
// file in the same folder, flush, rename) under an advisory lock.
class IniFile {
public:
    explicit IniFile(std::string path);

    // The keys of `section` with their values, in file order; empty when missing.
    std::vector<std::pair<std::string, std::string>> readSection(const std::string& section) const;
    // The value of the key, or `fallback` when the section or key is missing.
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    // Writes key=value. Returns false when the file system refuses the write.
    bool writeString(const std::string& section, const std::string& key, const std::string& value);

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace korvanex
