/*
 * Searches the registered catalogues by name, with the help of a name index, and gives each hit an
 * id that can be resolved later. A search rereads the register if its file changed, takes up the
 * newest index, and starts a background build when the search reports that index outdated. The
 * build leaves its result in the index file or, if that cannot be written, in memory, and a later
 * search picks it up. The mutex guards just that handover, so the public calls belong on one
 * thread.
 */
#include "search_provider/offline_search.h"

#include <algorithm>

#include "platform/fs/case_path.h"
#include "platform/fs/file_io.h"

namespace korvanex {

OfflineSearch::OfflineSearch(std::string settingsPath, std::string indexPath)
    : m_settingsPath(std::move(settingsPath)), m_indexPath(std::move(indexPath)) {}

// The build uses this object, and destroying a joinable std::thread ends the program, so a running
// build is waited for.
OfflineSearch::~OfflineSearch() {
    waitForBuild();
}

void OfflineSearch::waitForBuild() {
    if (m_builder.joinable())
        m_builder.join();
}

// Entries and native paths are parallel lists: search and hitFor use one index for both. The read
// flag tells the first call from one where the file has no stamp, as two empty stamps compare
// equal.
const OfflineSearch::Listed& OfflineSearch::listed() {
    const std::optional<FileStamp> stamp = currentStamp(m_settingsPath);
    if (m_registerRead && stamp == m_registerStamp)
        return m_listed;
    // The stamp is taken before the file is read, so a change during the read shows up as a new
    // stamp next time.
    m_registerStamp = stamp;
    m_registerRead = true;
    m_listed = {};
    try {
        m_listed.entries = ArchiveRegister(m_settingsPath).LoadArchiveRegister();
    } catch (const RegisterError&) {
        // An unreadable register lists nothing until it changes.
        return m_listed;
    }
    for (const RegisterEntry& entry : m_listed.entries) {
        // Saved paths are upper-cased; resolving the letter case walks folders, so it is done
        // once per path and again only when the resolved file has gone.
        auto known = m_resolved.find(entry.CatalogPath);
        if (known == m_resolved.end() || !currentStamp(known->second))
            known =
                m_resolved.insert_or_assign(entry.CatalogPath, resolvePathCase(entry.CatalogPath))
                    .first;
        m_listed.nativePaths.push_back(known->second);
    }
    return m_listed;
}

const NameIndex* OfflineSearch::currentIndex() {
    // Collects a finished build. Its thread clears the building flag last, so this join hardly
    // waits.
    if (!building() && m_builder.joinable())
        m_builder.join();
    {
        std::lock_guard lock(m_builtMutex);
        if (m_built) {
            // The file could not be written: the index lives in memory until the next build.
            m_heldBytes = std::move(*m_built);
            m_built.reset();
            m_mapped.reset();
            m_index = NameIndex::fromBytes(m_heldBytes);
            // An older file stays where it was; it is taken up again only once it changes.
            m_indexFileStamp = currentStamp(m_indexPath);
            return m_index ? &*m_index : nullptr;
        }
    }
    // Covers the usual case, a build that reached the disk. An unchanged stamp keeps the index
    // already loaded.
    const std::optional<FileStamp> stamp = currentStamp(m_indexPath);
    if (stamp && stamp != m_indexFileStamp) {
        // A new file (built here or by another copy of the service): map it instead.
        MappedFile mapped;
        FileStamp mappedStamp;
        if (mapped.open(m_indexPath, &mappedStamp)) {
            std::optional<NameIndex> index = NameIndex::fromBytes(mapped.bytes());
            // The old index goes before the bytes it was made from are replaced.
            m_index.reset();
            m_mapped = std::move(mapped);
            m_heldBytes.clear();
            m_index = std::move(index);
            // This stamp belongs to the file actually mapped, which may have been replaced since
            // the check above. It is kept even if the bytes gave no index, so a bad file is not
            // tried again until it changes.
            m_indexFileStamp = mappedStamp;
        }
    }
    return m_index ? &*m_index : nullptr;
}

void OfflineSearch::startBuild(std::vector<std::string> nativePaths) {
    if (building())
        return;
    // Assigning to a std::thread that is still joinable ends the program, so a finished one is
    // joined first.
    waitForBuild();
    // Set before the thread starts; afterwards it could overwrite the thread's own false.
    m_building = true;
    // The thread owns its copy of the paths, because the list may be reread during the build.
    m_builder = std::thread([this, paths = std::move(nativePaths)] {
        // Half the processors, between 1 and 4: 16 gives 4, 6 gives 3, and 1 or an unknown count
        // of 0 gives 1.
        const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
        std::string bytes = buildNameIndex(paths, threads);
        if (!replaceFileAtomically(m_indexPath, bytes, 0600)) {
            std::lock_guard lock(m_builtMutex);
            m_built = std::move(bytes);
        }
        m_building = false;
    });
}

// A search without terms, run for its side effects: reading the register, loading the index and
// starting a build if needed.
void OfflineSearch::refresh() {
    search({}, 0);
}

std::vector<OfflineSearch::Hit> OfflineSearch::search(const std::vector<std::string>& terms,
                                                      std::size_t limit) {
    const Listed& list = listed();
    const NameIndex* index = currentIndex();
    NameSearchRequest request;
    request.terms = terms;
    request.limit = limit;
    m_lastOutcome = searchNames(list.nativePaths, index, request);
    // The current answer does not wait for the build; the new index serves a later search.
    if (m_lastOutcome.indexOutdated && m_automaticBuild && !building())
        startBuild(list.nativePaths);
    std::vector<Hit> hits;
    for (const NameHit& found : m_lastOutcome.hits) {
        const RegisterEntry& entry = list.entries[found.catalogue];
        Hit hit;
        hit.id = hitIdentityText({entry.NumberText, found.location, found.stamp});
        hit.name = found.name;
        hit.folder = found.folder;
        hit.description = entry.Description;
        hit.rank = found.rank;
        hits.push_back(std::move(hit));
    }
    return hits;
}

std::optional<OfflineSearch::Hit> OfflineSearch::hitFor(const HitIdentity& identity) {
    const Listed& list = listed();
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        if (list.entries[i].NumberText != identity.numberText)
            continue;
        const std::optional<ResolvedHit> resolved =
            resolveHit(list.nativePaths[i], identity.location, identity.stamp);
        // The first entry with the number decides; if the hit no longer resolves there, no other
        // entry is tried.
        if (!resolved)
            return std::nullopt;
        Hit hit;
        hit.id = hitIdentityText(identity);
        hit.name = resolved->name;
        hit.folder = resolved->folder;
        hit.description = list.entries[i].Description;
        return hit;
    }
    return std::nullopt;
}

std::optional<OfflineSearch::Hit> OfflineSearch::describe(const std::string& id) {
    const std::optional<HitIdentity> identity = parseHitIdentity(id);
    if (!identity)
        return std::nullopt;
    return hitFor(*identity);
}

// A malformed id is turned away before the register is read.
std::optional<OfflineSearch::Target> OfflineSearch::target(const std::string& id) {
    const std::optional<HitIdentity> identity = parseHitIdentity(id);
    if (!identity)
        return std::nullopt;
    const std::optional<Hit> hit = hitFor(*identity);
    if (!hit)
        return std::nullopt;
    return Target{identity->numberText, hit->folder, hit->name};
}

}  // namespace korvanex
