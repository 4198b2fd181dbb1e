#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace korvanex {

// A failure of a register operation; what() is the German text for the error box
// ("Kann nicht nach <path> schreiben", "'<rest>' ist kein gültiger Integerwert").
class RegisterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One listed entry of the archive register.
struct RegisterEntry {
    std::string Description;  // never empty
    std::string NumberText;   // key CDName<NumberText>
    std::string CatalogPath;  // value of CDArchive<NumberText>; empty when missing
};

// The archive register and the sounds switch in CDArchiv.ini. Every operation opens the file,
// does its reads and writes, and lets go of it before it returns; nothing is cached.
class ArchiveRegister {
public:
    // settingsPath: full path of CDArchiv.ini (the program folder's in the program).
    explicit ArchiveRegister(std::string settingsPath);

    const std::string& SettingsFilePath() const { return m_path; }

    // The listed entries (non-empty CDName keys) in file order.
    std::vector<RegisterEntry> LoadArchiveRegister() const;
    // Lowest number >= 1 not in use. Throws RegisterError for a key whose rest is no integer.
    long long LowestFreeEntryNumber() const;
    // One above the highest number in use, at least 1. Throws like LowestFreeEntryNumber.
    long long EntryNumberAfterHighest() const;
    // Writes CDName<n>=description, then CDArchive<n>=path. Throws RegisterError on a refused
    // write (the description may then stand without its path).
    void WriteRegisterEntry(long long number, const std::string& description,
                            const std::string& path) const;
    // Blanks both keys of the entry; nothing is renumbered.
    void ClearRegisterEntry(const std::string& numberText) const;
    // Writes CDName<numberText>=description; the path stays.
    void RenameRegisterEntry(const std::string& numberText, const std::string& description) const;
    // [Sounds] Enabled as integer (decimal or 0x hex); missing or not an integer: on.
    bool ReadSoundsEnabled() const;
    void WriteSoundsEnabled(bool on) const;

private:
    std::string m_path;
};

}  // namespace korvanex
