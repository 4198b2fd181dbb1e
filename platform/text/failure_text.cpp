/*
 * Turns a failure's kind and fields into the German sentence shown to users. One switch picks the
 * wording, and each case inserts just the fields its message needs. Where the cause is quoted, the
 * stored error number goes through systemErrorText, so the message does not depend on what errno
 * holds by then.
 */
#include "platform/text/failure_text.h"

#include "platform/text/system_error_text.h"

namespace korvanex {

std::string failureText(const Failure& failure) {
    const std::string& path = failure.path();
    const std::string& value = failure.value();
    switch (failure.kind()) {
        case FailureKind::SettingsNotRead:
            // This message names no cause: the error number the failure may carry is left out.
            return "Kann " + path + " nicht lesen";
        case FailureKind::SettingsNotRegularFile:
            return "Kann " + path + " nicht lesen: keine gewöhnliche Datei";
        case FailureKind::SettingsTooLarge:
            // The limit arrives as finished text in value, and only the unit is added here.
            return "Kann " + path + " nicht lesen: größer als " + value + " MiB";
        case FailureKind::RegisterNotWritten:
            return "Kann nicht nach " + path +
                   " schreiben: " + systemErrorText(failure.errorNumber());
        case FailureKind::NotAnInteger:
            return "'" + value + "' ist kein gültiger Integerwert";
        case FailureKind::EmptyDescription:
            return "Die Beschreibung darf nicht leer sein";
        case FailureKind::NotAFileName:
            return "Die Beschreibung " + value + " kann kein Dateiname sein";
        case FailureKind::PathNotStorable:
            // The quotation marks make a space at either end of the path visible, which is one of
            // the reasons for this failure.
            return "Der Pfad \"" + path +
                   "\" lässt sich nicht unverändert im Register speichern (Leerzeichen am "
                   "Anfang oder Ende oder ein Zeilenumbruch)";
        case FailureKind::EntryNotRemoved:
            return "Eintrag " + value + " lässt sich in " + path +
                   " nicht entfernen: er bliebe im Register aufgeführt";
        case FailureKind::EntryNotRenamed:
            return "Eintrag " + value + " lässt sich in " + path +
                   " nicht umbenennen: das Register zeigte die neue Beschreibung nicht";
        case FailureKind::CatalogueNotOpened:
            return "Konnte " + path + " nicht öffnen!";
        case FailureKind::CatalogueNotCreated:
            return "Kann " + path + " nicht anlegen: " + systemErrorText(failure.errorNumber());
        case FailureKind::CatalogueNotWritten:
            // The system's text stands alone here; a caller that wants the catalogue named has to
            // take path() from the failure.
            return systemErrorText(failure.errorNumber());
        case FailureKind::FolderNotThere:
            return "Der Ordner " + path + " ist nicht vorhanden";
        case FailureKind::FolderUnreadable:
            return "Der Ordner " + path +
                   " kann nicht gelesen werden: " + systemErrorText(failure.errorNumber());
        case FailureKind::ArchiveNotOpened:
            return "Kann Datei " + path + " nicht öffnen";
        case FailureKind::DetailsNotWritten:
            return "Die Details zu " + path +
                   " konnten nicht gespeichert werden: " + systemErrorText(failure.errorNumber());
    }
    // Catches a kind outside the enumerators. A new kind without a case of its own would also end
    // here, so it needs one in this switch and in the one behind what().
    return "Unbekannter Fehler";
}

}  // namespace korvanex
