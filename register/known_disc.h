#pragma once

#include <optional>
#include <vector>

#include "register/archive_register.h"

namespace korvanex {

// The listed entry that catalogues the disc `volume`, the first in register order: its
// recorded identity has the disc's UUID and the disc's label (bytes as read). Nothing when the
// disc has no UUID: a label alone repeats across discs ("CDROM", "Treiber") and names no disc.
// Entries without a recorded identity (older ones, added from a file) never match.
std::optional<RegisterEntry> findKnownDisc(const std::vector<RegisterEntry>& entries,
                                           const VolumeIdentity& volume);

}  // namespace korvanex
