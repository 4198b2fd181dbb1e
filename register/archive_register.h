#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "register/register_error.h"

namespace korvanex {

// What identifies the disc a catalogue was read from: its volume label and its file system's
// UUID (for ISO 9660 the volume's creation stamp). Either may be empty.
struct VolumeIdentity {
    std::string label;
    std::string uuid;
    bool empty() const { return label.empty() && uuid.empty(); }
    bool operator==(const VolumeIdentity&) const = default;
};

// The value of a CDVolume key: label, "|", UUID (a UUID holds no "|"), and back. A value
// without "|" is a label alone.
std::string volumeIdentityText(const VolumeIdentity& volume);
VolumeIdentity parseVolumeIdentity(const std::string& text);

// One listed entry of the archive register.
struct RegisterEntry {
    std::string Description;  // never empty
    std::string NumberText;   // key CDName<NumberText>
    std::string CatalogPath;  // value of CDArchive<NumberText>; empty when missing
    VolumeIdentity volume;    // from [CDVolumes] CDVolume<NumberText>; empty when missing
};

// Reads text as a 32-bit signed integer the way the register's number conversion does:
// optional "+" or "-", then decimal digits, or hex digits after "0x", "0X" or "$"; nothing
// before or after. Empty, other bytes, or a value outside the 32-bit range: nothing.
std::optional<std::int32_t> parseIntegerText(std::string_view text);

// The description proposed for a catalogue file that is added to the register: the file's name
// without its folder (from the last "/") and without its extension (from the last "." of the
// name). A name without a "." stays whole, and so does one whose only "." is its first byte
// (".qmv"): nothing would be left, and an empty description marks a deleted entry, so the
// added entry would never show.
std::string descriptionFromFileName(const std::string& path);

// True when `description` would read back empty once stored (nothing but blanks, tabs and
// line breaks): such an entry would count as deleted, so the register refuses it.
bool descriptionReadsEmpty(std::string_view description);

// True when the register gives `path` back exactly as written: no line break, no blank or
// tab at either end.
bool registerHoldsPath(std::string_view path);

// Which number a new entry takes (see the two allocation operations below).
enum class EntryAllocation { LowestFree, AfterHighest };

// The archive register, the sounds switch and the archives switch in CDArchiv.ini. Every operation
// opens the file, does its reads and writes, and lets go of it before it returns; nothing is
// cached.
//
// Every operation throws RegisterError when the settings file exists but is no regular file,
// is too large or cannot be read (IniFile::read), and every write when the file system
// refuses it (RegisterNotWritten with the errno).
// Keys of the switches in [Options].
inline constexpr const char* kOtherArchivesOption = "OtherArchives";
inline constexpr const char* kIgnoreCaseOption = "IgnoreCase";
inline constexpr const char* kWholeNameOption = "WholeName";
inline constexpr const char* kFolderNamesOption = "FolderNames";
// The read-CD window's "Nächste CD nach dem Speichern" and "Automatisch einlesen".
inline constexpr const char* kNextDiscOption = "NextDisc";
inline constexpr const char* kAutoReadOption = "AutoRead";
// The read-CD window's switch "Prüfsummen berechnen".
inline constexpr const char* kChecksumsOption = "Checksums";

class ArchiveRegister {
public:
    // settingsPath: full path of CDArchiv.ini (settingsFilePath() in the programs).
    explicit ArchiveRegister(std::string settingsPath);

    const std::string& SettingsFilePath() const { return m_path; }

    // The listed entries (non-empty CDName keys) in file order.
    std::vector<RegisterEntry> LoadArchiveRegister() const;
    // Lowest number >= 1 not in use. Throws RegisterError (NotAnInteger, the rest as value) for
    // a key whose rest is no integer.
    long long LowestFreeEntryNumber() const;
    // One above the highest number in use, at least 1. Throws like LowestFreeEntryNumber. For
    // tests; the programs take their number in AddRegisterEntry.
    long long EntryNumberAfterHighest() const;
    // Throws RegisterError when no entry could be added now: the register cannot be read, or a
    // key's number is no integer. Reads only; AddRegisterEntry takes the number itself.
    void checkCanAddEntry() const;
    // Writes CDName<n>=description and CDArchive<n>=path, and the disc's identity as
    // [CDVolumes] CDVolume<n> unless it is empty and no such key exists (so a register without
    // that section gets none). All keys change in one replace of the file, so a refused write
    // (RegisterError) leaves none, never a description without its path. A description that
    // descriptionReadsEmpty (EmptyDescription) or a path that the register cannot
    // hold (registerHoldsPath; PathNotStorable) is refused with RegisterError before anything
    // is written. A new entry takes its number from AddRegisterEntry instead: a number read
    // first and written here could be handed out twice by two running copies.
    void WriteRegisterEntry(long long number, const std::string& description,
                            const std::string& path, const VolumeIdentity& volume = {}) const;
    // Allocates a number by `rule` and writes the entry like WriteRegisterEntry, all in one
    // locked update of the file, so two running copies never hand out the same number.
    // Returns the number. Throws like the allocation and like WriteRegisterEntry, refusing
    // the same descriptions and paths.
    long long AddRegisterEntry(EntryAllocation rule, const std::string& description,
                               const std::string& path, const VolumeIdentity& volume = {}) const;
    // Blanks both keys of the entry, and its CDVolume key where it has one (in one replace of
    // the file); nothing is renumbered. Throws RegisterError on a refused write, and, leaving
    // the file as it was, when the entry would still be listed afterwards (EntryNotRemoved): a
    // hand-written key
    // that does not read CDName<number>, or a second key of the same name after an empty
    // first one.
    void ClearRegisterEntry(const std::string& numberText) const;
    // Writes CDName<numberText>=description; the path stays. An empty description (or one
    // that descriptionReadsEmpty) makes the entry count as deleted. Throws RegisterError on a
    // refused write, and, leaving the file as it was, when the listing afterwards would not
    // show the entry with the new description (or, for an empty one, no longer show it;
    // EntryNotRenamed).
    void RenameRegisterEntry(const std::string& numberText, const std::string& description) const;
    // [Sounds] Enabled read by parseIntegerText: on unless it is 0; missing or not an
    // integer: on.
    bool ReadSoundsEnabled() const;
    // Writes [Sounds] Enabled as "1" or "0". Throws RegisterError on a refused write.
    void WriteSoundsEnabled(bool on) const;
    // [Options] OtherArchives, the switch for listing archives beyond *.ZIP during a scan, read
    // by parseIntegerText: on when it is an integer other than 0; missing or not an integer: off.
    bool readOtherArchivesEnabled() const;
    // Writes [Options] OtherArchives as "1" or "0". Throws RegisterError on a refused write.
    void writeOtherArchivesEnabled(bool on) const;
    // A switch of the search window's menu "Optionen": [Options] `key` (one of the k...Option
    // names below, or kOtherArchivesOption), read and written like OtherArchives.
    bool readOptionEnabled(const std::string& key) const;
    void writeOptionEnabled(const std::string& key, bool on) const;

private:
    std::string m_path;
};

}  // namespace korvanex
