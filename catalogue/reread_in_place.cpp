/*
 * Checks the entry's number, then writes the catalogue, its details and the register entry in that
 * order, each step relying on the catalogue already being in place.
 */
#include "catalogue/reread_in_place.h"

#include "catalogue/replace_catalogue.h"
#include "catalogue/scan_details.h"

namespace korvanex {

std::optional<Failure> saveDiscAgain(const ArchiveRegister& archive, const RegisterEntry& entry,
                                     const ScanState& state, const DiscRecord& disc,
                                     const std::function<std::string(const std::string&)>& locate) {
    // Parsed before any write, so a bad number throws while the old catalogue is untouched.
    const std::optional<std::int32_t> number = parseIntegerText(entry.NumberText);
    if (!number) {
        throw RegisterError(FailureKind::NotAnInteger, archive.SettingsFilePath(), 0,
                            entry.NumberText);
    }
    // With an empty `locate` the saved path is used as it stands.
    const std::string native = locate ? locate(entry.CatalogPath) : entry.CatalogPath;
    replaceCatalogueFile(native, state.lines);
    // Details bound to the old catalogue would be found stale and ignored; new ones replace
    // them whole.
    std::optional<Failure> detailsFailure = writeScanDetails(native, state, disc);
    // Reached even when the details failed, as that failure is only returned at the end.
    archive.WriteRegisterEntry(*number, entry.Description, entry.CatalogPath,
                               VolumeIdentity{disc.label, disc.uuid});
    return detailsFailure;
}

}  // namespace korvanex
