#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvanex {

// One hit as a value, for hosts that keep what they are handed: the line text as the catalogue
// holds it and the folder on the disc (for a member, its archive's path).
struct ResultRow {
    std::string name;
    std::string folder;
};

// The surroundings of one catalogue search: the search window, the command-line tool or a test.
class SearchHost {
public:
    virtual ~SearchHost() = default;
    // Handles pending user-interface events; called before every line, so it must be cheap.
    virtual void processPendingEvents() = 0;
    // True once the user asked to stop the search (Escape).
    virtual bool stopRequested() = 0;
    // A hit: the line text as the catalogue holds it and its folder on the disc (for a member,
    // its archive's path). The views are valid during the call only.
    virtual void addResultRow(std::string_view name, std::string_view folder) = 0;
    // Reports "Konnte <path> nicht öffnen!" (the window shows it in an error box).
    virtual void showReadError(const std::string& message) = 0;
};

// Bytes of a line's text that the reader keeps; the rest of a longer line is skipped.
inline constexpr std::size_t kMaxLineText = 64 * 1024;

struct SearchRequest {
    std::string pattern;      // as typed; "*.*" when the pattern box was empty
    bool searchInZip = true;  // the options page's switch
};

// Searches one catalogue file line by line: a folder line sets the folder of the lines after
// it, a ZIP line (with searchInZip) sets the archive path of the member lines after it; file,
// ZIP and member lines whose text matches the pattern (SearchPattern: a non-ASCII pattern in
// UTF-8 or in Windows-1252) become rows. Without searchInZip, ZIP
// lines count as file lines and member lines are passed over. A member line with no ZIP line
// since the last folder line is listed with the folder. A line whose first byte is its CR is
// empty and passed over. processPendingEvents is called before every line and stopRequested
// after it; a stop ends the search there.
// `catalogPath` is the path as registered (it names the file in
// the failure message); `nativePath` is where it is opened. Streams the file in large blocks,
// keeps at most the first 64 KiB of a line. Any failure to open or read ends this catalogue
// with host.showReadError("Konnte " + catalogPath + " nicht öffnen!"); rows already added stay.
// Never throws for problems with the file.
void SearchCatalogue(const std::string& catalogPath, const std::string& nativePath,
                     const SearchRequest& request, SearchHost& host);

}  // namespace korvanex
