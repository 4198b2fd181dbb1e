#include "catalogue/format.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/fs/file_io.h"

namespace korvanex {

std::string MakeLine(char marker, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 1);
    line.push_back(marker);
    for (char c : text)
        line.push_back(c == '\r' || c == '\x1a' ? '_' : c);
    return line;
}

std::string SystemErrorText(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
        case EDQUOT:
            return "Kapazität der Diskette/Festplatte erschöpft";
        case EACCES:
        case EPERM:
            return "Zugriff verweigert";
        case EROFS:
            return "Der Datenträger ist schreibgeschützt";
        case EIO:
            return "Ein-/Ausgabefehler";
        case ENOENT:
            return "Datei oder Ordner nicht gefunden";
        case ENOTDIR:
            return "Pfad nicht gefunden";
        case EEXIST:
            return "Die Datei existiert bereits";
        case EISDIR:
            return "Der Name bezeichnet einen Ordner";
        case ENAMETOOLONG:
            return "Dateiname zu lang";
        case EMFILE:
        case ENFILE:
            return "Zu viele geöffnete Dateien";
        case EFBIG:
            return "Die Datei ist zu groß";
        case ENOMEM:
            return "Nicht genügend Arbeitsspeicher";
        case EBADF:
            return "Ungültige Dateikennung";
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return "Das Laufwerk ist nicht bereit";
        case EBUSY:
        case ETXTBSY:
            return "Die Datei wird von einem anderen Prozess verwendet";
        case EINVAL:
            return "Ungültiger Dateiname oder Parameter";
        case ELOOP:
            return "Zu viele symbolische Verknüpfungen im Pfad";
        default:
            // The system's own text would be English; every message of the program is German.
            return "Systemfehler (Code " + std::to_string(errorNumber) + ")";
    }
}

bool CatalogueWriter::createNew(const std::string& nativePath, int& errorNumber) {
    if (m_fd >= 0) {
        errorNumber = EBUSY;
        return false;
    }
    // O_EXCL: an existing file (or a link in its place) is never opened, so no race can make
    // this write over another catalogue.
    m_fd = ::open(nativePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        errorNumber = errno;
        return false;
    }
    errorNumber = 0;
    return true;
}

void CatalogueWriter::writeLinesAndClose(const std::deque<std::string>& lines) {
    constexpr std::size_t kChunk = 1 << 20;
    std::string buffer;
    buffer.reserve(kChunk + 4096);
    int failure = m_fd < 0 ? EBADF : 0;
    for (auto it = lines.begin(); failure == 0 && it != lines.end(); ++it) {
        buffer += *it;
        buffer += "\r\n";
        if (buffer.size() >= kChunk) {
            failure = writeAll(m_fd, buffer) ? 0 : errno;
            buffer.clear();
        }
    }
    if (failure == 0 && !buffer.empty())
        failure = writeAll(m_fd, buffer) ? 0 : errno;
    // Delayed write errors (network file systems, a full disk seen late) surface here.
    if (failure == 0 && ::fsync(m_fd) != 0 && errno != EINVAL)
        failure = errno;
    if (m_fd >= 0) {
        if (::close(m_fd) != 0 && failure == 0 && errno != EINTR)
            failure = errno;
        m_fd = -1;
    }
    if (failure != 0)
        throw CatalogueError(SystemErrorText(failure));
}

CatalogueWriter::~CatalogueWriter() {
    if (m_fd >= 0)
        ::close(m_fd);
}

}  // namespace korvanex
