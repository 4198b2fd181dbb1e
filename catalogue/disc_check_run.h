#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "catalogue/disc_check.h"
#include "catalogue/disc_details.h"
#include "catalogue/duplicate_files.h"
#include "catalogue/folder_source.h"

namespace korvanex {

// How far a check has come, written by the checking thread and read by whoever shows it.
// Totals are known once the catalogue and its details are read; bytes count the content read
// for checksums only.
struct CheckProgress {
    std::atomic<std::uint64_t> filesDone{0};
    std::atomic<std::uint64_t> filesTotal{0};
    std::atomic<std::uint64_t> bytesDone{0};
    std::atomic<std::uint64_t> bytesTotal{0};
    std::atomic_bool stop{false};  // set by the user's cancel; the check ends at the next file
};

// What to check: the catalogue (its details file beside it is used when it is valid) against a
// folder: the disc's root, or a backup.
struct DiscCheckRequest {
    std::string catalogPath;    // as the register names it, for messages
    std::string nativeCatalog;  // where the catalogue lies here
    std::string folder;
    bool anywhere = false;  // every file somewhere below the folder with the same content
};

struct DiscCheckReport {
    CheckOutcome outcome;
    std::uint64_t filesRecorded = 0;  // file lines of the catalogue (members are not checked)
    bool details = false;             // valid details were there: sizes and dates compared
    bool checksums = false;           // and checksums: content compared
};

// The files a catalogue lists, with what its details file says of them.
struct RecordedFiles {
    std::vector<FileFacts> files;  // every file, ZIP and member line, in catalogue order
    std::vector<bool> member;      // per file: an archive member
    DetailsState detailsState = DetailsState::Missing;
    bool details = false;    // valid details were joined to the lines
    bool checksums = false;  // and they hold checksums
};

// Reads every line of the catalogue and joins its valid details to them; without valid
// details the files carry names only. Throws CatalogueError when the catalogue cannot be read.
RecordedFiles readRecordedFiles(const std::string& catalogPath, const std::string& nativePath);

// The files of one disc for the search for duplicates (members included), as readRecordedFiles
// reads them.
DiscFiles readDiscFiles(const std::string& description, const std::string& catalogPath,
                        const std::string& nativePath);

// One catalogue of the register for readDiscs.
struct DiscToRead {
    std::string description;
    std::string catalogPath;  // as registered
    std::string nativePath;   // where it lies here
};

// readDiscFiles for every catalogue, on all cores; the discs in the order given, each holding
// only the files whose size occurs more than once among all the discs (the only ones that can
// have a copy). A catalogue that cannot be read gives a disc without files and counts in
// `failed`. progress.filesDone
// counts the catalogues read; a stop leaves the rest empty.
std::vector<DiscFiles> readDiscs(const std::vector<DiscToRead>& catalogues, CheckProgress& progress,
                                 std::size_t& failed);

// Reads the catalogue and its details, walks the folder with the scanner's rules (through
// `folders`) and compares.
// Throws CatalogueError when the catalogue cannot be read (CatalogueNotOpened), the folder is
// missing (FolderNotThere) or cannot be read (FolderReadError), or an archive below it cannot
// be opened; an unreadable file below the folder is a finding, not a failure.
DiscCheckReport runDiscCheck(const DiscCheckRequest& request, FolderEnumerator& folders,
                             CheckProgress& progress);

// The outcome as the details file keeps it as the last check: "CD in Ordnung (120 Dateien)",
// "CD: 1 fehlen, 0 geändert, 0 unlesbar, 2 neu", "Sicherung /mnt/b in Ordnung (120 Dateien)".
std::string checkOutcomeText(const DiscCheckReport& report, const DiscCheckRequest& request);

}  // namespace korvanex
