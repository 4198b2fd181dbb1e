#pragma once

#include "catalogue/scan_state.h"

namespace korvanex {

// Reads every file that the walk listed once, in the order the walk found them, and records the
// SHA-256 of its content in its details (kDetailHasChecksum). Archive members are not read;
// links, devices and FIFOs are not opened. A file that cannot be opened or read to its end is
// flagged kDetailUnreadable, its disc path added to state.unreadable, and the pass goes on.
// Reports host.checksumProgress with the bytes read of the listed files' total at its start and
// after every piece, each followed by processPendingEvents; a cleared running flag ends the
// pass at once, touching nothing more. Needs state.sources in step with state.details (the
// checksum option on during the walk); does nothing otherwise.
void takeChecksums(ScanState& state, ScanHost& host);

}  // namespace korvanex
