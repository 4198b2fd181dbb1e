/*
 * Turns a finished scan into the content of its details file: it fills in the disc record, then
 * walks lines and details side by side to give each record the byte offset of its line.
 */
#include "catalogue/scan_details.h"

#include <chrono>

#include "catalogue/details_file.h"
#include "catalogue/format.h"
#include "korvanex_version.h"

namespace korvanex {

DiscDetails detailsOfScan(const ScanState& state, DiscRecord disc) {
    DiscDetails details;
    disc.unreadable = state.unreadable;
    disc.scannedAt = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    disc.programVersion = std::string("Korvanex ") + KORVANEX_VERSION;
    details.disc = std::move(disc);
    details.checksums = state.checksumOption;

    std::size_t records = 0;
    for (const std::string& line : state.lines)
        records += !line.empty() && line[0] != kFolderLine;
    // Unequal counts would pair records with the wrong lines; equal ones also keep `next` from
    // running past the end below.
    if (records != state.details.size())
        return details;

    details.files.reserve(records);
    std::uint64_t offset = 0;
    auto next = state.details.begin();
    for (const std::string& line : state.lines) {
        if (!line.empty() && line[0] != kFolderLine) {
            FileDetails file = *next++;
            file.lineOffset = offset;
            details.files.push_back(file);
        }
        // Folder and empty lines advance the offset too, plus 2 for CR LF: after lines of 10 and 5
        // bytes the third starts at 19.
        offset += line.size() + 2;
    }
    return details;
}

std::optional<Failure> writeScanDetails(const std::string& catalogueNativePath,
                                        const ScanState& state, DiscRecord disc) {
    return writeDetailsFile(catalogueNativePath, detailsOfScan(state, std::move(disc)));
}

}  // namespace korvanex
