#include "catalogue/reader.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "catalogue/format.h"
#include "catalogue/matcher.h"

namespace korvanex {

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;
constexpr char kEndOfFileMark = 0x1a;

// The next CR in p[0..n), or nullptr. Catalogue lines are mostly shorter than 16 bytes, so one
// vector compare usually finds it without a library call.
const char* findCr(const char* p, std::size_t n) {
#ifdef __SSE2__
    if (n >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned hits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
        if (hits != 0)
            return p + __builtin_ctz(hits);
        return static_cast<const char*>(memchr(p + 16, '\r', n - 16));
    }
#endif
    return static_cast<const char*>(memchr(p, '\r', n));
}

class FileCloser {
public:
    explicit FileCloser(int fd) : m_fd(fd) {}
    ~FileCloser() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Closes now; false when closing failed.
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int m_fd;
};

// One pass over the file: splits it into lines by the catalogue's reading rules and hands each
// to the search state. Holds one block and, for an over-long line, its first kMaxLineText bytes.
class CatalogueSearch {
public:
    CatalogueSearch(const SearchRequest& request, SearchHost& host)
        : m_request(request), m_pattern(request.pattern), m_host(host) {}

    // False on a read failure; the rows found up to it stay with the host.
    bool run(int fd);

private:
    // Reads more bytes after m_end; false on a read failure. Sets m_atEnd at the end of the file
    // or at a 0x1A byte, which cuts the data there.
    bool fill(int fd);
    // False when the stop flag ends the search. mayMatch false: the text lacks the pattern's
    // required byte, so it is not compared.
    [[gnu::always_inline]] bool handleLine(std::string_view line, bool mayMatch = true);
    // Whether the text at m_block[from..to) can match: holds the pattern's required byte.
    bool holdsRequiredByte(std::size_t from, std::size_t to);
    void addRow(std::string_view name, const std::string& folder);

    const SearchRequest& m_request;
    const NamePattern m_pattern;
    SearchHost& m_host;

    std::unique_ptr<char[]> m_block{new char[kBlockSize]};
    std::size_t m_begin = 0;  // unprocessed bytes are m_begin..m_end of the block
    std::size_t m_end = 0;
    bool m_atEnd = false;
    // Next position of the required byte at or after where it was last looked for; m_end
    // when there is none in the block. Unknown again after every fill.
    std::size_t m_requiredAt = 0;
    bool m_requiredKnown = false;

    std::string m_folder;
    std::string m_archive;
    bool m_haveArchive = false;
};

bool CatalogueSearch::fill(int fd) {
    m_requiredKnown = false;
    if (m_begin > 0) {
        memmove(m_block.get(), m_block.get() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    for (;;) {
        const ssize_t got = ::read(fd, m_block.get() + m_end, kBlockSize - m_end);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0) {
            m_atEnd = true;
            return true;
        }
        const void* mark = memchr(m_block.get() + m_end, kEndOfFileMark, got);
        if (mark != nullptr) {
            m_end = static_cast<const char*>(mark) - m_block.get();
            m_atEnd = true;
        } else {
            m_end += static_cast<std::size_t>(got);
        }
        return true;
    }
}

bool CatalogueSearch::run(int fd) {
    bool skipLineFeed = false;  // a CR ended the block; a LF right after it ends the line too
    std::string longLine;       // kept start of a line longer than the block allows
    bool inLongLine = false;

    for (;;) {
        if (m_begin == m_end) {
            if (!m_atEnd) {
                if (!fill(fd))
                    return false;
                continue;
            }
            if (inLongLine)
                handleLine(longLine);  // it ran up to the end of the file
            break;
        }
        if (skipLineFeed) {
            skipLineFeed = false;
            if (m_block[m_begin] == '\n') {
                ++m_begin;
                continue;
            }
        }
        const char* start = m_block.get() + m_begin;
        const std::size_t available = m_end - m_begin;
        const char* cr = findCr(start, available);

        if (inLongLine) {
            // Skip the rest of an over-long line up to its CR or the end of the file.
            if (cr == nullptr && !m_atEnd) {
                m_begin = m_end;
                continue;
            }
            m_begin = cr == nullptr ? m_end : static_cast<std::size_t>(cr - m_block.get()) + 1;
            inLongLine = false;
            if (cr != nullptr)
                skipLineFeed = true;
            if (!handleLine(longLine))
                return true;
            continue;
        }
        if (cr == nullptr && !m_atEnd) {
            if (available <= kMaxLineText + 1 || m_begin > 0) {
                if (!fill(fd))
                    return false;
                continue;
            }
            longLine.assign(start, kMaxLineText + 1);
            inLongLine = true;
            m_begin = m_end;
            continue;
        }
        const std::size_t length = cr == nullptr ? available : static_cast<std::size_t>(cr - start);
        const bool mayMatch = holdsRequiredByte(m_begin + 1, m_begin + length);
        if (cr == nullptr) {
            m_begin = m_end;
        } else {
            m_begin += length + 1;
            if (m_begin == m_end) {
                skipLineFeed = true;
            } else if (m_block[m_begin] == '\n') {
                ++m_begin;
            }
        }
        if (!handleLine(std::string_view(start, std::min(length, kMaxLineText + 1)), mayMatch))
            return true;
    }
    return true;
}

// One search for the byte serves all the lines up to where it stands next, so lines without it
// (most, for a pattern with a rare letter) cost no comparison.
bool CatalogueSearch::holdsRequiredByte(std::size_t from, std::size_t to) {
    const int required = m_pattern.requiredByte();
    if (required < 0)
        return true;
    if (from >= to)
        return false;
    if (!m_requiredKnown || m_requiredAt < from) {
        const void* at = memchr(m_block.get() + from, required, m_end - from);
        m_requiredAt = at == nullptr ? m_end : static_cast<const char*>(at) - m_block.get();
        m_requiredKnown = true;
    }
    return m_requiredAt < to;
}

inline bool CatalogueSearch::handleLine(std::string_view line, bool mayMatch) {
    m_host.processPendingEvents();
    if (!line.empty()) {
        // A line without even a marker byte (CR at its start) holds nothing to search.
        const char marker = line[0];
        const std::string_view text = line.substr(1);
        switch (marker) {
            case kFolderLine:
                m_folder.assign(text);
                m_haveArchive = false;
                break;
            case kZipLine:
                if (mayMatch && m_pattern.matches(text))
                    addRow(text, m_folder);
                if (m_request.searchInZip) {
                    m_archive.assign(m_folder);
                    m_archive.append(text);
                    m_haveArchive = true;
                }
                break;
            case kMemberLine:
                if (m_request.searchInZip && mayMatch && m_pattern.matches(text)) {
                    addRow(text, m_haveArchive ? m_archive : m_folder);
                }
                break;
            default:
                if (mayMatch && m_pattern.matches(text))
                    addRow(text, m_folder);
                break;
        }
    }
    return !m_host.stopRequested();
}

void CatalogueSearch::addRow(std::string_view name, const std::string& folder) {
    m_host.addResultRow(ResultRow{std::string(name), m_request.description, folder});
}

}  // namespace

void SearchCatalogue(const std::string& catalogPath, const std::string& nativePath,
                     const SearchRequest& request, SearchHost& host) {
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        host.showReadError("Konnte " + catalogPath + " nicht öffnen!");
        return;
    }
    FileCloser closer(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    CatalogueSearch search(request, host);
    const bool readOk = search.run(fd);
    const bool closeOk = closer.close();
    if (!readOk || !closeOk)
        host.showReadError("Konnte " + catalogPath + " nicht öffnen!");
}

}  // namespace korvanex
