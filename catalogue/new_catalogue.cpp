/*
 * Saves lines as a new file in two steps that m_pending ties together: create() sets it once the
 * file has begun, and write() needs it, then appends the lines in chunks and commits, or discards
 * on the first error.
 */
#include "catalogue/new_catalogue.h"

#include <cerrno>

#include "platform/fs/file_io.h"
#include "platform/fs/file_system.h"

namespace korvanex {

void NewCatalogueFile::create(const std::string& nativePath) {
    if (m_pending)
        throw CatalogueError(FailureKind::CatalogueNotCreated, nativePath, EBUSY);
    if (pathExists(nativePath))
        throw CatalogueError(FailureKind::CatalogueNotCreated, nativePath, EEXIST);
    // A copy of this name whose writer was killed is of no use to anyone.
    removeLeftoverCopies(nativePath);
    if (const int error = m_file.begin(nativePath); error != 0)
        throw CatalogueError(FailureKind::CatalogueNotCreated, nativePath, error);
    m_path = nativePath;
    m_pending = true;
}

void NewCatalogueFile::write(const std::deque<std::string>& lines) {
    if (!m_pending)
        throw CatalogueError(FailureKind::CatalogueNotWritten, m_path, EBADF);
    // Cleared before any output, so a failed write cannot be repeated without another create().
    m_pending = false;
    constexpr std::size_t kChunk = 1 << 20;
    std::string buffer;
    // The spare room takes the line that crosses the limit: 1048570 bytes plus a 100-byte line and
    // CR LF make 1048672, without reallocating.
    buffer.reserve(kChunk + 4096);
    int failure = 0;
    for (auto it = lines.begin(); failure == 0 && it != lines.end(); ++it) {
        buffer += *it;
        buffer += "\r\n";
        if (buffer.size() >= kChunk) {
            failure = m_file.append(buffer);
            buffer.clear();
        }
    }
    // An empty list appends nothing but is still committed.
    if (failure == 0 && !buffer.empty())
        failure = m_file.append(buffer);
    if (failure == 0)
        failure = m_file.commit();
    if (failure != 0) {
        m_file.discard();
        throw CatalogueError(FailureKind::CatalogueNotWritten, m_path, failure);
    }
}

}  // namespace korvanex
