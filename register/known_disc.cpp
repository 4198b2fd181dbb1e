/*
 * Scans the entries in order for a disc's identity; the UUID is checked first, since without one
 * just the label could decide.
 */
#include "register/known_disc.h"

namespace korvanex {

std::optional<RegisterEntry> findKnownDisc(const std::vector<RegisterEntry>& entries,
                                           const VolumeIdentity& volume) {
    if (volume.uuid.empty()) {
        return std::nullopt;
    }
    for (const RegisterEntry& entry : entries) {
        if (entry.volume == volume) {
            return entry;
        }
    }
    return std::nullopt;
}

}  // namespace korvanex
