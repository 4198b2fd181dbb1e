#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvanex {

// One catalogue of a search over a list.
struct ListedCatalogue {
    std::string path;         // as registered; the failure message names it
    std::string description;  // the catalogue column of its rows
};

// What a search over a list of catalogues reports to: the search window, the command-line tool
// or a test. Every call comes from the thread that runs SearchCatalogueList.
class CatalogueListSink {
public:
    virtual ~CatalogueListSink() = default;
    // Handles pending user-interface events; called before every line, so it must be cheap.
    virtual void processPendingEvents() = 0;
    // True once the user asked to stop (Escape, Ctrl+C).
    virtual bool stopRequested() = 0;
    // Catalogue `index` of the list is about to be read.
    virtual void catalogueStarted(std::size_t index, const ListedCatalogue& catalogue) = 0;
    // A hit in catalogue `index`: the line's text as the catalogue holds it and its folder on
    // the disc (for a member, its archive's path). The views are valid during the call only.
    virtual void addResultRow(std::size_t index, std::string_view name,
                              std::string_view folder) = 0;
    // "Konnte <path> nicht öffnen!" for a catalogue that could not be opened or read to its
    // end; its rows added before stay, and the search goes on with the next catalogue.
    virtual void showReadError(const std::string& message) = 0;
};

struct CatalogueListRequest {
    std::string pattern;      // as typed; "*.*" stands for an empty pattern box
    bool searchInZip = true;  // the ZIP switch: members are searched, ZIP lines set archives
    // Where a registered path is opened (saved paths are upper-cased, so callers resolve the
    // letter case); the path itself when empty.
    std::function<std::string(const std::string&)> locate = {};
};

// Searches every catalogue of the list in its order with the catalogue reader (SearchCatalogue)
// and hands the hits to the sink, each with the index of its catalogue in the list.
//
// The list is taken by value: it is the run's own copy, so commands that change the register
// while the sink handles events cannot change what is read or how its rows are named. Before
// each catalogue the run reports catalogueStarted; a stop request ends the run after the
// current line, and no further catalogue is started once it is set (also one set before the
// run: the caller clears its stop flag first). Returns the number of catalogues started.
// Never throws for problems with a catalogue file; what the sink throws passes through.
std::size_t SearchCatalogueList(std::vector<ListedCatalogue> catalogues,
                                const CatalogueListRequest& request, CatalogueListSink& sink);

}  // namespace korvanex
