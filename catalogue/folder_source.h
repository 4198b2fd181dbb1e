#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "catalogue/catalogue_error.h"

namespace korvanex {

// Attribute flags of a folder entry, with the values the catalogue's scanning rules use.
enum EntryAttribute : std::uint32_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrVolumeLabel = 0x08,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
};

// Not an attribute: in the `wanted` flags of enumerateFor, asks for each entry's size and
// modification time, which costs a status call per entry.
inline constexpr std::uint32_t kWantSizeAndTime = 0x10000;

// One entry of a folder: its name without folder part, as raw bytes, and its attributes; size
// and modification time when asked for (kWantSizeAndTime), else unknown.
struct DirEntry {
    std::string name;
    std::uint32_t attributes = 0;
    std::uint64_t size = std::numeric_limits<std::uint64_t>::max();
    std::int64_t modifiedNs = std::numeric_limits<std::int64_t>::min();  // ns since 1970 UTC
};

// A folder that cannot be read because its medium is gone (the disc was removed, its drive or
// its mount's connection failed): the scan must fail rather than save a catalogue that lacks
// the rest of the disc. A FolderUnreadable failure with the system's error number and the
// folder's path here.
class FolderReadError : public CatalogueError {
public:
    FolderReadError(int errorNumber, const std::string& nativePath)
        : CatalogueError(FailureKind::FolderUnreadable, nativePath, errorNumber) {}
};

// The folder enumeration the scanner walks with. Implemented over the real file system in
// platform/fs and by fakes in tests.
class FolderEnumerator {
public:
    virtual ~FolderEnumerator() = default;

    // Appends to `out` the entries of the folder at nativePath that `mask` admits: an entry is
    // delivered unless it holds one of the flags hidden, system, volume label or directory that
    // the mask lacks. "." and ".." are never delivered. A folder that cannot be opened delivers
    // nothing; an error while reading ends the listing after the entries read so far. Either
    // failure throws FolderReadError instead when the medium is gone.
    virtual void enumerate(const std::string& nativePath, std::uint32_t mask,
                           std::vector<DirEntry>& out) = 0;

    // Like enumerate for a caller that looks only at the flags in `wanted`: flags outside it
    // may be reported absent where finding them costs extra work per entry (read-only needs a
    // status call per file; directory and hidden come with the listing). The mask rule applies
    // in full. By default the same as enumerate.
    virtual void enumerateFor(const std::string& nativePath, std::uint32_t mask,
                              std::uint32_t wanted, std::vector<DirEntry>& out) {
        (void)wanted;
        enumerate(nativePath, mask, out);
    }
};

}  // namespace korvanex
