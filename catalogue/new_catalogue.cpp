#include "catalogue/new_catalogue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/file_system.h"

namespace korvanex {

NewCatalogueFile::~NewCatalogueFile() {
    if (m_pending)
        removeCreated();
}

int NewCatalogueFile::create(const std::string& nativePath) {
    if (m_pending)
        return EBUSY;
    if (pathExists(nativePath))
        return EEXIST;
    int error = 0;
    if (!m_writer.createNew(nativePath, error))
        return error;
    struct stat st {};
    if (::lstat(nativePath.c_str(), &st) == 0) {
        m_device = st.st_dev;
        m_inode = st.st_ino;
    }
    m_path = nativePath;
    m_pending = true;
    return 0;
}

void NewCatalogueFile::write(const std::deque<std::string>& lines) {
    if (!m_pending)
        throw CatalogueError(SystemErrorText(EBADF));
    try {
        m_writer.writeLinesAndClose(lines);
    } catch (const CatalogueError&) {
        removeCreated();
        throw;
    }
    m_pending = false;
}

void NewCatalogueFile::removeCreated() {
    m_pending = false;
    // Only the file this object made: something else put in its place meanwhile stays.
    struct stat st {};
    if (::lstat(m_path.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode)
        ::unlink(m_path.c_str());
}

}  // namespace korvanex
