#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/search_key.h"
#include "platform/fs/file_snapshot.h"

namespace korvanex {

// A compact index of the names in a list of catalogues, for answering the desktop's search
// while the user types: every distinct searchKey once, in one block of text that a single
// substring search walks, and for each the lines that hold it (catalogue, byte offset, member
// or not); per catalogue the offsets of its folder and ZIP lines, so a hit finds its folder
// without reading the catalogue. Each catalogue's stamp is recorded: a catalogue whose file
// has changed since is not answered from the index.
//
// The bytes are the index file's contents (written with replaceFileAtomically, read through a
// MappedFile); the layout is native-endian with 8-byte aligned sections.

// Reads the catalogues at `nativePaths` (in parallel on `threads` threads) and returns the
// index's bytes. A catalogue that cannot be read is recorded without names and with an empty
// stamp, so it never counts as indexed.
std::string buildNameIndex(const std::vector<std::string>& nativePaths, unsigned threads);

// Where a hit lies in its catalogue. kNoLine stands for a folder or ZIP line that is missing.
inline constexpr std::uint64_t kNoLine = ~std::uint64_t{0};
struct HitLocation {
    std::uint64_t line = 0;          // offset of the hit's line
    std::uint64_t folder = kNoLine;  // offset of the folder line it is listed with
    std::uint64_t zip = kNoLine;     // for a member: offset of its archive's ZIP line
};

// A view of index bytes. The bytes must outlive it. Every offset read from them is checked
// before it is used, so damaged bytes give fewer answers, never a crash.
class NameIndex {
public:
    // Nothing when `bytes` is no index of this layout (wrong mark, sizes that do not add up).
    static std::optional<NameIndex> fromBytes(std::string_view bytes);

    std::size_t catalogueCount() const { return m_catalogueCount; }
    // What the index recorded of a catalogue: the stamp its file had (an empty stamp when it
    // had none) and whether it could be read, so its names are in the index.
    struct CatalogueRecord {
        FileStamp stamp;
        bool read = false;
    };
    CatalogueRecord catalogueRecord(std::size_t catalogue) const;
    // The catalogue recorded for a native path, if any.
    std::optional<std::size_t> findCatalogue(const std::string& nativePath) const;

    struct NameMatch {
        int rank;  // searchRank
        std::uint64_t name;
        std::string_view key;
    };
    // The best `limit` names holding every word, ordered by rank, then shorter keys, then by
    // key bytes.
    std::vector<NameMatch> bestNames(const SearchWords& words, std::size_t limit) const;

    struct Occurrence {
        std::size_t catalogue;
        HitLocation location;
    };
    // Calls `take(occurrence)` for the lines that hold name `name`, in catalogue order and line
    // order, until it returns false.
    template <typename Take>
    void forEachOccurrence(std::uint64_t name, Take&& take) const {
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        if (!occurrenceRange(name, begin, end))
            return;
        for (std::uint64_t i = begin; i < end; ++i) {
            Occurrence occurrence;
            if (decode(word(m_occurrencesAt, i), occurrence) && !take(occurrence))
                return;
        }
    }

private:
    NameIndex() = default;
    std::uint64_t word(std::uint64_t sectionAt, std::uint64_t i) const;
    bool occurrenceRange(std::uint64_t name, std::uint64_t& begin, std::uint64_t& end) const;
    bool decode(std::uint64_t packed, Occurrence& occurrence) const;
    // The last offset below `line` in a catalogue's sorted table, or kNoLine.
    std::uint64_t lastBefore(std::uint64_t startAt, std::uint64_t valuesAt, std::uint64_t count,
                             std::size_t catalogue, std::uint64_t line) const;

    std::string_view m_bytes;
    std::size_t m_catalogueCount = 0;
    std::uint64_t m_nameCount = 0, m_occurrenceCount = 0, m_folderCount = 0, m_zipCount = 0;
    std::uint64_t m_cataloguesAt = 0, m_nameStartAt = 0, m_occurrenceStartAt = 0,
                  m_occurrencesAt = 0, m_folderStartAt = 0, m_foldersAt = 0, m_zipStartAt = 0,
                  m_zipsAt = 0, m_blobAt = 0, m_blobBytes = 0;
    std::unordered_map<std::string, std::size_t> m_byPath;
};

}  // namespace korvanex
