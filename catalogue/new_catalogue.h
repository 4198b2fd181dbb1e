#pragma once

#include <deque>
#include <string>

#include "catalogue/catalogue_error.h"
#include "platform/fs/new_file.h"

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

    // Prepares the file at nativePath. Throws CatalogueError (CatalogueNotCreated, nativePath,
    // the errno) when it cannot: EEXIST when something of that name exists, also under a name
    // that differs only in ASCII letter case (it would hide the new file from every later
    // open, or be hidden by it), else the folder is missing or may not be written. After a
    // refusal create() may be called again with another name.
    void create(const std::string& nativePath);

    // Writes every line followed by CR LF, flushes the file and gives it its name. Throws
    // CatalogueError (CatalogueNotWritten with the errno), also EEXIST when another program took
    // the name since create(); nothing is then left under the name.
    void write(const std::deque<std::string>& lines);

    // The path given to the last successful create(); empty before.
    const std::string& path() const { return m_path; }

private:
    NewFile m_file;
    std::string m_path;
    bool m_pending = false;  // created and not yet written
};

}  // namespace korvanex
