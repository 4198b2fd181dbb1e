#include "catalogue/disc_save.h"

#include "catalogue/catalogue_name.h"
#include "catalogue/new_catalogue.h"
#include "catalogue/scan_details.h"
#include "platform/text/ascii_case.h"

namespace korvanex {

std::optional<SavedDisc> saveReadDisc(const ArchiveRegister& archive, const std::string& folder,
                                      const ReadDisc& disc, const OtherNameQuestion& askOtherName) {
    // A register that cannot hand out a number refuses before any file is made; the number
    // itself is taken when the entry is written, under the register's lock.
    archive.checkCanAddEntry();
    std::string fileName = catalogueFileName(folder, disc.description);
    // A name formed from the description must not lead into another folder; a name chosen
    // by the user is the user's.
    bool nameFromDescription = true;
    NewCatalogueFile catalogue;
    for (;;) {
        // A name in use in any letter case is refused: the register's upper-cased path could
        // name either of the two files.
        std::optional<Failure> why;
        if (descriptionReadsEmpty(disc.description)) {
            why.emplace(FailureKind::EmptyDescription);
        } else if (nameFromDescription && !descriptionNamesAFile(disc.description)) {
            why.emplace(FailureKind::NotAFileName, fileName, 0, disc.description);
        } else if (!registerHoldsPath(toUpperAscii(fileName))) {
            why.emplace(FailureKind::PathNotStorable, toUpperAscii(fileName));
        } else {
            try {
                catalogue.create(fileName);
                break;
            } catch (const CatalogueError& e) {
                why = e;
            }
        }
        const OtherName other = askOtherName(fileName, *why);
        if (other.answer == OtherName::Answer::GiveUp)
            return std::nullopt;
        if (other.answer == OtherName::Answer::Use) {
            fileName = other.path;
            nameFromDescription = false;
        }
    }
    catalogue.write(disc.scan.lines);
    SavedDisc saved;
    saved.nativePath = fileName;
    saved.registeredPath = toUpperAscii(fileName);
    saved.detailsFailure = writeScanDetails(fileName, disc.scan, disc.disc);
    saved.number = archive.AddRegisterEntry(EntryAllocation::LowestFree, disc.description,
                                            saved.registeredPath, disc.volume);
    return saved;
}

}  // namespace korvanex
