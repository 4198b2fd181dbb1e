#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/drives/drive_table.h"

namespace korvanex {

// What is known of a catalogued disc: the identity recorded when it was read (either part
// may be empty, both for catalogues read before identities were recorded or added from a file)
// and the catalogue's description.
struct DiscWanted {
    std::string label;
    std::string uuid;
    std::string description;
    // A file the disc holds, as a hit names it (folder column and name); empty when not known.
    // For a disc without a recorded identity it finds the disc whose label is not its
    // description.
    std::string folder = {};
    std::string name = {};
};

// True when `drive` holds the wanted disc: a medium is mounted and, where a UUID was recorded,
// its UUID is that one (and its label the recorded one, ignoring ASCII case, where one was
// recorded); without a recorded UUID its label equals the description or the recorded label,
// ignoring ASCII case. An empty label never matches.
bool holdsDisc(const Drive& drive, const DiscWanted& wanted);

// The first drive that holds the wanted disc, CD-ROM drives before all others. When none does,
// no identity was recorded and a file is known: the first CD-ROM drive whose disc holds that
// folder and file (mapped as locateOnDisc maps a hit).
std::optional<Drive> findDisc(const std::vector<Drive>& drives, const DiscWanted& wanted);

}  // namespace korvanex
