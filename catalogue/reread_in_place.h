#pragma once

#include <functional>
#include <optional>
#include <string>

#include "catalogue/disc_details.h"
#include "catalogue/scan_state.h"
#include "register/archive_register.h"

namespace korvanex {

// Saves a disc read again under its register entry, the one way the read-CD window and
// korvanex-cli scan --again do: the catalogue that `entry` names (found by `locate`, since
// saved paths are upper-cased) is replaced by state.lines atomically, so the old one stays
// until the new one is whole and a search reading it meanwhile reads the old one to its end;
// then its details file is replaced, then the entry's disc identity recorded from `disc`. The
// entry keeps its number, description and path.
//
// Throws CatalogueError when the catalogue cannot be written (the old one then stays, and so
// do its details and the register), RegisterError when the entry's number is no integer or
// the register refuses the write. Returns nothing, or the failure (DetailsNotWritten) of a
// details file that could not be written: the catalogue is saved then and works without it.
std::optional<Failure> saveDiscAgain(const ArchiveRegister& archive, const RegisterEntry& entry,
                                     const ScanState& state, const DiscRecord& disc,
                                     const std::function<std::string(const std::string&)>& locate);

}  // namespace korvanex
