/*
 * Prints what a catalogue's details file records about its disc, one "caption: value" line per
 * field on standard output. The details are loaded and their state is checked first; each state
 * but Valid ends in a CommandError, so nothing is printed for details that do not hold. One pass
 * over the file records then gives the counts and the total size, and the disc record supplies the
 * rest.
 */
#include <cstdio>
#include <string>

#include "catalogue/details_file.h"
#include "cli/commands.h"
#include "platform/fs/case_path.h"
#include "platform/fs/file_system.h"
#include "platform/text/size_text.h"

namespace korvanex {

namespace {

// Leaves out the whole line for an empty value, so callers can pass optional disc fields without
// testing them.
void printField(const char* caption, const std::string& value) {
    if (value.empty())
        return;
    std::fputs(caption, stdout);
    std::fputs(": ", stdout);
    // Written by length, so the bytes go out unchanged, even a zero byte.
    std::fwrite(value.data(), 1, value.size(), stdout);
    std::fputc('\n', stdout);
}

std::string sizeText(std::uint64_t bytes) {
    return germanNumber(bytes) + " Bytes";
}

}  // namespace

int runInfo(const std::string& catalog) {
    if (fileKind(catalog) != FileKind::File)
        throw CommandError("Katalog " + catalog + " nicht gefunden");
    const std::string native = resolvePathCase(catalog);
    const CatalogueDetails loaded = CatalogueDetails::load(native);
    // Only Valid goes on to the code below, which reads the view; a new state needs its own case
    // here or it would fall through to that code.
    switch (loaded.state()) {
        case DetailsState::Valid:
            break;
        case DetailsState::Missing:
            throw CommandError("Zu " + catalog + " gibt es keine Details");
        case DetailsState::Stale:
            throw CommandError("Hinweis: " + catalog +
                               " wurde nach dem Einlesen verändert; seine Details gelten nicht "
                               "mehr und werden nicht verwendet");
        case DetailsState::Unsupported:
            throw CommandError("Die Details zu " + catalog +
                               " stammen von einer neueren Programmversion");
        case DetailsState::Damaged:
        case DetailsState::Unreadable:
            throw CommandError("Die Details zu " + catalog + " sind nicht lesbar");
    }

    const DetailsView& view = loaded.view();
    const DiscRecord& disc = view.disc();
    std::uint64_t files = 0, members = 0, total = 0;
    for (std::size_t i = 0; i < view.fileCount(); ++i) {
        const FileDetails file = view.file(i);
        // Archive members are counted apart and their sizes are not added, since the archive that
        // holds them is already in the total as a file.
        if (file.flags & kDetailMember) {
            ++members;
        } else {
            ++files;
            // A file of unknown size counts as a file but adds nothing, so the total can be lower
            // than what the disc really holds.
            if (file.size != kUnknownSize)
                total += file.size;
        }
    }

    printField("Katalog", catalog);
    printField("Bezeichnung", disc.label);
    printField("UUID", disc.uuid);
    printField("ISO 9660 System", disc.iso.system);
    printField("ISO 9660 Datenträger", disc.iso.volume);
    printField("ISO 9660 Datenträgersatz", disc.iso.volumeSet);
    printField("ISO 9660 Herausgeber", disc.iso.publisher);
    printField("ISO 9660 Ersteller", disc.iso.preparer);
    printField("ISO 9660 Anwendung", disc.iso.application);
    printField("ISO 9660 erstellt", disc.iso.created);
    printField("ISO 9660 geändert", disc.iso.modified);
    printField("Joliet-Bezeichnung", disc.jolietLabel);
    printField("UDF-Bezeichnung", disc.udfLabel);
    // Zero stands for no recorded size; printing it would show "0 Bytes", as sizeText never
    // returns an empty text.
    if (disc.mediumSize != 0)
        printField("Größe des Datenträgers", sizeText(disc.mediumSize));
    printField("Eingelesen", formatLocalTime(disc.scannedAt));
    printField("Programm", disc.programVersion);
    printField("Dateien", germanNumber(files));
    // The line appears only for catalogues that list archive contents, while the file count is
    // printed even when it is zero.
    if (members > 0)
        printField("Archivinhalte", germanNumber(members));
    printField("Gesamtgröße", sizeText(total));
    printField("Prüfsummen", view.checksums() ? "ja" : "nein");
    printField("Nicht lesbar", germanNumber(disc.unreadable.size()));
    // The count above is followed by one indented line per path.
    for (const std::string& path : disc.unreadable)
        printField("  nicht lesbar", path);
    printField("Letzte Prüfung", formatLocalTime(disc.lastCheckAt));
    printField("Ergebnis der Prüfung", disc.lastCheckOutcome);
    return kExitOk;
}

}  // namespace korvanex
