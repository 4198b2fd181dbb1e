/*
 * Decides which drive holds a catalogued disc. holdsDisc compares the recorded identity or
 * description with one drive; findDisc applies it to all drives and, for discs without a recorded
 * identity, goes on to search the mounted CD-ROMs for a known file.
 */
#include "platform/drives/disc_match.h"

#include "platform/fs/disc_path.h"

namespace korvanex {

namespace {

bool sameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

bool holdsDisc(const Drive& drive, const DiscWanted& wanted) {
    if (drive.root.empty())
        return false;
    if (!wanted.uuid.empty()) {
        // A recorded UUID decides: when it differs, a matching label or description does not help.
        return drive.uuid == wanted.uuid &&
               (wanted.label.empty() || sameIgnoringAsciiCase(drive.label, wanted.label));
    }
    if (drive.label.empty())
        return false;
    return sameIgnoringAsciiCase(drive.label, wanted.description) ||
           (!wanted.label.empty() && sameIgnoringAsciiCase(drive.label, wanted.label));
}

std::optional<Drive> findDisc(const std::vector<Drive>& drives, const DiscWanted& wanted) {
    // Two passes over the same list, so a CD-ROM drive wins even when another matching drive
    // stands before it.
    for (const bool cdRom : {true, false}) {
        for (const Drive& drive : drives) {
            if ((drive.type == DriveType::CdRom) == cdRom && holdsDisc(drive, wanted))
                return drive;
        }
    }
    // A recorded identity that matches no drive rules the disc out; only a disc known by its
    // description alone is looked for by its contents.
    if (!wanted.uuid.empty() || !wanted.label.empty() || wanted.name.empty())
        return std::nullopt;
    for (const Drive& drive : drives) {
        // An unmounted drive has no root to search and is skipped.
        if (drive.type == DriveType::CdRom && !drive.root.empty() &&
            locateOnDisc(drive.root, wanted.folder, wanted.name).status ==
                DiscLocation::Status::Found)
            return drive;
    }
    return std::nullopt;
}

}  // namespace korvanex
