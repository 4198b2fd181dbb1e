#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace korvanex {

// A new file that appears under its name only once it is whole. It is written as a copy beside
// its final name (createCopyBeside) and linked into place at the end, never over anything that
// took the name meanwhile; a writer killed on the way leaves no file under the final name, only
// a copy that removeLeftoverCopies can tell. One object makes one file.
class NewFile {
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    // Removes a copy that commit() did not put in place.
    ~NewFile();

    // Starts the file that is to appear at `path` by creating its copy (mode 0666 less the
    // umask). Returns 0, or the errno of the failure (ENOENT for a missing folder, EACCES for
    // one that may not be written). Whether `path` is free is decided at commit().
    int begin(const std::string& path);

    // Appends `bytes` to the copy. Returns 0, or the errno of the failure (the copy then stays
    // until commit() or discard()).
    int append(std::string_view bytes);

    // Flushes the copy to the medium, closes it and gives it its final name, then flushes the
    // folder. Returns 0, or the errno of the failure: EEXIST when anything has that name by now
    // (a link leading nowhere included). After a failure the copy is removed and nothing at the
    // final name has changed.
    int commit();

    // Closes the copy and removes it, if the name still leads to the file this object made.
    void discard();

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_copy;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

}  // namespace korvanex
