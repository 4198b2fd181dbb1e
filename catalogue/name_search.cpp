/*
 * Answers a name search over a list of catalogue files from two sources and merges the results
 * into one ranked list. searchNames first compares each file's current stamp with the index's
 * record, which sends the file to the index, to a direct read or to the left-out count. Index hits
 * give only offsets, so resolveHit fetches their text from the catalogue through lineAt; files
 * read directly go through searchDirectly, which builds the same kind of hit while walking the
 * lines. hitBefore orders both, so it alone decides what survives the limit. The identity
 * functions turn a hit's offsets and stamp into text and back, so that resolveHit can be called
 * with them later.
 */
#include "catalogue/name_search.h"

#include <algorithm>
#include <charconv>

#include "catalogue/catalogue_lines.h"
#include "catalogue/format.h"
#include "catalogue/search_key.h"

namespace korvanex {

namespace {

// The catalogue and line comparisons settle ties between equal names; the sorts used here are not
// stable, so without them the order of such hits could vary.
bool hitBefore(const NameHit& a, const NameHit& b) {
    if (a.rank != b.rank)
        return a.rank < b.rank;
    if (a.key.size() != b.key.size())
        return a.key.size() < b.key.size();
    if (a.key != b.key)
        return a.key < b.key;
    if (a.catalogue != b.catalogue)
        return a.catalogue < b.catalogue;
    return a.location.line < b.location.line;
}

// The hits of one catalogue read whole, by the reader's rules with ZIP members searched.
void searchDirectly(std::size_t catalogue, const std::string& bytes, const FileStamp& stamp,
                    const SearchWords& words, std::size_t limit, std::vector<NameHit>& hits) {
    // Collected apart from `hits` so that the limit applies to this catalogue alone: a hit outside
    // its own catalogue's best `limit` cannot be among the best `limit` overall.
    std::vector<NameHit> found;
    std::uint64_t folder = kNoLine;
    std::uint64_t zip = kNoLine;
    // Both views are kept from one line to the next, so `bytes` must stay unchanged until the walk
    // ends.
    std::string_view folderText;
    std::string_view zipText;
    forEachCatalogueLine(bytes, [&](char marker, std::string_view text, std::uint64_t offset) {
        if (marker == kFolderLine) {
            folder = offset;
            folderText = text;
            // An archive belongs to its folder; a member line met before the next ZIP line must
            // not be given the previous folder's archive.
            zip = kNoLine;
            return;
        }
        std::string key = searchKey(text);
        const int rank = searchRank(key, words);
        if (rank >= 0) {
            NameHit hit;
            hit.rank = rank;
            hit.key = std::move(key);
            hit.catalogue = catalogue;
            // `zip` stays set after the archive's members, so the marker is tested too: an
            // ordinary file listed after them gets only its folder.
            const bool inArchive = marker == kMemberLine && zip != kNoLine;
            hit.location = {offset, folder, inArchive ? zip : kNoLine};
            hit.stamp = stamp;
            hit.name = std::string(text);
            hit.folder = std::string(folderText);
            if (inArchive)
                hit.folder += zipText;
            found.push_back(std::move(hit));
        }
        // Set only after the line itself was searched, so a hit on a ZIP line is never placed
        // inside its own archive.
        if (marker == kZipLine) {
            zip = offset;
            zipText = text;
        }
    });
    if (found.size() > limit) {
        std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(limit),
                          found.end(), hitBefore);
        found.resize(limit);
    }
    std::move(found.begin(), found.end(), std::back_inserter(hits));
}

// The text of the line at `offset` when its marker is what `wanted` accepts.
template <typename Wanted>
std::optional<std::string> lineAt(const std::string& nativePath, std::uint64_t offset,
                                  Wanted wanted) {
    std::string bytes;
    // Starts one byte early to see what precedes the line. For offset 100 the first read asks for
    // 513 bytes from 99, and the marker is at index 1.
    const std::uint64_t from = offset == 0 ? 0 : offset - 1;
    // Most lines are short: a small read first, the longest kept line only when needed.
    for (const std::size_t length : {std::size_t{512}, kMaxLineText + 2}) {
        if (!readFileRange(nativePath, from, length + (offset - from), bytes) ||
            bytes.size() <= offset - from)
            return std::nullopt;
        // Fewer bytes than `length` means the file ended, so a longer read would add nothing. The
        // search starts at index 1 because index 0 may hold the previous line's end.
        if (bytes.size() < length || bytes.find_first_of("\r\x1a", 1) != std::string::npos)
            break;
    }
    // A line begins at the file's start or right after a line end.
    if (offset > 0 && bytes[0] != '\r' && bytes[0] != '\n')
        return std::nullopt;
    std::string_view line = std::string_view(bytes).substr(offset - from);
    if (!wanted(line[0]))
        return std::nullopt;
    line.remove_prefix(1);
    const std::size_t end = line.find_first_of("\r\x1a");
    // Without a line end `end` is npos, and the minimum then cuts the text at kMaxLineText.
    line = line.substr(0, std::min(end, kMaxLineText));
    return std::string(line);
}

void appendNumber(std::string& out, std::uint64_t value) {
    if (value == kNoLine)
        out += '-';
    else
        out += std::to_string(value);
    out += '/';
}

// Takes one field and its slash off the front: "120/40/-/" gives 120 and leaves "40/-/". An empty
// field, a sign, trailing characters or an overflow fail, but the field is gone by then, so
// callers must stop at the first failure.
bool parseNumber(std::string_view& text, std::uint64_t& value) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return false;
    const std::string_view field = text.substr(0, slash);
    text.remove_prefix(slash + 1);
    if (field == "-") {
        value = kNoLine;
        return true;
    }
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size() && !field.empty();
}

}  // namespace

NameSearchOutcome searchNames(const std::vector<std::string>& nativePaths, const NameIndex* index,
                              const NameSearchRequest& request) {
    NameSearchOutcome outcome;
    const SearchWords words = makeSearchWords(request.terms);
    // Runs from before the stamp checks and the index search, so their time counts against the
    // direct reads as well.
    const auto deadline = std::chrono::steady_clock::now() + request.directBudget;

    // Which listed catalogue each of the index's stands for, when the index is current for it.
    std::vector<std::size_t> listedFor(index != nullptr ? index->catalogueCount() : 0,
                                       nativePaths.size());
    std::vector<FileStamp> stamps(nativePaths.size());
    std::vector<std::size_t> direct;
    std::size_t recordsSeen = 0;
    for (std::size_t i = 0; i < nativePaths.size(); ++i) {
        const std::optional<FileStamp> stamp = currentStamp(nativePaths[i]);
        const std::optional<std::size_t> recorded =
            index != nullptr ? index->findCatalogue(nativePaths[i]) : std::nullopt;
        std::optional<NameIndex::CatalogueRecord> record;
        if (recorded) {
            record = index->catalogueRecord(*recorded);
            // The list size stands for "no listing yet". When a path with a current record is
            // listed twice, the first listing claims the record and the second neither counts it
            // again nor adds hits.
            if (listedFor[*recorded] == nativePaths.size())
                ++recordsSeen;
        }
        // An unreadable file compares as an empty stamp, which equals the record of a catalogue
        // that was unreadable at build time, so such a file does not make the index outdated.
        if (!record || record->stamp != stamp.value_or(FileStamp{}))
            outcome.indexOutdated = true;
        if (!stamp) {
            ++outcome.leftOut;
            continue;
        }
        stamps[i] = *stamp;
        if (record && record->read && record->stamp == *stamp) {
            if (listedFor[*recorded] == nativePaths.size())
                listedFor[*recorded] = i;
        } else {
            direct.push_back(i);
        }
    }
    if (index != nullptr && recordsSeen != index->catalogueCount())
        outcome.indexOutdated = true;
    // Returned only here so that a request without words still reports leftOut and indexOutdated.
    if (words.empty())
        return outcome;

    std::vector<NameHit> hits;
    if (index != nullptr && direct.size() < nativePaths.size()) {
        for (const NameIndex::NameMatch& match : index->bestNames(words, request.limit)) {
            index->forEachOccurrence(match.name, [&](const NameIndex::Occurrence& occurrence) {
                const std::size_t listed = listedFor[occurrence.catalogue];
                if (listed == nativePaths.size())
                    return true;  // not listed, or changed since the index was built
                // Checks the stamp once more, so a file changed since the loop above drops its
                // hit; returning true goes on to the next occurrence.
                const std::optional<ResolvedHit> resolved =
                    resolveHit(nativePaths[listed], occurrence.location, stamps[listed]);
                if (!resolved || searchKey(resolved->name) != match.key)
                    return true;
                NameHit hit;
                hit.rank = match.rank;
                hit.key = std::string(match.key);
                hit.catalogue = listed;
                hit.location = occurrence.location;
                hit.stamp = stamps[listed];
                hit.name = resolved->name;
                hit.folder = resolved->folder;
                hits.push_back(std::move(hit));
                return hits.size() < request.limit;
            });
            // Names arrive best first, so a later one cannot sort ahead of the hits already
            // collected.
            if (hits.size() >= request.limit)
                break;
        }
    }
    std::string bytes;
    for (const std::size_t i : direct) {
        FileStamp stamp;
        // Tested between files only: a read once begun is finished. With five files and the time
        // gone after two, the loop still runs on to count the other three as left out.
        if (std::chrono::steady_clock::now() > deadline ||
            !readFileWithStamp(nativePaths[i], bytes, stamp)) {
            ++outcome.leftOut;
            continue;
        }
        ++outcome.readDirectly;
        // Passes the stamp obtained with these bytes, not stamps[i], since the file may have
        // changed in between.
        searchDirectly(i, bytes, stamp, words, request.limit, hits);
    }
    // Needed because each direct catalogue may have added up to `limit` hits: with a limit of 30
    // and two such files, up to 90 are sorted and cut to 30.
    std::sort(hits.begin(), hits.end(), hitBefore);
    if (hits.size() > request.limit)
        hits.resize(request.limit);
    outcome.hits = std::move(hits);
    return outcome;
}

std::optional<ResolvedHit> resolveHit(const std::string& nativePath, const HitLocation& location,
                                      const FileStamp& stamp) {
    const std::optional<FileStamp> now = currentStamp(nativePath);
    if (!now || *now != stamp)
        return std::nullopt;
    ResolvedHit hit;
    const std::optional<std::string> name =
        lineAt(nativePath, location.line, [](char marker) { return marker != kFolderLine; });
    if (!name)
        return std::nullopt;
    hit.name = *name;
    if (location.folder != kNoLine) {
        const std::optional<std::string> folder =
            lineAt(nativePath, location.folder, [](char marker) { return marker == kFolderLine; });
        if (!folder)
            return std::nullopt;
        hit.folder = *folder;
    }
    if (location.zip != kNoLine) {
        const std::optional<std::string> zip =
            lineAt(nativePath, location.zip, [](char marker) { return marker == kZipLine; });
        if (!zip)
            return std::nullopt;
        // Joined without a separator, as in searchDirectly, so both routes give a member the same
        // folder text.
        hit.folder += *zip;
    }
    return hit;
}

std::string hitIdentityText(const HitIdentity& identity) {
    std::string text = "k1/";
    appendNumber(text, identity.location.line);
    appendNumber(text, identity.location.folder);
    appendNumber(text, identity.location.zip);
    appendNumber(text, identity.stamp.size);
    appendNumber(text, static_cast<std::uint64_t>(identity.stamp.modifiedNs));
    appendNumber(text, identity.stamp.device);
    appendNumber(text, identity.stamp.inode);
    return text + identity.numberText;
}

std::optional<HitIdentity> parseHitIdentity(const std::string& text) {
    std::string_view rest(text);
    if (rest.substr(0, 3) != "k1/")
        return std::nullopt;
    rest.remove_prefix(3);
    HitIdentity identity;
    std::uint64_t modified = 0;
    // The fields must be read in the order hitIdentityText writes them. A "-" is refused for the
    // line, since a hit without one cannot be resolved.
    if (!parseNumber(rest, identity.location.line) || identity.location.line == kNoLine ||
        !parseNumber(rest, identity.location.folder) || !parseNumber(rest, identity.location.zip) ||
        !parseNumber(rest, identity.stamp.size) || !parseNumber(rest, modified) ||
        !parseNumber(rest, identity.stamp.device) || !parseNumber(rest, identity.stamp.inode))
        return std::nullopt;
    // Undoes the cast to unsigned made when writing, so times before the epoch survive: -1 is
    // written as "-" and comes back as -1.
    identity.stamp.modifiedNs = static_cast<std::int64_t>(modified);
    identity.numberText = std::string(rest);
    return identity;
}

}  // namespace korvanex
