#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/matcher.h"

namespace korvanex {

// Exit codes of korvanex-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // also "no hit" and "no match"
inline constexpr int kExitUsage = 2;
inline constexpr int kExitKnownDisc = 3;  // scan --register: the disc is registered already
inline constexpr int kExitInterrupted = 130;

// A wrong call: the message goes to standard error with the usage text, exit 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed command: the German message goes to standard error, exit 1.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Prints one output row to standard output: the three fields, bytes unchanged, separated by
// TAB and ended by LF.
void printRow(const std::string& first, const std::string& second, const std::string& third);

struct ScanOptions {
    bool zip = false;
    bool archives = false;     // also 7z, RAR, CAB, LZH, TAR and *.zip; only together with zip
    std::string drive = "D:";  // letter and colon, upper case
    bool driveGiven = false;   // --drive was given
    bool zipGiven = false;     // --zip or --archives was given
    bool checksums = false;    // the SHA-256 of every file in the details
    bool detailsOnly = false;  // only the details of the existing catalogue, if the folder gives it
    std::string folder;
    std::string catalog;
    // --register: the catalogue is saved into the register's folder under `catalog` as its
    // description and registered, with the disc's identity; a registered disc is refused
    // (exit 3) unless `again` (its entry's catalogue replaced) or `asNew` is given.
    bool registerIt = false;
    bool again = false;
    bool asNew = false;
    std::string settings;  // the register, with --register
};
// Walks the folder and writes the new catalogue file and its details file (or, with
// detailsOnly, the details file of the existing catalogue; with registerIt, saves and
// registers it). Throws CommandError; returns kExitKnownDisc for a disc registered already.
int runScan(const ScanOptions& options);

struct SearchOptions {
    bool zip = true;
    bool csv = false;      // the hits as CSV with a caption row, as the search window saves them
    bool details = false;  // each hit with the size and date its catalogue's details give
    // Only the catalogues whose description matches this pattern are searched.
    std::optional<std::string> discs;
    unsigned threads = 0;      // reading threads; 0: one per core
    MatchOptions match;        // --ignore-case, --whole-name
    bool folderNames = false;  // --folders: folders by their names too
    std::string settings;      // register used when no catalogue is given
    std::string pattern;
    std::vector<std::string> catalogs;
};
// Prints the hits as name TAB description TAB folder (or as CSV); exit 0 with hits, 1 without.
int runSearch(const SearchOptions& options);

// Prints the disc record of the catalogue's details; exit 1 when it has none that hold.
int runInfo(const std::string& catalog);

struct VerifyOptions {
    bool anywhere = false;  // every file somewhere below the folder, as in a reorganised backup
    std::string catalog;
    std::string folder;
};
// Compares the disc or copy below the folder with the catalogue and its details and prints one
// line per difference; exit 0 when nothing differs, 1 when something does, 2 when the
// catalogue or the folder cannot be read, 130 when stopped.
int runVerify(const VerifyOptions& options);

struct DuplicatesOptions {
    std::string settings;
};
// Prints the files present on more than one disc of the register, a row per copy; exit 0 with
// such files, 1 without.
int runDuplicates(const DuplicatesOptions& options);

// list | add CATALOG [DESCRIPTION] | remove NUMBER | rename NUMBER DESCRIPTION.
// `arguments` starts with the sub-command. For add, `volume` is the mount point of the disc
// whose label and UUID the entry records. Throws UsageError and CommandError.
int runRegister(const std::string& settings, const std::vector<std::string>& arguments,
                const std::optional<std::string>& volume = std::nullopt);

}  // namespace korvanex
