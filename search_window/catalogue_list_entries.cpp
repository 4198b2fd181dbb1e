/*
 * Keeps register entries and their marks in two vectors that share one index. load and clear
 * change both together, and that keeps every index valid for both. The other methods copy single
 * fields out in list order or change marks, and markedForRun combines the two vectors into a
 * separate copy for a search. Item numbers are not checked, so callers must stay below size().
 */
#include "search_window/catalogue_list_entries.h"

#include <algorithm>

namespace korvanex {

void CatalogueListEntries::load(std::vector<RegisterEntry> entries) {
    m_entries = std::move(entries);
    // Sized from m_entries, because the parameter has just been moved from.
    m_marked.assign(m_entries.size(), true);
}

void CatalogueListEntries::clear() {
    m_entries.clear();
    m_marked.clear();
}

std::vector<std::string> CatalogueListEntries::descriptions() const {
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const RegisterEntry& entry : m_entries)
        out.push_back(entry.Description);
    return out;
}

std::vector<std::string> CatalogueListEntries::catalogPaths() const {
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const RegisterEntry& entry : m_entries)
        out.push_back(entry.CatalogPath);
    return out;
}

std::vector<std::string> CatalogueListEntries::entryNumbers() const {
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const RegisterEntry& entry : m_entries)
        out.push_back(entry.NumberText);
    return out;
}

DiscWanted CatalogueListEntries::disc(std::size_t i) const {
    const RegisterEntry& entry = m_entries[i];
    return DiscWanted{entry.volume.label, entry.volume.uuid, entry.Description};
}

void CatalogueListEntries::rename(std::size_t i, std::string description) {
    m_entries[i].Description = std::move(description);
    // Only this item's mark goes; the marks of the other items stay as they are.
    m_marked[i] = false;
}

void CatalogueListEntries::setAllMarked(bool on) {
    std::fill(m_marked.begin(), m_marked.end(), on);
}

void CatalogueListEntries::setMarks(const std::vector<bool>& marks) {
    // The length test keeps m_marked in step with m_entries; a shorter list would let later reads
    // by index run past its end.
    if (marks.size() == m_marked.size())
        m_marked = marks;
}

std::size_t CatalogueListEntries::markedCount() const {
    return static_cast<std::size_t>(std::count(m_marked.begin(), m_marked.end(), true));
}

// Marks {true, false, true} give {0, 2}: ascending list positions, empty when nothing is marked.
std::vector<std::size_t> CatalogueListEntries::markedIndexes() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < m_marked.size(); ++i) {
        if (m_marked[i])
            out.push_back(i);
    }
    return out;
}

// The three lists of a Run line up by position in the run, not by position in the list box. With
// items 0 and 2 marked, position 1 of each list belongs to item 2. A new list in Run has to be
// filled in this same loop.
CatalogueListEntries::Run CatalogueListEntries::markedForRun() const {
    Run run;
    for (const std::size_t i : markedIndexes()) {
        const RegisterEntry& entry = m_entries[i];
        run.catalogues.push_back(ListedCatalogue{entry.CatalogPath, entry.Description});
        run.descriptions.push_back(entry.Description);
        run.discs.push_back(disc(i));
    }
    return run;
}

}  // namespace korvanex
