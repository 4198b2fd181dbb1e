#pragma once

#include <cstddef>
#include <string>

#include "catalogue/search_contract.h"

namespace korvanex {

// Bytes of a line's text that the reader keeps; the rest of a longer line is skipped.
inline constexpr std::size_t kMaxLineText = 64 * 1024;

// How the search of one catalogue ended: stopped by the sink or the stop flag, or failed with
// the system's error number (0: read to its end).
struct CatalogueEnd {
    bool stopped = false;
    int errorNumber = 0;
};

// Searches one catalogue file: a folder line sets the folder of the lines after it, a ZIP line
// (with searchInZip) sets the archive path of the member lines after it; file, ZIP and member
// lines whose text matches the pattern (SearchPattern: a non-ASCII pattern in UTF-8 or in
// Windows-1252) become rows, handed to sink.row(index, ...) in the order of the file. Without
// searchInZip, ZIP lines count as file lines and member lines are passed over. A member line
// with no ZIP line since the last folder line is listed with the folder. A line whose first
// byte is its CR is empty and passed over.
//
// Streams the file in large blocks and keeps at most the first 64 KiB of a line. Every few
// kilobytes it calls control.keepAlive and looks at control.stop; a stop there, or a row call
// that returns false, ends the search after the line being handled. Any failure to open or
// read ends it with the error in the result (the sink is not told); rows handed on stay.
// Never throws for problems with the file; what the sink throws passes through.
CatalogueEnd searchCatalogue(const std::string& nativePath, const SearchRequest& request,
                             SearchSink& sink, std::size_t index = 0,
                             const SearchControl& control = {});

}  // namespace korvanex
