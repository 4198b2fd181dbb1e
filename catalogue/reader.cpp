#include "catalogue/reader.h"

#include <string.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "catalogue/format.h"
#include "catalogue/matcher.h"
#include "catalogue/search_pattern.h"
#include "platform/fs/read_file.h"

namespace korvanex {

namespace {

// The fuzzing build sets both small, so that short inputs cross every block boundary and the
// line limit.
#ifndef KORVANEX_READER_BLOCK_SIZE
#define KORVANEX_READER_BLOCK_SIZE (256 * 1024)
#endif
#ifndef KORVANEX_READER_LINE_LIMIT
#define KORVANEX_READER_LINE_LIMIT kMaxLineText
#endif
constexpr std::size_t kBlockSize = KORVANEX_READER_BLOCK_SIZE;
// Bytes of a line's text that are kept (kMaxLineText but in the fuzzing build).
constexpr std::size_t kLineLimit = KORVANEX_READER_LINE_LIMIT;
static_assert(kBlockSize > kLineLimit + 1, "a block holds a kept line and the byte after it");
// Room before the block for looking back over a filter run that ends in its first bytes, and
// after it for reading whole 64-byte groups past the end of the data.
constexpr std::size_t kFrontPad = 320;
constexpr std::size_t kBackPad = 64;
constexpr char kEndOfFileMark = 0x1a;

// Bit i set when p[i] == c, for i in 0..63.
inline std::uint64_t equalMask(const char* p, char c) {
#ifdef __SSE2__
    const __m128i want = _mm_set1_epi8(c);
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        mask |= static_cast<std::uint64_t>(
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, want))))
                << (16 * part);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= static_cast<std::uint64_t>(p[i] == c) << i;
    return mask;
#endif
}

// Bits from..63; none when from is 64 or more.
inline std::uint64_t bitsFrom(std::size_t from) {
    return from >= 64 ? 0 : ~std::uint64_t{0} << from;
}

// The next CR in p[0..n), or nullptr.
const char* findCr(const char* p, std::size_t n) {
    return static_cast<const char*>(memchr(p, '\r', n));
}

// Bytes of catalogue read between two looks at the stop flag and calls of the liveness hook.
constexpr std::size_t kPaceBytes = 4096;

// One pass over the file: splits it into lines by the catalogue's reading rules and hands each
// to the search state. Holds one block and, for an over-long line, its first kLineLimit bytes.
//
// The lines that end within a block are split 64 bytes at a time: one vector compare finds the
// CRs of a group, another the places where the pattern's filter run ends. A line whose text
// holds no such place (and fails the lead byte test) cannot match and is not compared; the state
// still follows it.
class CatalogueSearch {
public:
    CatalogueSearch(const SearchRequest& request, SearchSink& sink, std::size_t index,
                    const SearchControl& control)
        : m_request(request),
          m_pattern(request.pattern),
          m_filter(m_pattern.filter()),
          m_sink(sink),
          m_index(index),
          m_control(control) {
        m_block = m_storage.get() + kFrontPad;
        m_runLag = m_filter.run.empty() ? 0 : m_filter.run.size() - 1;
    }

    // False on a read failure; the rows found up to it stay with the sink.
    bool run(ReadFile& file);
    // True when the sink or the stop flag ended the search.
    bool stopped() const { return m_stopped; }

private:
    // Reads more bytes after m_end; false on a read failure. Sets m_atEnd at the end of the file
    // or at a 0x1A byte, which cuts the data there.
    bool fill(ReadFile& file);
    // Handles every line from m_begin that ends at a CR before m_end and moves m_begin past
    // it (and past a LF right after its CR). False when the stop flag ended the search.
    bool handleEndedLines();
    // Bit i set when the filter run ends at m_block[group + i]; all bits without a run.
    [[gnu::always_inline]] std::uint64_t runEnds(std::size_t group) const;
    // Uses one line. mayMatch false: the text fails the pattern's filter, so it is not compared.
    [[gnu::always_inline]] void handleLine(std::string_view line, bool mayMatch);
    // handleLine out of line, for the lines that need more than a glance.
    [[gnu::noinline]] void useLine(std::string_view line, bool mayMatch);
    // Uses one line that was kept apart from the block; false when the search is to end.
    bool handleWholeLine(std::string_view line, std::uint64_t offset);
    void addRow(std::string_view name, const std::string& folder);
    // Calls the liveness hook and looks at the stop flag; false when the search is to end.
    bool pace();

    const SearchRequest& m_request;
    const SearchPattern m_pattern;
    const NamePattern::Filter& m_filter;
    std::size_t m_runLag = 0;  // bytes of the filter run before its last
    SearchSink& m_sink;
    std::size_t m_index;
    const SearchControl& m_control;
    bool m_stopped = false;
    std::uint64_t m_lineOffset = 0;   // of the line being used
    std::uint64_t m_blockOffset = 0;  // file offset of m_block[0]
    std::size_t m_sincePace = 0;      // bytes of lines used since the last pace()

    // Zeroed, so that the padding never holds unset bytes.
    std::unique_ptr<char[]> m_storage{new char[kFrontPad + kBlockSize + kBackPad]()};
    char* m_block = nullptr;
    std::size_t m_begin = 0;  // unprocessed bytes are m_begin..m_end of the block
    std::size_t m_end = 0;
    bool m_atEnd = false;
    bool m_skipLineFeed = false;  // a CR ended the data; a LF right after it ends the line too

    std::string m_folder;
    std::string m_archive;
    bool m_haveArchive = false;
};

bool CatalogueSearch::fill(ReadFile& file) {
    if (m_begin > 0) {
        memmove(m_block, m_block + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_blockOffset += m_begin;
        m_begin = 0;
    }
    for (;;) {
        const long got = file.read(m_block + m_end, kBlockSize - m_end);
        if (got < 0)
            return false;
        if (got == 0) {
            m_atEnd = true;
            return true;
        }
        const void* mark = memchr(m_block + m_end, kEndOfFileMark, got);
        if (mark != nullptr) {
            m_end = static_cast<const char*>(mark) - m_block;
            m_atEnd = true;
        } else {
            m_end += static_cast<std::size_t>(got);
        }
        // Nothing after the data reads as a CR or a LF.
        memset(m_block + m_end, 0, kBackPad);
        return true;
    }
}

bool CatalogueSearch::pace() {
    m_sincePace = 0;
    if (m_control.keepAlive)
        m_control.keepAlive();
    if (m_control.stopRequested())
        m_stopped = true;
    return !m_stopped;
}

bool CatalogueSearch::run(ReadFile& file) {
    std::string longLine;  // kept start of a line longer than the block allows
    std::uint64_t longLineOffset = 0;
    bool inLongLine = false;

    for (;;) {
        if (m_begin == m_end) {
            if (!m_atEnd) {
                if (!fill(file))
                    return false;
                continue;
            }
            if (inLongLine)
                handleWholeLine(longLine, longLineOffset);  // it ran up to the end of the file
            break;
        }
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (m_block[m_begin] == '\n') {
                ++m_begin;
                continue;
            }
        }
        const char* start = m_block + m_begin;
        const std::size_t available = m_end - m_begin;

        if (inLongLine) {
            // Skip the rest of an over-long line up to its CR or the end of the file.
            const char* cr = findCr(start, available);
            if (cr == nullptr && !m_atEnd) {
                m_begin = m_end;
                continue;
            }
            m_begin = cr == nullptr ? m_end : static_cast<std::size_t>(cr - m_block) + 1;
            inLongLine = false;
            if (cr != nullptr)
                m_skipLineFeed = true;
            if (!handleWholeLine(longLine, longLineOffset))
                return true;
            continue;
        }
        const std::size_t before = m_begin;
        if (!handleEndedLines())
            return true;
        if (m_begin != before)
            continue;  // lines were handled; what is left is looked at from the top
        // From m_begin on, no CR before m_end.
        if (!m_atEnd) {
            if (available <= kLineLimit + 1 || m_begin > 0) {
                if (!fill(file))
                    return false;
                continue;
            }
            longLine.assign(start, kLineLimit + 1);
            longLineOffset = m_blockOffset + m_begin;
            inLongLine = true;
            m_begin = m_end;
            continue;
        }
        // The last line, without a line end.
        m_begin = m_end;
        if (!handleWholeLine(std::string_view(start, std::min(available, kLineLimit + 1)),
                             m_blockOffset + static_cast<std::uint64_t>(start - m_block)))
            return true;
    }
    return true;
}

inline std::uint64_t CatalogueSearch::runEnds(std::size_t group) const {
    const std::string& run = m_filter.run;
    if (run.empty())
        return ~std::uint64_t{0};
    const char* at = m_block + group;
    std::uint64_t ends = equalMask(at, run.back());
    if (m_runLag == 0 || ends == 0)
        return ends;
    ends &= equalMask(at - m_runLag, run.front());
    if (m_runLag == 1)
        return ends;
    // First and last byte agree; the ones between decide.
    for (std::uint64_t left = ends; left != 0; left &= left - 1) {
        const int bit = __builtin_ctzll(left);
        if (memcmp(at + bit - m_runLag + 1, run.data() + 1, m_runLag - 1) != 0)
            ends &= ~(std::uint64_t{1} << bit);
    }
    return ends;
}

bool CatalogueSearch::handleEndedLines() {
    const char* const block = m_block;
    const std::size_t end = m_end;
    // Whether a line may match is worked out without branches: `either` lets the lead byte or
    // the run suffice, `noLead` leaves the run alone to decide.
    const unsigned lead = static_cast<unsigned>(m_filter.leadByte);  // never a byte value if -1
    const bool either = m_filter.either;
    const bool noLead = m_filter.leadByte < 0;

    std::size_t pos = m_begin;  // start of the current line
    std::size_t group = pos & ~std::size_t{63};
    std::uint64_t crs = equalMask(block + group, '\r') & bitsFrom(pos - group);
    // Places in this group, from the current line on, where the filter run ends. One that ends
    // in a line's bytes but starts before its text only costs a comparison.
    std::uint64_t ends = runEnds(group) & bitsFrom(pos - group);
    bool earlierEnd = false;  // one was in an earlier group, within the current line
    for (;;) {
        if (crs == 0) {
            earlierEnd |= ends != 0;
            group += 64;
            if (group >= end)
                break;
            crs = equalMask(block + group, '\r');
            ends = runEnds(group);
            continue;
        }
        const unsigned bit = static_cast<unsigned>(__builtin_ctzll(crs));
        const std::size_t cr = group + bit;
        if (cr >= end)
            break;
        crs &= crs - 1;
        const bool hit = earlierEnd | ((ends & ~bitsFrom(bit)) != 0);
        ends &= ~std::uint64_t{1} << bit;
        earlierEnd = false;
        const bool leads = static_cast<unsigned char>(block[pos + 1]) == lead;
        const bool mayMatch = (hit | (either & leads)) & (either | noLead | leads);
        const char marker = block[pos];

        // Only folder and ZIP lines change the state; a line that cannot match needs nothing else.
        if (mayMatch || marker == kFolderLine || marker == kZipLine) {
            m_lineOffset = m_blockOffset + pos;
            useLine(std::string_view(block + pos, std::min(cr - pos, kLineLimit + 1)), mayMatch);
        }
        // The byte after the data is never a LF (see fill).
        const std::size_t next = cr + 1 + (block[cr + 1] == '\n');
        m_sincePace += next - pos;
        pos = next;
        if (m_stopped || (m_sincePace >= kPaceBytes && !pace())) {
            m_begin = pos;
            return false;
        }
    }
    // A CR that ends the data may still get its LF from the next read.
    m_skipLineFeed = pos > m_begin && pos == end && block[pos - 1] == '\r';
    m_begin = pos;
    return true;
}

inline void CatalogueSearch::handleLine(std::string_view line, bool mayMatch) {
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
}

void CatalogueSearch::useLine(std::string_view line, bool mayMatch) {
    handleLine(line, mayMatch);
}

bool CatalogueSearch::handleWholeLine(std::string_view line, std::uint64_t offset) {
    m_lineOffset = offset;
    handleLine(line, /*mayMatch=*/true);
    return !m_stopped && pace();
}

void CatalogueSearch::addRow(std::string_view name, const std::string& folder) {
    if (!m_stopped && !m_sink.row(m_index, SearchRow{name, folder, m_lineOffset}))
        m_stopped = true;
}

}  // namespace

CatalogueEnd SearchCatalogue(const std::string& nativePath, const SearchRequest& request,
                             SearchSink& sink, std::size_t index, const SearchControl& control) {
    ReadFile file;
    if (const int error = file.open(nativePath); error != 0)
        return CatalogueEnd{false, error};
    file.adviseSequential();
    CatalogueSearch search(request, sink, index, control);
    const bool readOk = search.run(file);
    const int readError = readOk ? 0 : file.error();
    const int closeError = file.close();
    return CatalogueEnd{search.stopped(), readError != 0 ? readError : closeError};
}

}  // namespace korvanex
