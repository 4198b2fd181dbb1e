#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvanex {

// What is known of one file of a disc: where the catalogue puts it and what its details say.
// Drive letters do not count: the same disc may be read as D: and checked as F:.
struct FileFacts {
    std::string folder;       // the catalogue's folder column, "D:\TEXTE\"
    std::string name;         // the file's name as its catalogue line holds it
    std::int64_t size = -1;   // bytes; -1 when unknown
    std::int64_t mtime = -1;  // seconds since the epoch; -1 when unknown
    std::optional<std::array<std::uint8_t, 32>> checksum;  // SHA-256 of the content
    bool unreadable = false;                               // the content could not be read
};

// One finding of a check, in the words the report and the command line use.
struct CheckFinding {
    enum class Kind { Missing, Changed, Unreadable, New };
    Kind kind = Kind::Missing;
    std::string folder;
    std::string name;
};

// The word for a finding: "fehlt", "geändert", "unlesbar", "neu" (UTF-8).
const char* findingWord(CheckFinding::Kind kind);

using Checksum = std::array<std::uint8_t, 32>;

// What a check needs beyond the facts: the content of the files found, read only when a
// recorded checksum must be compared, and whether to stop.
class CheckContent {
public:
    virtual ~CheckContent() = default;
    // The SHA-256 of the content of the found file with this index; nullopt when it cannot be
    // read (a read error, a medium that no longer answers).
    virtual std::optional<Checksum> checksum(std::size_t foundIndex) = 0;
    // True when the check is to end now (asked before each file, and when content could not be
    // read, which a stop may have cut short).
    virtual bool stopRequested() { return false; }
    // Called after each recorded file, for a progress display.
    virtual void fileChecked() {}
};

struct CheckOutcome {
    std::vector<CheckFinding> findings;
    std::size_t filesChecked = 0;  // recorded files looked at
    bool stopped = false;          // ended by stopRequested; the findings are those so far
};

// Compares what a catalogue recorded with what a fresh walk of the same disc (or a copy laid out
// the same way) found. Files are paired by folder and name, the drive letter left out; the
// catalogue's letter case rules hold for both sides, so the pairing is exact.
//
// A recorded file that the walk lacks is Missing. Where both sides know the size and it differs,
// the file is Changed; else, where the catalogue recorded a checksum, the content is read and
// compared (Unreadable when it cannot be read); without a checksum, a differing modification
// time makes it Changed. A catalogue without details can only find files missing or new. A file
// only the walk found is New. Findings come in the catalogue's order, the new files after them
// in the walk's order (none after a stop).
CheckOutcome compareInPlace(const std::vector<FileFacts>& recorded,
                            const std::vector<FileFacts>& found, CheckContent& content);

// Checks that each recorded file exists somewhere among the found ones with the same content:
// the same size where the catalogue knows it, then the same checksum where it recorded one
// (read only for files of a matching size); names and folders do not count, so a reorganised
// backup is complete when everything is somewhere. A file matched by nothing is Missing, or
// Unreadable when a candidate of its size could not be read. Findings in the catalogue's order;
// a catalogue without sizes pairs by name alone.
CheckOutcome findAnywhere(const std::vector<FileFacts>& recorded,
                          const std::vector<FileFacts>& found, CheckContent& content);

}  // namespace korvanex
