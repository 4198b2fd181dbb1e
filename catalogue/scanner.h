#pragma once

#include <string>

#include "catalogue/folder_source.h"
#include "catalogue/scan_state.h"

namespace korvanex {

// Walks a disc's folder tree depth first and produces its catalogue lines into the scan state,
// in the order of the catalogue format (every new line put in front of the line list).
// The caller prepares the state (running set, counter 0, current node none) before Scan.
class DriveScanner {
public:
    DriveScanner(ScanState& state, ScanHost& host, FolderEnumerator& folders);

    // Walks the drive `drive` (letter and colon, such as "D:") whose root folder is at
    // nativeRoot. Returns when the walk has ended or the running flag was cleared. After a
    // failed ZIP walk the scan goes on with the next entry (see ScanFolder).
    void Scan(const std::string& drive, const std::string& nativeRoot);

    // One folder: folderPath in the disc's form (with or without closing backslash),
    // nativePath where it lies here, folderName its own name (empty for the start folder).
    void ScanFolder(const std::string& folderPath, const std::string& nativePath,
                    const std::string& folderName);

private:
    ScanState& m_state;
    ScanHost& m_host;
    FolderEnumerator& m_folders;
};

}  // namespace korvanex
