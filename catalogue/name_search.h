#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/name_index.h"
#include "platform/fs/file_snapshot.h"

namespace korvanex {

// One hit of the desktop search, best first as searchNames orders them.
struct NameHit {
    int rank = 2;               // searchRank of its name
    std::string key;            // searchKey of its name
    std::size_t catalogue = 0;  // position in the searched list
    HitLocation location;
    FileStamp stamp;     // of the catalogue file as it was searched
    std::string name;    // the line's text as the catalogue holds it
    std::string folder;  // the folder it is listed with (for a member, its archive's path)
};

struct NameSearchRequest {
    std::vector<std::string> terms;  // as the desktop passes them; every word must occur
    std::size_t limit = 30;          // at most this many hits
    // Catalogues the index does not hold (new or changed since it was built) are read
    // directly, until this much time has gone; the rest are left out of this answer.
    std::chrono::milliseconds directBudget{60};
};

struct NameSearchOutcome {
    std::vector<NameHit> hits;
    std::size_t readDirectly = 0;  // catalogues read directly, not from the index
    std::size_t leftOut = 0;       // catalogues left out: unreadable, or past the budget
    bool indexOutdated = false;    // a listed catalogue is not in the index as it is now, or
                                   // the index holds catalogues no longer listed
};

// Searches the catalogues at `nativePaths` (the register's, in its order) for names holding
// every word of the request, ignoring case in both encodings (searchKey). Hits are ordered by
// rank (the name equal to the words, then beginning with them, then holding them), then
// shorter names first, then name, then list order and line order. A catalogue is answered from
// `index` (may be null) only when the index records it with the stamp its file has now; any
// other is read directly within the budget. A catalogue that cannot be read is left out. A hit
// from the index is read back from its catalogue and kept only when the line there is the name
// the index holds, so a damaged index cannot give a name that does not match. Never throws for
// problems with a file.
NameSearchOutcome searchNames(const std::vector<std::string>& nativePaths, const NameIndex* index,
                              const NameSearchRequest& request);

// A hit as the search window lists it: the line's text as the catalogue holds it and the
// folder (for a member, its archive's path).
struct ResolvedHit {
    std::string name;
    std::string folder;
};

// Reads the hit's lines from the catalogue at `nativePath`. Nothing when the file is not the
// one that was searched any more (its stamp differs) or the offsets do not lead to the lines
// they stood for.
std::optional<ResolvedHit> resolveHit(const std::string& nativePath, const HitLocation& location,
                                      const FileStamp& stamp);

// A hit's identity as text for the desktop, and back: the register entry's number text, the
// location and the catalogue's stamp. Parsing gives nothing for text that is no such identity.
struct HitIdentity {
    std::string numberText;
    HitLocation location;
    FileStamp stamp;
};
std::string hitIdentityText(const HitIdentity& identity);
std::optional<HitIdentity> parseHitIdentity(const std::string& text);

}  // namespace korvanex
