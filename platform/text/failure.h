#pragma once

#include <stdexcept>
#include <string>

namespace korvanex {

// What failed. The core throws these; the programs word them (failureText) where they show
// them. Each kind names the fields its message needs.
enum class FailureKind {
    // Settings file and register (path: the settings file).
    SettingsNotRead,         // errorNumber: why, when the system said
    SettingsNotRegularFile,  // a folder, FIFO or device in its place
    SettingsTooLarge,        // value: the limit in MiB
    RegisterNotWritten,      // errorNumber: why
    NotAnInteger,            // value: the key's rest that is no integer
    EmptyDescription,        // the description reads back empty
    NotAFileName,            // value: the description that cannot name a catalogue file
    PathNotStorable,         // path: the catalogue path the register cannot hold
    EntryNotRemoved,         // value: the entry-number text; the entry would stay listed
    EntryNotRenamed,         // value: the entry-number text; the new description would not show
    // Catalogues and discs (path: the catalogue, folder or archive).
    CatalogueNotOpened,   // path as the register names it
    CatalogueNotCreated,  // errorNumber: why (EEXIST: a file of that name is there)
    CatalogueNotWritten,  // errorNumber: why
    FolderNotThere,       // the folder to compare with is missing
    FolderUnreadable,     // errorNumber: why; the medium is gone
    ArchiveNotOpened,     // path as the scan shows it
    DetailsNotWritten,    // path: the catalogue, which stays usable; errorNumber: why
};

// A failure of the core: what failed, the path it concerns, the system's error number where
// the system gave one, and the one further value some messages quote. what() is a short
// developer's line, never shown to users; the programs show failureText().
class Failure : public std::runtime_error {
public:
    explicit Failure(FailureKind kind, std::string path = {}, int errorNumber = 0,
                     std::string value = {});

    FailureKind kind() const noexcept { return m_kind; }
    const std::string& path() const noexcept { return m_path; }
    int errorNumber() const noexcept { return m_errorNumber; }
    const std::string& value() const noexcept { return m_value; }

private:
    FailureKind m_kind;
    std::string m_path;
    int m_errorNumber;
    std::string m_value;
};

}  // namespace korvanex
