/*
 * Builds the exception that carries a failure as separate fields plus one English line for what().
 * The constructor has that line composed from the kind's name and whichever fields are filled,
 * then stores the fields for the accessors.
 */
#include "platform/text/failure.h"

#include <utility>

namespace korvanex {

namespace {

const char* kindName(FailureKind kind) {
    switch (kind) {
        case FailureKind::SettingsNotRead:
            return "settings not read";
        case FailureKind::SettingsNotRegularFile:
            return "settings not a regular file";
        case FailureKind::SettingsTooLarge:
            return "settings too large";
        case FailureKind::RegisterNotWritten:
            return "register not written";
        case FailureKind::NotAnInteger:
            return "not an integer";
        case FailureKind::EmptyDescription:
            return "empty description";
        case FailureKind::NotAFileName:
            return "not a file name";
        case FailureKind::PathNotStorable:
            return "path not storable";
        case FailureKind::EntryNotRemoved:
            return "entry not removed";
        case FailureKind::EntryNotRenamed:
            return "entry not renamed";
        case FailureKind::CatalogueNotOpened:
            return "catalogue not opened";
        case FailureKind::CatalogueNotCreated:
            return "catalogue not created";
        case FailureKind::CatalogueNotWritten:
            return "catalogue not written";
        case FailureKind::FolderNotThere:
            return "folder not there";
        case FailureKind::FolderUnreadable:
            return "folder unreadable";
        case FailureKind::ArchiveNotOpened:
            return "archive not opened";
        case FailureKind::DetailsNotWritten:
            return "details not written";
    }
    // Reached only by a value outside the enumerators, so the line never lacks a beginning.
    return "failure";
}

std::string developerLine(FailureKind kind, const std::string& path, int errorNumber,
                          const std::string& value) {
    // Empty fields and an error number of 0 leave no trace in the line: CatalogueNotCreated with
    // path "/k/a" and error 17 gives "catalogue not created: /k/a (errno 17)", while a value of
    // "64" would add " [64]" before the error number.
    std::string line = kindName(kind);
    if (!path.empty())
        line += ": " + path;
    if (!value.empty())
        line += " [" + value + "]";
    if (errorNumber != 0)
        line += " (errno " + std::to_string(errorNumber) + ")";
    return line;
}

}  // namespace

// The base class is initialised first, so the line is composed while path and value still hold
// their text; only afterwards are they moved into the members.
Failure::Failure(FailureKind kind, std::string path, int errorNumber, std::string value)
    : std::runtime_error(developerLine(kind, path, errorNumber, value)),
      m_kind(kind),
      m_path(std::move(path)),
      m_errorNumber(errorNumber),
      m_value(std::move(value)) {}

}  // namespace korvanex
