/*
 * Runs the save dialog, settles the final path and only then has the text made and written. The
 * existence check and the write use the same resolved path, so the question names the very file
 * that is replaced.
 */
#include "search_window/csv_file.h"

#include <cerrno>
#include <stdexcept>

#include "platform/fs/case_path.h"
#include "platform/fs/file_io.h"
#include "platform/fs/file_system.h"
#include "platform/text/system_error_text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/text_codec.h"

namespace korvanex {

namespace {

const QString kCsvFilter = QStringLiteral("CSV-Datei (*.csv)|*.csv");

}  // namespace

std::optional<QString> saveCsvFile(QWidget* parent, const QString& start,
                                   const std::function<std::string()>& makeText) {
    const std::optional<QString> chosen = dialogs().saveFileName(parent, kCsvFilter, start);
    if (!chosen)
        return std::nullopt;
    std::string path = withDefaultExtension(fileNameBytes(*chosen), ".csv");
    // Comes after the extension is added, since the full name is what has to be looked up.
    path = resolvePathCase(path);
    if (exactPathExists(path) &&
        dialogs().messageBox(parent, QStringLiteral("Bestätigen"),
                             QStringLiteral("Die Datei ") + displayText(path) +
                                 QStringLiteral(" ist schon vorhanden. Soll sie ersetzt werden?"),
                             BoxIcon::Confirmation,
                             {BoxButton::Yes, BoxButton::No}) != BoxButton::Yes) {
        return std::nullopt;
    }
    if (!replaceFileAtomically(path, makeText())) {
        // Copied first, since building the message may overwrite errno.
        const int error = errno;
        throw std::runtime_error("Die Datei " + path +
                                 " konnte nicht geschrieben werden: " + systemErrorText(error));
    }
    // The dialog's own answer goes back, without an added ".csv" or a changed case.
    return chosen;
}

}  // namespace korvanex
