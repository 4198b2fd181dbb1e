#pragma once

#include <string>

#include "catalogue/archive_lister.h"
#include "catalogue/folder_source.h"
#include "catalogue/scan_state.h"

namespace korvanex {

// Walks a disc's folder tree depth first and produces its catalogue lines into the scan state,
// in the order of the catalogue format (every new line put in front of the line list).
// The caller prepares the state (running set, counter 0, current node none) before Scan; the
// scanner never sets or clears the running flag, never empties the lines, never resets the count.
class DriveScanner {
public:
    // `limits` bound the archives listed through listArchiveMembers, one by one and together
    // (maxDecodedBytesPerScan is shared by every archive of the disc).
    DriveScanner(ScanState& state, ScanHost& host, FolderEnumerator& folders,
                 const ArchiveLimits& limits = {});

    // Walks the drive `drive` (letter and colon, such as "D:") whose root folder is at
    // nativeRoot. Returns when the walk has ended or the running flag was cleared. An empty
    // nativeRoot (a drive without a medium) enumerates nothing. After a failed ZIP walk the
    // scan goes on with the next entry (see ScanFolder). With the checksum option, a complete
    // walk is followed by takeChecksums.
    void scan(const std::string& drive, const std::string& nativeRoot);

    // One folder: folderPath in the disc's form (with or without closing backslash),
    // nativePath where it lies here (with or without closing "/"), folderName its own name as
    // its parent delivered it (empty for the start folder; otherwise the text of its tree node).
    // Every file, ZIP and member line gets its details (size and time) in the state.
    //
    // Subfolders are walked first (hidden, system and dot folders are left out), then every
    // file gets its line; a folder with files ends with its folder line (folderPath upper-cased,
    // closing backslash). With the ZIP option on, a file whose extension is exactly ".ZIP" has
    // its members listed, followed by its ZIP line; with the archives option on as well, so has
    // every file that isOtherArchiveName accepts (through listArchiveMembers). When that walk
    // fails, the members it listed stay and are followed by the ZIP line; an archive of which
    // nothing was listed becomes a plain file line. Either way the archive counts once.
    void ScanFolder(const std::string& folderPath, const std::string& nativePath,
                    const std::string& folderName);

private:
    // listArchiveMembers within what is left of the disc's decoding budget.
    ZipWalkResult listOtherArchive(const std::string& displayPath, const std::string& nativePath,
                                   std::int32_t& members);
    // One entry of the file pass; false when the pass ends here (the walk was cancelled).
    bool addFileEntry(const std::string& folderPath, const std::string& nativePath,
                      const DirEntry& entry);

    ScanState& m_state;
    ScanHost& m_host;
    FolderEnumerator& m_folders;
    ArchiveLimits m_limits;
    std::int64_t m_decodeBudget;  // what the rest of the scan may decode
};

}  // namespace korvanex
