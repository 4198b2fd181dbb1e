#include "catalogue/reader.h"

#include <string.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KORVANEX_READER_AVX2 1
#endif

#include "catalogue/format.h"
#include "catalogue/matcher.h"
#include "catalogue/search_pattern.h"
#include "platform/fs/read_file.h"
#include "platform/text/ascii_case.h"
#include "platform/text/case_fold.h"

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
// Room after the block for reading whole 64-byte groups and a needle that starts in them past
// the end of the data.
constexpr std::size_t kFrontPad = 64;
constexpr std::size_t kBackPad = 64 + 320;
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

// A needle of the pattern's filter as the block scan looks for it: each byte with the other
// byte that may stand for it (its capital, when letter case is ignored), or -1; and the two
// rarest places of it, which the scan tests first. A needle at a name's start stands right
// after a line's marker byte, so the byte before that is a CR or a LF.
struct Needle {
    std::string bytes;
    std::vector<int> partners;
    bool atNameStart = false;
    std::size_t first = 0;
    std::size_t second = 0;
};

// What the group test compares: per needle its two rarest places, with their bytes and
// partners (the byte itself again when there is none).
struct GroupTest {
    struct Place {
        std::size_t offset;
        char byte;
        char partner;
    };
    Place places[8][2] = {};
    int count = 0;
    bool partners = false;  // some place has a partner other than its byte
};

// The first group from `group` on (in steps of 64, below `to`) in which some needle may start:
// both its rarest places hold their bytes; `to` or more when there is none. `places` gets bit i
// set where one may start at group + i. The plain form.
std::size_t nextLivelyGroup(const char* block, std::size_t group, std::size_t to,
                            const GroupTest& test, std::uint64_t& places) {
    for (; group < to; group += 64) {
        std::uint64_t any = 0;
        for (int i = 0; i < test.count; ++i) {
            const GroupTest::Place& a = test.places[i][0];
            const GroupTest::Place& b = test.places[i][1];
            any |= (equalMask(block + group + a.offset, a.byte) |
                    equalMask(block + group + a.offset, a.partner)) &
                   (equalMask(block + group + b.offset, b.byte) |
                    equalMask(block + group + b.offset, b.partner));
        }
        if (any != 0) {
            places = any;
            return group;
        }
    }
    return group;
}

#ifdef KORVANEX_READER_AVX2
// 32 bytes at p that are x or y, as a byte mask.
__attribute__((target("avx2"), always_inline)) inline __m256i eitherBytes(const char* p, __m256i x,
                                                                          __m256i y) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_or_si256(_mm256_cmpeq_epi8(bytes, x), _mm256_cmpeq_epi8(bytes, y));
}

// 32 bytes at p that are x, as a byte mask.
__attribute__((target("avx2"), always_inline)) inline __m256i equalBytes(const char* p, __m256i x) {
    return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), x);
}

// nextLivelyGroup with 32-byte compares, for processors that have them.
__attribute__((target("avx2"))) std::size_t nextLivelyGroupAvx2(const char* block,
                                                                std::size_t group, std::size_t to,
                                                                const GroupTest& test,
                                                                std::uint64_t& places) {
    __m256i want[8][4];
    for (int i = 0; i < test.count; ++i) {
        want[i][0] = _mm256_set1_epi8(test.places[i][0].byte);
        want[i][1] = _mm256_set1_epi8(test.places[i][0].partner);
        want[i][2] = _mm256_set1_epi8(test.places[i][1].byte);
        want[i][3] = _mm256_set1_epi8(test.places[i][1].partner);
    }
    if (!test.partners && test.count <= 2) {
        // Exact bytes at one or two needles' places, the usual case: one compare per place.
        const int count = test.count;
        for (; group < to; group += 64) {
            __m256i low = _mm256_setzero_si256();
            __m256i high = _mm256_setzero_si256();
            for (int i = 0; i < count; ++i) {
                const char* a = block + group + test.places[i][0].offset;
                const char* b = block + group + test.places[i][1].offset;
                low = _mm256_or_si256(
                    low, _mm256_and_si256(equalBytes(a, want[i][0]), equalBytes(b, want[i][2])));
                high = _mm256_or_si256(high, _mm256_and_si256(equalBytes(a + 32, want[i][0]),
                                                              equalBytes(b + 32, want[i][2])));
            }
            const __m256i any = _mm256_or_si256(low, high);
            if (!_mm256_testz_si256(any, any)) {
                places = static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
                         static_cast<std::uint64_t>(
                             static_cast<std::uint32_t>(_mm256_movemask_epi8(high)))
                             << 32;
                return group;
            }
        }
        return group;
    }
    for (; group < to; group += 64) {
        __m256i low = _mm256_setzero_si256();
        __m256i high = _mm256_setzero_si256();
        for (int i = 0; i < test.count; ++i) {
            const char* a = block + group + test.places[i][0].offset;
            const char* b = block + group + test.places[i][1].offset;
            low = _mm256_or_si256(low, _mm256_and_si256(eitherBytes(a, want[i][0], want[i][1]),
                                                        eitherBytes(b, want[i][2], want[i][3])));
            high = _mm256_or_si256(high,
                                   _mm256_and_si256(eitherBytes(a + 32, want[i][0], want[i][1]),
                                                    eitherBytes(b + 32, want[i][2], want[i][3])));
        }
        const __m256i any = _mm256_or_si256(low, high);
        if (!_mm256_testz_si256(any, any)) {
            places =
                static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high)))
                    << 32;
            return group;
        }
    }
    return group;
}

#endif

using LivelyGroupFinder = std::size_t (*)(const char*, std::size_t, std::size_t, const GroupTest&,
                                          std::uint64_t&);

LivelyGroupFinder livelyGroupFinder() {
#ifdef KORVANEX_READER_AVX2
    if (__builtin_cpu_supports("avx2"))
        return nextLivelyGroupAvx2;
#endif
    return nextLivelyGroup;
}

// One pass over the file: splits it into lines by the catalogue's reading rules and hands each
// to the search state. Holds one block and, for an over-long line, its first kLineLimit bytes.
//
// The lines that end within a block are not split one by one. A vector scan looks for the
// needles of the pattern's filter 64 bytes at a time; only at a place where one ends is the
// line around it found (back to the CR before it, on to the CR after it) and compared. The
// folder and the archive of that line are learnt then, by looking back for the last folder
// line and the last ZIP line after it, and at the end of each stretch the same look back
// carries them on. Every byte is looked back over at most once.
class CatalogueSearch {
public:
    CatalogueSearch(const SearchRequest& request, SearchSink& sink, std::size_t index,
                    const SearchControl& control)
        : m_request(request),
          m_pattern(request.pattern, request.match),
          m_sink(sink),
          m_index(index),
          m_control(control) {
        memset(m_storage.get(), 0, kFrontPad);
        m_block = m_storage.get() + kFrontPad;
        // The first line of the file starts at m_block[0], and every other block starts at a
        // line start too (see fill): a line end before it stands for what was there.
        m_block[-1] = '\n';
        const LineFilter& filter = m_pattern.lineFilter();
        m_everyLine = filter.everyLine;
        for (const LineNeedle& wanted : filter.needles) {
            const std::string& bytes = wanted.bytes;
            if (bytes.empty() || bytes.size() > kBackPad - 64 || m_needles.size() == 8) {
                m_everyLine = true;
                break;
            }
            Needle needle;
            needle.bytes = bytes;
            needle.atNameStart = wanted.atNameStart;
            for (char c : bytes) {
                needle.partners.push_back(
                    filter.caseless ? foldedPartner(static_cast<unsigned char>(c)) : -1);
            }
            std::tie(needle.first, needle.second) = scanPlaces(bytes);
            m_needles.push_back(std::move(needle));
        }
        if (request.folderNames) {
            // Folder names are stored in capitals: their ASCII case never counts. Every folder
            // line is looked at then, so that each folder is seen where it is first named.
            m_folderPattern.emplace(toLowerAscii(request.pattern), request.match);
            m_everyLine = true;
        }
        if (m_everyLine)
            m_needles.clear();
        for (const Needle& needle : m_needles) {
            GroupTest::Place(&places)[2] = m_test.places[m_test.count++];
            std::size_t k = 0;
            for (const std::size_t at : {needle.first, needle.second}) {
                const int partner = needle.partners[at];
                places[k++] = {at, needle.bytes[at],
                               partner < 0 ? needle.bytes[at] : static_cast<char>(partner)};
                m_test.partners |= partner >= 0;
            }
        }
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
    // it (and past a LF right after its CR). False when the search is to end.
    bool handleEndedLines();
    // Handles the lines of [from, to), both line starts, with the state valid at the line
    // start `known`. The state is brought on only to the lines that become rows; `known` is
    // then the last of them.
    void handleStretch(std::size_t from, std::size_t to, std::size_t& known);
    // True when the line (marker and text) gives a row: a name line whose name matches.
    bool isRow(std::string_view line) const;
    // Hands on the row of a line that isRow, with the state valid at its start.
    void addRowOf(std::string_view line);
    // Every line of [from, to) handled one by one, for a pattern without a filter.
    void handleEveryLine(std::size_t from, std::size_t to);
    // True when a needle starts at m_block[at].
    [[gnu::always_inline]] bool needleAt(std::size_t at) const;
    // Brings the folder and archive state from the line start `from` on to the line start
    // `to`, over lines that were not handled.
    void catchUp(std::size_t from, std::size_t to);
    // The last line start in [from, to) whose marker is `marker`, or npos; `from` is a line
    // start.
    std::size_t lastLineWith(char marker, std::size_t from, std::size_t to) const;
    // The start of the line after the one whose CR is at `cr`.
    std::size_t lineAfter(std::size_t cr) const { return cr + 1 + (m_block[cr + 1] == '\n'); }
    // The kept bytes of the line starting at `start` and ending at the CR at `cr`.
    std::string_view lineAt(std::size_t start, std::size_t cr) const {
        return std::string_view(m_block + start, std::min(cr - start, kLineLimit + 1));
    }
    // Uses one line: the state follows folder and ZIP lines, matching lines become rows.
    void handleLine(std::string_view line);
    // Uses one line that was kept apart from the block; false when the search is to end.
    bool handleWholeLine(std::string_view line, std::uint64_t offset);
    void addRow(std::string_view name, const std::string& folder);
    // Hands on the folders that a folder line names for the first time (those it shares with
    // the previous folder line were seen there) whose names match.
    void addFolderRows(std::string_view folderLine);
    // Calls the liveness hook and looks at the stop flag; false when the search is to end.
    bool pace();

    const SearchRequest& m_request;
    const SearchPattern m_pattern;
    std::optional<SearchPattern> m_folderPattern;  // with folderNames
    std::string m_folderName;                      // a folder row's name, reused
    std::string m_folderKey;                       // a folder's name as compared
    std::vector<Needle> m_needles;
    GroupTest m_test;
    LivelyGroupFinder m_nextLivelyGroup = livelyGroupFinder();
    bool m_everyLine = true;
    SearchSink& m_sink;
    std::size_t m_index;
    const SearchControl& m_control;
    bool m_stopped = false;
    std::uint64_t m_lineOffset = 0;   // of the line being used
    std::uint64_t m_blockOffset = 0;  // file offset of m_block[0]

    // Only the pads are zeroed (the front here, the back by each fill): the block's bytes are
    // looked at only once read, and a zeroed block would cost a write of it per catalogue.
    std::unique_ptr<char[]> m_storage =
        std::make_unique_for_overwrite<char[]>(kFrontPad + kBlockSize + kBackPad);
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
            memset(m_block + m_end, 0, kBackPad);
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

inline bool CatalogueSearch::needleAt(std::size_t at) const {
    const char* start = m_block + at;
    for (const Needle& needle : m_needles) {
        if (needle.atNameStart && start[-2] != '\r' && start[-2] != '\n')
            continue;
        std::size_t k = 0;
        while (k < needle.bytes.size() &&
               (start[k] == needle.bytes[k] ||
                static_cast<unsigned char>(start[k]) == needle.partners[k]))
            ++k;
        if (k == needle.bytes.size())
            return true;
    }
    return false;
}

bool CatalogueSearch::handleEndedLines() {
    const std::size_t begin = m_begin;
    const void* lastCr = memrchr(m_block + begin, '\r', m_end - begin);
    if (lastCr == nullptr)
        return true;
    const std::size_t cr = static_cast<std::size_t>(static_cast<const char*>(lastCr) - m_block);
    // The byte after the data is never a LF (see fill).
    const std::size_t stop = lineAfter(cr);
    // Stretches of about kPaceBytes, each ending at a line end. The folder and archive state
    // is brought on once for the whole block, not per stretch: only rows need it before.
    std::size_t from = begin;
    std::size_t known = begin;
    while (from < stop) {
        std::size_t to = stop;
        if (cr + 1 - from > kPaceBytes) {
            const char* next = findCr(m_block + from + kPaceBytes, cr + 1 - from - kPaceBytes);
            to = lineAfter(static_cast<std::size_t>(next - m_block));
        }
        if (m_everyLine)
            handleEveryLine(from, to);
        else
            handleStretch(from, to, known);
        m_begin = to;
        if (m_stopped || !pace())
            return false;
        from = to;
    }
    if (!m_everyLine)
        catchUp(known, stop);
    // A CR that ends the data may still get its LF from the next read.
    m_skipLineFeed = stop == m_end && m_block[stop - 1] == '\r';
    return true;
}

void CatalogueSearch::handleEveryLine(std::size_t from, std::size_t to) {
    while (from < to && !m_stopped) {
        const char* cr = findCr(m_block + from, to - from);
        const auto end = static_cast<std::size_t>(cr - m_block);
        m_lineOffset = m_blockOffset + from;
        handleLine(lineAt(from, end));
        from = lineAfter(end);
    }
}

void CatalogueSearch::handleStretch(std::size_t from, std::size_t to, std::size_t& known) {
    std::size_t next = from;  // the lines before this one are done with
    std::size_t group = from & ~std::size_t{63};
    while (!m_stopped) {
        std::uint64_t places = 0;
        group = m_nextLivelyGroup(m_block, group, to, m_test, places);
        if (group >= to)
            break;
        places &= bitsFrom(next - std::min(next, group));
        if (to - group < 64)
            places &= ~bitsFrom(to - group);
        // The first place where a whole needle stands.
        while (places != 0 && !needleAt(group + static_cast<unsigned>(__builtin_ctzll(places))))
            places &= places - 1;
        if (places == 0) {
            group += 64;
            continue;
        }
        const std::size_t at = group + static_cast<unsigned>(__builtin_ctzll(places));
        // The line around `at`: after the last CR before it (and its LF), up to the next CR.
        const void* before = memrchr(m_block + next, '\r', at - next);
        std::size_t start = next;
        if (before != nullptr)
            start = lineAfter(static_cast<std::size_t>(static_cast<const char*>(before) - m_block));
        if (start <= at) {
            // (A LF right after a CR belongs to no line.)
            const auto cr = static_cast<std::size_t>(findCr(m_block + at, to - at) - m_block);
            if (isRow(lineAt(start, cr))) {
                // Only a row needs the folder and archive it stands in.
                catchUp(known, start);
                known = start;
                m_lineOffset = m_blockOffset + start;
                addRowOf(lineAt(start, cr));
            }
            start = lineAfter(cr);
        }
        next = start;
        group = next & ~std::size_t{63};
    }
}

bool CatalogueSearch::isRow(std::string_view line) const {
    if (line.empty())
        return false;
    switch (line[0]) {
        case kFolderLine:
            return false;
        case kMemberLine:
            return m_request.searchInZip && m_pattern.matches(line.substr(1));
        default:
            return m_pattern.matches(line.substr(1));
    }
}

void CatalogueSearch::addRowOf(std::string_view line) {
    const bool member = line[0] == kMemberLine;
    addRow(line.substr(1), member && m_haveArchive ? m_archive : m_folder);
}

std::size_t CatalogueSearch::lastLineWith(char marker, std::size_t from, std::size_t to) const {
    while (to > from) {
        const void* found = memrchr(m_block + from, marker, to - from);
        if (found == nullptr)
            return std::string_view::npos;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - m_block);
        // A line starts after a CR, or after the LF that follows a CR.
        if (at == from || m_block[at - 1] == '\r' ||
            (m_block[at - 1] == '\n' && at - 1 > from && m_block[at - 2] == '\r'))
            return at;
        to = at;
    }
    return std::string_view::npos;
}

void CatalogueSearch::catchUp(std::size_t from, std::size_t to) {
    if (to <= from)
        return;
    std::size_t zipFrom = from;
    const std::size_t folder = lastLineWith(kFolderLine, from, to);
    if (folder != std::string_view::npos) {
        const std::size_t cr =
            static_cast<std::size_t>(findCr(m_block + folder, to - folder) - m_block);
        m_folder.assign(lineAt(folder, cr).substr(1));
        m_haveArchive = false;
        zipFrom = lineAfter(cr);
    }
    if (!m_request.searchInZip)
        return;
    const std::size_t zip = lastLineWith(kZipLine, zipFrom, to);
    if (zip != std::string_view::npos) {
        const std::size_t cr = static_cast<std::size_t>(findCr(m_block + zip, to - zip) - m_block);
        m_archive.assign(m_folder);
        m_archive.append(lineAt(zip, cr).substr(1));
        m_haveArchive = true;
    }
}

void CatalogueSearch::handleLine(std::string_view line) {
    if (!line.empty()) {
        // A line without even a marker byte (CR at its start) holds nothing to search.
        const char marker = line[0];
        const std::string_view text = line.substr(1);
        switch (marker) {
            case kFolderLine:
                if (m_folderPattern)
                    addFolderRows(text);
                m_folder.assign(text);
                m_haveArchive = false;
                break;
            case kZipLine:
                if (m_pattern.matches(text))
                    addRow(text, m_folder);
                if (m_request.searchInZip) {
                    m_archive.assign(m_folder);
                    m_archive.append(text);
                    m_haveArchive = true;
                }
                break;
            case kMemberLine:
                if (m_request.searchInZip && m_pattern.matches(text)) {
                    addRow(text, m_haveArchive ? m_archive : m_folder);
                }
                break;
            default:
                if (m_pattern.matches(text))
                    addRow(text, m_folder);
                break;
        }
    }
}

bool CatalogueSearch::handleWholeLine(std::string_view line, std::uint64_t offset) {
    m_lineOffset = offset;
    handleLine(line);
    return !m_stopped && pace();
}

void CatalogueSearch::addFolderRows(std::string_view folderLine) {
    // The first part is the drive ("D:"), not a folder.
    std::size_t start = folderLine.find('\\');
    while (start != std::string_view::npos) {
        const std::size_t end = folderLine.find('\\', start + 1);
        if (end == std::string_view::npos)
            break;
        const std::string_view path = folderLine.substr(0, end + 1);
        const bool seen =
            m_folder.size() >= path.size() && m_folder.compare(0, path.size(), path) == 0;
        if (!seen && end > start + 1) {
            const std::string_view name = folderLine.substr(start + 1, end - start - 1);
            m_folderKey.assign(name);
            for (char& c : m_folderKey)
                c = asciiLower(c);
            if (m_folderPattern->matches(m_folderKey)) {
                m_folderName.assign(name);
                m_folderName += '\\';
                if (!m_stopped &&
                    !m_sink.row(m_index, SearchRow{m_folderName, folderLine.substr(0, start + 1),
                                                   m_lineOffset, /*isFolder=*/true}))
                    m_stopped = true;
            }
        }
        start = end;
    }
}

void CatalogueSearch::addRow(std::string_view name, const std::string& folder) {
    if (!m_stopped && !m_sink.row(m_index, SearchRow{name, folder, m_lineOffset}))
        m_stopped = true;
}

}  // namespace

CatalogueEnd searchCatalogue(const std::string& nativePath, const SearchRequest& request,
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
