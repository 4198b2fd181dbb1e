/*
 * Decides when the next disc of a row has arrived. The waiting calls record a drive or a set of
 * media, and nextDisc compares a fresh drive list with that record without changing it. The row
 * therefore goes on waiting until the caller reports the arrival or the end.
 */
#include "read_cd_window/disc_row.h"

#include <algorithm>

namespace korvanex {

bool isNextMediumOf(const Drive& before, const Drive& now) {
    if (now.root.empty() || now.type != DriveType::CdRom) {
        return false;
    }
    // An optical drive is itself whatever it holds; a mounted image is "inserted" where the
    // previous one was mounted, and may come back under another letter.
    const bool optical = before.identity.rfind("optical:", 0) == 0;
    // An image mounted at the same root matches even if its letter changed, while an optical drive
    // matches even if its root did.
    const bool samePlace = optical ? now.identity == before.identity : now.root == before.root;
    return samePlace && !isSameMedium(before, now);
}

void DiscRow::opened() {
    m_discsRead = 0;
    m_waiting = false;
}

void DiscRow::waitFor(const std::optional<Drive>& drive, const std::vector<Drive>& present) {
    m_waiting = true;
    m_drive = drive;
    m_present = present;
}

void DiscRow::saved(const Drive& drive) {
    ++m_discsRead;
    // Counting aside, a saved disc is handled like a skipped one: its drive becomes the one
    // awaited.
    skipped(drive);
}

void DiscRow::skipped(const Drive& drive) {
    m_waiting = true;
    m_drive = drive;
}

void DiscRow::waitOn(const Drive& drive) {
    if (m_waiting) {
        m_drive = drive;
    }
}

std::optional<Drive> DiscRow::nextDisc(const std::vector<Drive>& drives) const {
    if (!m_waiting) {
        return std::nullopt;
    }
    for (const Drive& drive : drives) {
        if (m_drive) {
            if (isNextMediumOf(*m_drive, drive)) {
                return drive;
            }
            // With a known drive, media elsewhere never count, so the test against m_present is
            // skipped.
            continue;
        }
        const bool present =
            std::any_of(m_present.begin(), m_present.end(),
                        [&drive](const Drive& p) { return isSameMedium(p, drive); });
        if (drive.type == DriveType::CdRom && !drive.root.empty() && !present) {
            return drive;
        }
    }
    return std::nullopt;
}

}  // namespace korvanex
