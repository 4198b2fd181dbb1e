/*
 * Joins the lines into one buffer and passes it to replaceFileAtomically in a single call, turning
 * a false return into a CatalogueError.
 */
#include "catalogue/replace_catalogue.h"

#include <cerrno>

#include "catalogue/catalogue_error.h"
#include "platform/fs/file_io.h"

namespace korvanex {

void replaceCatalogueFile(const std::string& nativePath, const std::deque<std::string>& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += line.size() + 2;
    }
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    // Cleared first so that an older errno is not reported; a failure that sets none becomes EIO.
    errno = 0;
    if (!replaceFileAtomically(nativePath, bytes)) {
        throw CatalogueError(FailureKind::CatalogueNotWritten, nativePath,
                             errno != 0 ? errno : EIO);
    }
}

}  // namespace korvanex
