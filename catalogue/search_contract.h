#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "catalogue/matcher.h"

namespace korvanex {

// What a search looks for. The same request serves one catalogue and a list of them; new
// matching options are added as fields with defaults that keep today's behaviour.
struct SearchRequest {
    std::string pattern;      // as typed; "*.*" stands for an empty pattern box
    bool searchInZip = true;  // the ZIP switch: members are searched, ZIP lines set archives
    // Where a registered path is opened (saved paths are upper-cased, so callers resolve the
    // letter case); the path itself when empty. May be called from a worker thread.
    std::function<std::string(const std::string&)> locate = {};
    // How names are compared (letter case, wildcards over the whole name); all off by default.
    MatchOptions match = {};
    // Folders are found by their own names too (see SearchRow::isFolder).
    bool folderNames = false;
};

// One hit. The views are valid during the call that hands it on only.
struct SearchRow {
    std::string_view name;    // the line's text as the catalogue holds it
    std::string_view folder;  // its folder on the disc; for a member, its archive's path
    // Byte offset of the hit line's marker byte in its catalogue file.
    std::uint64_t lineOffset = 0;
    // A folder found by its name (SearchRequest::folderNames): `name` is the folder's name with
    // a trailing backslash, `folder` the folder that holds it, and lineOffset is that of the
    // folder line that named it (the folder's own, or a subfolder's for a folder holding no
    // file).
    bool isFolder = false;
};

// What a search reports to: the search window, the command-line tool, a test. Every call
// comes from the thread that called the search, catalogue by catalogue in the order of the
// list and row by row in the order of the file, however many threads read.
class SearchSink {
public:
    virtual ~SearchSink() = default;
    // Catalogue `index` of the list is about to be delivered.
    virtual void catalogueStarted(std::size_t /*index*/) {}
    // A hit of catalogue `index`. Returns false to stop the search: nothing after this row is
    // delivered and no further catalogue is started.
    virtual bool row(std::size_t index, const SearchRow& row) = 0;
    // Catalogue `index` could not be opened or read to its end; `errorNumber` is the system's
    // error number. Rows delivered before stay, and the search goes on with the next one.
    virtual void catalogueFailed(std::size_t /*index*/, int /*errorNumber*/) {}
};

// How a search runs beside what it looks for.
struct SearchControl {
    // Set (by any thread, or by keepAlive) to stop the search. It is looked at every few
    // kilobytes of catalogue and between rows handed on; what later catalogues found is dropped.
    const std::atomic<bool>* stop = nullptr;
    // The liveness hook: called on the searching thread every few kilobytes of catalogue read
    // or rows handed on, and while waiting for readers, so that a window can handle its events.
    std::function<void()> keepAlive = {};
    // Reading threads; 0 takes one per core, 1 reads on the calling thread.
    unsigned threads = 1;

    bool stopRequested() const { return stop != nullptr && stop->load(std::memory_order_relaxed); }
};

}  // namespace korvanex
