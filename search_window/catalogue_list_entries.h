#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "catalogue/catalogue_list_search.h"
#include "platform/drives/disc_match.h"
#include "register/archive_register.h"

namespace korvanex {

// What the search window's catalogue list holds behind its list box: one register entry and one
// mark per item, in the order of the list. An item's description, path, number, disc and mark
// live together, so no command can read one item's path with another's number.
class CatalogueListEntries {
public:
    // Replaces the list with `entries` in their order, every one marked.
    void load(std::vector<RegisterEntry> entries);
    void clear();

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    // Item i (i < size()).
    const RegisterEntry& entry(std::size_t i) const { return m_entries[i]; }
    // One field of every item, in list order.
    std::vector<std::string> descriptions() const;
    std::vector<std::string> catalogPaths() const;
    std::vector<std::string> entryNumbers() const;
    // The disc that holds item i's catalogue, as "Ordner öffnen" asks for it.
    DiscWanted disc(std::size_t i) const;

    // Gives item i the description the register now holds for it; the item loses its mark.
    void rename(std::size_t i, std::string description);

    bool marked(std::size_t i) const { return m_marked[i]; }
    void setMarked(std::size_t i, bool on) { m_marked[i] = on; }
    void setAllMarked(bool on);
    // Takes the marks as the list box shows them, one flag per item; a list of another length
    // changes nothing.
    void setMarks(const std::vector<bool>& marks);
    std::size_t markedCount() const;
    std::vector<std::size_t> markedIndexes() const;

    // The marked items as a search run takes them: its own copy, in list order, so that
    // commands run meanwhile cannot change what it searches.
    struct Run {
        std::vector<ListedCatalogue> catalogues;
        std::vector<std::string> descriptions;
        std::vector<DiscWanted> discs;
    };
    Run markedForRun() const;

private:
    std::vector<RegisterEntry> m_entries;
    std::vector<bool> m_marked;  // in step with m_entries
};

}  // namespace korvanex
