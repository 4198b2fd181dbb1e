#pragma once

#include <optional>
#include <string>

#include "catalogue/disc_details.h"
#include "catalogue/scan_state.h"

namespace korvanex {

// The details of a finished scan as its details file holds them: the records of state.details
// with the byte offsets their lines have in the catalogue written from state.lines (each line
// followed by CR LF), `disc` with the scan's unreadable files, the scan date (now) and the
// program version. No records when the details are not in step with the lines.
DiscDetails detailsOfScan(const ScanState& state, DiscRecord disc);

// Writes detailsOfScan beside the catalogue at catalogueNativePath, which was just written
// whole from state.lines. Returns nothing, or the failure (writeDetailsFile).
std::optional<Failure> writeScanDetails(const std::string& catalogueNativePath,
                                        const ScanState& state, DiscRecord disc);

}  // namespace korvanex
