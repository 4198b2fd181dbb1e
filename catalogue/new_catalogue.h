#pragma once

#include <deque>
#include <string>

#include "catalogue/catalogue_error.h"
#include "platform/fs/new_file.h"
#include "platform/text/system_error_text.h"

namespace korvanex {

// A scan saved as a new catalogue file: the one way the read-CD window and korvanex-cli save.
// The lines are written under a temporary name beside the catalogue, which takes its name only
// once it is whole, so that no cut-off catalogue (a killed program, a full disk) ever looks
// complete to a later search, and no catalogue is ever written over. One object saves one file.
class NewCatalogueFile {
public:
    NewCatalogueFile() = default;
    NewCatalogueFile(const NewCatalogueFile&) = delete;
    NewCatalogueFile& operator=(const NewCatalogueFile&) = delete;

    // Prepares the file at nativePath. Refuses with EEXIST when something of that name exists,
    // also under a name that differs only in ASCII letter case (it would hide the new file
    // from every later open, or be hidden by it). Returns 0, or the errno of the failure (the
    // folder is missing or may not be written); after a failure create() may be called again
    // with another name.
    int create(const std::string& nativePath);

    // Writes every line followed by CR LF, flushes the file and gives it its name. Throws
    // CatalogueError with systemErrorText of the failure, also when another program took the
    // name since create() ("Die Datei existiert bereits"); nothing is then left under the name.
    void write(const std::deque<std::string>& lines);

    // The path given to the last successful create(); empty before.
    const std::string& path() const { return m_path; }

private:
    NewFile m_file;
    std::string m_path;
    bool m_pending = false;  // created and not yet written
};

}  // namespace korvanex
