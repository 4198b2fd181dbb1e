#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "catalogue/search_contract.h"

namespace korvanex {

// One catalogue of a search over a list.
struct ListedCatalogue {
    std::string path;         // as registered; messages about the catalogue name it
    std::string description;  // the catalogue column of its rows
};

// Searches every catalogue of the list with the catalogue reader (searchCatalogue) and hands
// the hits to the sink, each with the index of its catalogue in the list: catalogueStarted,
// then its rows or catalogueFailed, catalogue by catalogue in the order of the list.
//
// The list is taken by value: it is the run's own copy, so commands that change the register
// while the sink handles events cannot change what is read. A stop (the stop flag, or a row
// call returning false) ends the run after the current line, and no further catalogue is
// started once it is set (also one set before the run: the caller clears its flag first).
// Returns the number of catalogues started. Never throws for problems with a catalogue file;
// what the sink throws passes through.
std::size_t searchCatalogueList(std::vector<ListedCatalogue> catalogues,
                                const SearchRequest& request, SearchSink& sink,
                                const SearchControl& control = {});

}  // namespace korvanex
