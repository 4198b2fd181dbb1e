#pragma once

#include <sys/types.h>

#include <deque>
#include <string>

#include "catalogue/format.h"

namespace korvanex {

// A scan saved as a new catalogue file: the one way the read-CD window and korvanex-cli save.
// The file is created exclusively, so no catalogue is ever written over, and a file that was
// not written whole is removed again, since a cut-off catalogue would look complete to every
// later search. One object saves one file.
class NewCatalogueFile {
public:
    NewCatalogueFile() = default;
    NewCatalogueFile(const NewCatalogueFile&) = delete;
    NewCatalogueFile& operator=(const NewCatalogueFile&) = delete;
    // Removes a file that create() made and write() did not complete.
    ~NewCatalogueFile();

    // Creates the file at nativePath. Refuses with EEXIST when something of that name exists,
    // also under a name that differs only in ASCII letter case (it would hide the new file
    // from every later open, or be hidden by it), and when another program creates the file
    // meanwhile (the exclusive create). Returns 0, or the errno of the failure; after a
    // failure create() may be called again with another name.
    int create(const std::string& nativePath);

    // Writes every line followed by CR LF into the created file, flushes and closes it. On a
    // failure removes the file and throws CatalogueError with SystemErrorText of the failure.
    void write(const std::deque<std::string>& lines);

    // The path given to the last successful create(); empty before.
    const std::string& path() const { return m_path; }

private:
    void removeCreated();

    CatalogueWriter m_writer;
    std::string m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_pending = false;  // created and not yet written whole
};

}  // namespace korvanex
