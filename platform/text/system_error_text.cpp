/*
 * Turns an errno value into a fixed German sentence through one switch: codes that mean the same
 * to the user share a text, and a number without a case of its own is shown inside a generic one.
 * The texts end without a period, because Application::showErrorBox adds one to whatever it shows.
 */
#include "platform/text/system_error_text.h"

#include <cerrno>

namespace korvanex {

// The number is a parameter and errno is not read here, so a caller has to save errno before
// another call changes it. 0 has no case and gives "Systemfehler (Code 0)".
std::string systemErrorText(int errorNumber) {
    // Two errno names with the same value on the platform cannot both be case labels, so check
    // that before adding one.
    switch (errorNumber) {
        case ENOSPC:
        // A used-up quota reads the same as a full disk.
        case EDQUOT:
            return "Kapazität der Diskette/Festplatte erschöpft";
        case EACCES:
        case EPERM:
            return "Zugriff verweigert";
        case EROFS:
            return "Der Datenträger ist schreibgeschützt";
        case EIO:
            return "Ein-/Ausgabefehler";
        case ENOENT:
            return "Datei oder Ordner nicht gefunden";
        case ENOTDIR:
            return "Pfad nicht gefunden";
        case EEXIST:
            return "Die Datei existiert bereits";
        case EISDIR:
            return "Der Name bezeichnet einen Ordner";
        case ENAMETOOLONG:
            return "Dateiname zu lang";
        case EMFILE:
        case ENFILE:
            return "Zu viele geöffnete Dateien";
        case EFBIG:
            return "Die Datei ist zu groß";
        case ENOMEM:
            return "Nicht genügend Arbeitsspeicher";
        case EBADF:
            return "Ungültige Dateikennung";
        // Absent devices and media, stale network handles and lost connections share one text.
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
        case ENOTCONN:
        case ESTALE:
        case ESHUTDOWN:
        case ECONNABORTED:
        case EREMOTEIO:
        case EHOSTDOWN:
            return "Das Laufwerk ist nicht bereit";
        case EBUSY:
        case ETXTBSY:
            return "Die Datei wird von einem anderen Prozess verwendet";
        case EINVAL:
            return "Ungültiger Dateiname oder Parameter";
        case ELOOP:
            return "Zu viele symbolische Verknüpfungen im Pfad";
        default:
            // The system's own text would be English; every message of the program is German.
            return "Systemfehler (Code " + std::to_string(errorNumber) + ")";
    }
}

}  // namespace korvanex
