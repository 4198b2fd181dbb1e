#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/sha256.h"

namespace korvanex {

// What a scan learns beside a catalogue's names: per file, ZIP and member line its size and
// modification time (and, when asked for, the SHA-256 of a file's content); per disc its
// identifiers and the circumstances of the scan. The catalogue itself stays names only.

inline constexpr std::uint64_t kUnknownSize = std::numeric_limits<std::uint64_t>::max();
inline constexpr std::int64_t kUnknownTime = std::numeric_limits<std::int64_t>::min();

// Flags of one line's details.
enum FileDetailFlag : std::uint32_t {
    kDetailUnreadable = 0x1,   // the file could not be read whole (no checksum, size as listed)
    kDetailHasChecksum = 0x2,  // sha256 holds the digest of the file's content
    kDetailMember = 0x4,       // an archive member: size and time as the archive records them
};
inline constexpr std::uint32_t kKnownDetailFlags =
    kDetailUnreadable | kDetailHasChecksum | kDetailMember;

// The details of one file, ZIP or member line.
struct FileDetails {
    std::uint64_t lineOffset = 0;       // byte offset of the line's marker byte in the catalogue
    std::uint64_t size = kUnknownSize;  // bytes (a member: uncompressed)
    std::int64_t modifiedNs = kUnknownTime;  // nanoseconds since 1970-01-01 UTC
    std::uint32_t flags = 0;
    Sha256Digest sha256{};  // meaningful with kDetailHasChecksum only

    bool operator==(const FileDetails&) const = default;
};

// The identifiers of an ISO 9660 primary volume descriptor, blanks at the end removed; the
// dates as ISO 8601 text with their offset from UTC ("2024-05-01T12:30:00+02:00"), empty when
// the descriptor leaves them unset.
struct IsoIdentifiers {
    std::string system;
    std::string volume;
    std::string volumeSet;
    std::string publisher;
    std::string preparer;
    std::string application;
    std::string created;
    std::string modified;

    bool operator==(const IsoIdentifiers&) const = default;
};

// What is known of the disc as a whole. Empty texts and zero or kUnknownTime numbers are
// unknown.
struct DiscRecord {
    std::string label;  // the volume label the disc was recognised by
    std::string uuid;   // the file system's UUID (for ISO 9660 its creation stamp)
    IsoIdentifiers iso;
    std::string jolietLabel;
    std::string udfLabel;
    std::uint64_t mediumSize = 0;           // bytes of the medium or image
    std::int64_t scannedAt = kUnknownTime;  // seconds since 1970-01-01 UTC
    std::string programVersion;             // "Korvanex 1.5"
    std::vector<std::string> unreadable;    // paths in the disc's form (D:\ORDNER\datei.txt)
    // The last check of the disc or a backup against the catalogue, recorded by the checker.
    std::int64_t lastCheckAt = kUnknownTime;
    std::string lastCheckOutcome;
    // Fields this version does not know, kept in their order when the record is written again.
    std::vector<std::pair<std::string, std::string>> otherFields;

    bool operator==(const DiscRecord&) const = default;
};

// Everything the details file of one catalogue holds besides its binding.
struct DiscDetails {
    DiscRecord disc;
    bool checksums = false;  // the scan took the SHA-256 of every readable file
    // One entry per file, ZIP and member line, in catalogue order (ascending lineOffset).
    std::vector<FileDetails> files;

    bool operator==(const DiscDetails&) const = default;
};

// What ties a details file to the catalogue it was written for: the catalogue's size, time and
// SHA-256 when the details were written.
struct CatalogueBinding {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    Sha256Digest sha256{};

    bool operator==(const CatalogueBinding&) const = default;
};

// The bytes of a details file (format below). Version 1, little-endian:
//   0   8  magic 4B 56 58 44 0D 0A 1A 0A ("KVXD", CR LF, 0x1A, LF: a copy in text mode shows)
//   8   4  version (1)          12  4  flags (bit 0: checksums taken)
//   16  8  catalogue size       24  8  catalogue modification time (ns since 1970 UTC)
//   32 32  catalogue SHA-256    64  8  number of line records
//   72  8  offset of the disc record text   80  8  its length
//   88  8  offset of the line records (a multiple of 8)
// The disc record is text, one "key=value" per LF-ended line (value bytes below 0x20, 0x7F and
// "\" escaped as \n, \r, \t, \\, \xHH). Each line record is 32 bytes: line offset, size, time,
// flags (u32), reserved (u32, 0). With checksums taken, 32 digest bytes per record follow the
// records. Nothing follows the last section.
std::string encodeDetails(const DiscDetails& details, const CatalogueBinding& binding);

// How a details file was taken.
enum class DetailsState {
    Missing,      // no details file for this catalogue
    Valid,        // read, and bound to the catalogue as it is
    Stale,        // read, but the catalogue was changed or replaced since: the details are ignored
    Damaged,      // not a details file, cut off, or inconsistent
    Unsupported,  // a details file of a later version
    Unreadable,   // present, but could not be opened or read
};

// Where a view reads the line records of a file it does not hold whole: the file's bytes at a
// place, read when asked for (a reader keeps the blocks it read).
class DetailsPages {
public:
    virtual ~DetailsPages() = default;
    // The `length` (at most 32) bytes at `offset` of the file; fewer when they cannot be read.
    virtual std::string_view read(std::uint64_t offset, std::size_t length) = 0;
};

// A details file's bytes, checked and read in place: the header and disc record are decoded at
// once, line records when asked for. Holds a view of the bytes (or the pages it reads from),
// which must outlive it.
class DetailsView {
public:
    // Checks `bytes`: Valid (the structure is sound; the binding is not compared here), Damaged
    // or Unsupported. On anything but Valid the view holds nothing.
    DetailsState parse(std::string_view bytes);
    // The same for a file of `fileSize` bytes of which `head` holds the start, at least up to its
    // line records (headLength); the records are read from `pages` when asked for.
    DetailsState parseHead(std::string_view head, std::uint64_t fileSize, DetailsPages& pages);
    // How many bytes of the file's start parseHead needs, from its first 96 bytes; 0 when
    // they are not the start of a details file of this version.
    static std::uint64_t headLength(std::string_view first);

    const CatalogueBinding& binding() const { return m_binding; }
    const DiscRecord& disc() const { return m_disc; }
    bool checksums() const { return m_checksums; }
    std::size_t fileCount() const { return m_count; }

    // The record at `index` (< fileCount()).
    FileDetails file(std::size_t index) const;
    // The record of the line whose marker byte is at `lineOffset`, found by bisection over the
    // ascending offsets; false when no record has exactly that offset.
    bool findLine(std::uint64_t lineOffset, FileDetails& out) const;
    // The same for lookups in ascending order of offsets, as a search hands on its hits:
    // `cursor` (0 at the start) keeps the place of the last one, and the search gallops on
    // from it, so that hits close together touch the same few pages of the file.
    bool findLineFrom(std::size_t& cursor, std::uint64_t lineOffset, FileDetails& out) const;

    // Every record decoded, for a caller that rewrites or compares the whole.
    DiscDetails all() const;

private:
    std::uint64_t offsetAt(std::size_t index) const;
    DetailsState parseFrom(std::string_view head, std::uint64_t fileSize);
    std::string_view recordBytes(std::size_t index) const;
    std::string_view digestBytes(std::size_t index) const;

    std::string_view m_records;
    std::string_view m_digests;
    DetailsPages* m_pages = nullptr;
    std::uint64_t m_recordsAt = 0;
    std::size_t m_count = 0;
    bool m_checksums = false;
    CatalogueBinding m_binding;
    DiscRecord m_disc;
};

// The disc record as its text lines, and back; the parser takes what it can of a hostile text
// and returns false when a line is not "key=value" or an escape is broken.
std::string encodeDiscRecord(const DiscRecord& disc);
bool decodeDiscRecord(std::string_view text, DiscRecord& disc);

// Times in ISO 8601: UTC as "2026-12-25T22:51:45Z"; unknown gives "".
std::string formatUtcTime(std::int64_t secondsSinceEpoch);
// A time in ISO 8601 as local time with its offset from UTC: "2026-12-25T23:51:45+01:00";
// unknown (or beyond the year 9999) gives "".
std::string formatLocalTime(std::int64_t secondsSinceEpoch);
// Reads what formatUtcTime writes; false for anything else.
bool parseUtcTime(std::string_view text, std::int64_t& secondsSinceEpoch);

}  // namespace korvanex
