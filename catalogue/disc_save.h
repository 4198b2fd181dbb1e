#pragma once

#include <functional>
#include <optional>
#include <string>

#include "catalogue/disc_details.h"
#include "catalogue/scan_state.h"
#include "register/archive_register.h"

namespace korvanex {

// The answer to "the file could not be made: save under another name?".
struct OtherName {
    enum class Answer {
        GiveUp,  // nothing is saved
        Retry,   // the same name once more (the user chose no other)
        Use,     // `path`, the user's own choice, taken as it is
    };
    Answer answer = Answer::GiveUp;
    std::string path;  // native path, for Use
};

// Asked with the native path that could not be made and why: EmptyDescription (empty, or
// blanks only), NotAFileName (the description holds "/" or a NUL byte; value: it),
// PathNotStorable (the register could not hold the path), or CatalogueNotCreated with the
// errno (EEXIST: a file of that name exists, in some letter case).
using OtherNameQuestion =
    std::function<OtherName(const std::string& refusedPath, const Failure& why)>;

// A read disc as it is saved: its lines and details, the description typed for it, the
// identity the register records and the identifiers its details file keeps.
struct ReadDisc {
    const ScanState& scan;
    std::string description;  // the register's bytes
    VolumeIdentity volume;
    DiscRecord disc;
};

// Where a read disc went.
struct SavedDisc {
    std::string nativePath;      // the catalogue file as it was written
    std::string registeredPath;  // the path in the register: nativePath with a-z upper-cased
    long long number = 0;        // the entry number it was given
    std::optional<Failure> detailsFailure;  // DetailsNotWritten, when the details file failed
};

// Saves a read disc and registers it: the one way the read-CD window and korvanex-cli do it.
// The catalogue is made new (never over a file) in `folder` under the description's name,
// its details file beside it, and the entry is added to `archive` at the lowest free number
// with the disc's identity. A name that cannot be made goes to `askOtherName` until a file
// is made or the answer gives up; an empty description (or one of blanks only, which reads
// back empty) never makes an entry, nor does a name the register cannot hold. The details
// are not needed for the catalogue to be used: their failure is only reported.
// Returns nothing when the question gave up. Throws RegisterError when the register can
// hand out no number (before any file is made) or refuses the entry (the catalogue then
// stays), and CatalogueError when the catalogue cannot be written (nothing stays).
// A details file that cannot be written is no failure of the save: see detailsFailure.
std::optional<SavedDisc> saveReadDisc(const ArchiveRegister& archive, const std::string& folder,
                                      const ReadDisc& disc, const OtherNameQuestion& askOtherName);

}  // namespace korvanex
