/*
 * Builds and searches one flat block of bytes that maps every distinct search key of a list of
 * catalogues to the lines where it occurs. buildNameIndex reads the catalogues twice: the first
 * pass numbers the keys and counts their lines, which fixes the size and place of each section,
 * and the second writes the packed line positions straight into the output. NameIndex::fromBytes
 * checks the header and section bounds before an index is handed out. A search then goes from
 * bestNames (words to name numbers) through occurrenceRange (a name to its run of occurrences) to
 * decode (a packed word to catalogue, line, folder and ZIP). Writer and reader share the header
 * order, the record order and the bit layout of an occurrence, so a change to one side has to be
 * made on the other.
 */
#include "catalogue/name_index.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>

#include "catalogue/catalogue_lines.h"
#include "catalogue/format.h"
#include "catalogue/search_key.h"

namespace korvanex {

namespace {

constexpr char kMark[8] = {'K', 'V', 'X', 'N', 'A', 'M', 'E', 'S'};
constexpr std::uint64_t kVersion = 1;

// The header: the mark, then these words in this order.
enum HeaderWord : std::uint64_t {
    // Each enumerator is the position of its word in the stored header, so inserting or reordering
    // entries changes the format. Names ending in At are byte offsets from the start of the index;
    // the others are counts, byte lengths or the version.
    kVersionWord,
    kCatalogueCount,
    kNameCount,
    kOccurrenceCount,
    kFolderCount,
    kZipCount,
    kBlobBytes,
    kCataloguesAt,
    kNameStartAt,
    kOccurrenceStartAt,
    kOccurrencesAt,
    kFolderStartAt,
    kFoldersAt,
    kZipStartAt,
    kZipsAt,
    kBlobAt,
    kStringsAt,
    kStringBytes,
    kFileSize,
    kHeaderWords
};
// 8 mark bytes and 19 words give 160 bytes, a multiple of 8, so the first section starts aligned
// without padding.
constexpr std::uint64_t kHeaderBytes = sizeof kMark + 8 * kHeaderWords;
// A catalogue record: size, change time, device, inode, path offset and length in the
// strings, 1 when the catalogue was read.
constexpr std::uint64_t kRecordWords = 7;

// An occurrence in one word: catalogue in the top 23 bits, the member flag, the line offset in
// the low 40 bits (catalogues up to 1 TiB).
constexpr int kOffsetBits = 40;
constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
// The flag sits just above the offset. Catalogue 3, member line at offset 500 is packed as (3 <<
// 41) | (1 << 40) | 500; shifting right by 41 gives back 3 and masking with kOffsetMask gives back
// 500.
constexpr std::uint64_t kMemberBit = std::uint64_t{1} << kOffsetBits;
constexpr int kCatalogueShift = kOffsetBits + 1;
// 2^23 = 8388608 catalogue numbers fit in the top bits. The highest of them is kept out of use, so
// that an all-ones word can mark an occurrence that belongs to no catalogue.
constexpr std::uint64_t kMaxCatalogues = std::uint64_t{1} << (64 - kCatalogueShift);

// What one catalogue contributes, made by a worker.
struct Part {
    bool read = false;
    FileStamp stamp;
    std::string keys;
    struct Line {
        // A position in Part::keys rather than a view, because that string may move in memory as
        // more keys are appended.
        std::uint64_t keyStart;
        std::uint32_t keyLength;
        // Hashed by the worker so that the single merging thread doesn't have to. It lives only
        // during the build and is not written to the index.
        std::size_t hash;
    };
    std::vector<Line> lines;
    // Offsets of folder and ZIP lines in file order. lastBefore searches these lists by halving,
    // so they have to stay ascending.
    std::vector<std::uint64_t> folders;
    std::vector<std::uint64_t> zips;
};

// Reads one catalogue into keys, hashes and offsets, touching no shared state, so workers can run
// it side by side. A failed read still returns a Part, with read left false: the merging thread
// waits for a non-null slot and would wait forever on a null one.
std::unique_ptr<Part> readPart(const std::string& nativePath) {
    auto part = std::make_unique<Part>();
    std::string bytes;
    // The limit is the largest offset that the 40-bit field of an occurrence can hold.
    if (!readFileWithStamp(nativePath, bytes, part->stamp, /*limit=*/kOffsetMask))
        return part;
    part->read = true;
    const std::hash<std::string_view> hasher;
    forEachCatalogueLine(bytes, [&](char marker, std::string_view text, std::uint64_t offset) {
        // A folder line gives no name. The second pass skips the same lines, and the two must
        // agree, since it pairs lines with their places purely by counting.
        if (marker == kFolderLine) {
            part->folders.push_back(offset);
            return;
        }
        // No return here: a ZIP line is both a container for later members and a findable name of
        // its own.
        if (marker == kZipLine)
            part->zips.push_back(offset);
        const std::string key = searchKey(text);
        // The key's start is the length of the string before the append, so this must come before
        // the key is added below.
        part->lines.push_back(
            {part->keys.size(), static_cast<std::uint32_t>(key.size()), hasher(key)});
        part->keys += key;
    });
    return part;
}

// Distinct keys in order of first appearance, with an open-addressing table over them.
class KeyTable {
public:
    // The blob starts with a newline and has one after each key, so every key is enclosed by
    // newlines, which is how bestNames finds its ends. With keys "ab" and "c" the blob is
    // "\nab\nc\n" and the starts are 1 and 4.
    KeyTable() : m_slots(1 << 16, 0) { m_blob.push_back('\n'); }

    // Returns the number of the key, adding it if it is new; the bytes are copied into the blob,
    // so the caller's view may go away afterwards. It probes slot by slot from the hash until it
    // meets the key or an empty slot. Not locked: one thread at a time may call it.
    std::uint32_t idOf(std::string_view key, std::size_t hash) {
        // Keeps the table at most half full, so a probe always reaches an empty slot and ends. The
        // first 65536 slots are doubled by the first call made once 32768 keys are held.
        if ((m_starts.size() + 1) * 2 > m_slots.size())
            grow();
        // Works as a remainder because the slot count is a power of two, which doubling preserves.
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t held = m_slots[slot];
            // Slots hold the number plus one, leaving 0 for empty. Names can't outnumber lines,
            // which the build keeps below 0xffffffff, so the plus one still fits in 32 bits.
            if (held == 0) {
                const auto id = static_cast<std::uint32_t>(m_starts.size());
                m_starts.push_back(m_blob.size());
                m_hashes.push_back(hash);
                m_blob += key;
                m_blob.push_back('\n');
                m_slots[slot] = id + 1;
                return id;
            }
            const std::uint32_t id = held - 1;
            // Comparing the stored hashes first avoids most byte comparisons; the keys decide,
            // since different keys can share a hash.
            if (m_hashes[id] == hash && keyOf(id) == key)
                return id;
        }
    }

    std::size_t size() const { return m_starts.size(); }
    const std::string& blob() const { return m_blob; }
    const std::vector<std::uint64_t>& starts() const { return m_starts; }

private:
    std::string_view keyOf(std::uint32_t id) const {
        const std::uint64_t start = m_starts[id];
        // A key ends one byte before the next key starts, at its newline; the last one ends before
        // the final newline. For starts 1 and 4 in a blob of 6 bytes, the keys are bytes 1 to 2
        // and byte 4.
        const std::uint64_t end =
            id + 1 < m_starts.size() ? m_starts[id + 1] - 1 : m_blob.size() - 1;
        return std::string_view(m_blob).substr(start, end - start);
    }
    // Rebuilds the slots at twice the size from the stored hashes, without reading the keys. They
    // are known to be distinct, so the first empty slot will do. Numbers and blob positions don't
    // change.
    void grow() {
        std::vector<std::uint32_t> slots(m_slots.size() * 2, 0);
        const std::size_t mask = slots.size() - 1;
        for (std::uint32_t id = 0; id < m_starts.size(); ++id) {
            std::size_t slot = m_hashes[id] & mask;
            while (slots[slot] != 0)
                slot = (slot + 1) & mask;
            slots[slot] = id + 1;
        }
        m_slots = std::move(slots);
    }

    std::vector<std::uint32_t> m_slots;
    std::vector<std::uint64_t> m_starts;
    std::vector<std::size_t> m_hashes;
    std::string m_blob;
};

// Copies in the machine's own byte order, which word() reads back the same way. There is no bounds
// check: the eight bytes from `at` must already lie inside out.
void putWord(std::string& out, std::uint64_t at, std::uint64_t value) {
    std::memcpy(out.data() + at, &value, sizeof value);
}

// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
std::uint64_t aligned(std::uint64_t n) {
    return (n + 7) & ~std::uint64_t{7};
}

}  // namespace

std::string buildNameIndex(const std::vector<std::string>& nativePaths, unsigned threads) {
    // One less than the packed field could number, which reserves catalogue number 8388607 for the
    // all-ones marker. Paths past this count are left out of the index.
    const std::size_t count = std::min<std::size_t>(nativePaths.size(), kMaxCatalogues - 1);
    // With no worker at all, the merging loop below would wait forever for its first part.
    threads = std::max(1u, threads);

    // Workers read catalogues in any order; this thread takes their parts in list order, so
    // names and occurrences come out the same whatever the timing. Workers stay a few parts
    // ahead at most, which bounds the memory held in waiting parts.
    std::vector<std::unique_ptr<Part>> slots(count);
    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable room;
    std::size_t taken = 0;
    std::atomic<std::size_t> next{0};
    // With 4 threads, catalogues 0 to 7 may be read at once and number 8 waits until part 0 is
    // taken. The part the merging thread needs next is always inside this window, so the two sides
    // can't block each other.
    const std::size_t ahead = 2 * static_cast<std::size_t>(threads);
    auto work = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= count)
                return;
            {
                // The lock is released before the reading starts, so catalogues are read in
                // parallel and only the hand-over is serialised.
                std::unique_lock lock(mutex);
                room.wait(lock, [&] { return i < taken + ahead; });
            }
            std::unique_ptr<Part> part = readPart(nativePaths[i]);
            std::lock_guard lock(mutex);
            slots[i] = std::move(part);
            ready.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(work);

    // The first pass keeps one name number per line; the occurrences themselves are read again
    // in a second pass straight into their places, so the build never holds them twice.
    KeyTable keys;
    std::vector<std::uint32_t> lineNames;
    // Catalogue i owns lines lineBase[i] up to but not including lineBase[i + 1]. A catalogue that
    // stays out gets an empty range, which the second pass skips.
    std::vector<std::uint64_t> lineBase(count + 1, 0);
    // The start lists begin with 0 and gain one entry per catalogue, so catalogue i's folders run
    // from folderStarts[i] to folderStarts[i + 1], and its ZIP lines likewise.
    std::vector<std::uint64_t> folderStarts{0}, folders, zipStarts{0}, zips;
    std::vector<FileStamp> stamps(count);
    // One char each, because the second pass writes to different elements from different threads;
    // the packed bits of a std::vector<bool> would share bytes and race.
    std::vector<char> read(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::unique_ptr<Part> part;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return slots[i] != nullptr; });
            part = std::move(slots[i]);
            taken = i + 1;
            // Wakes all waiting workers, since each waits for its own catalogue number and a
            // single wake-up could reach one that still has to wait.
            room.notify_all();
        }
        // Line numbers are 32 bits wide; a catalogue past that many lines stays out.
        read[i] = part->read && lineNames.size() + part->lines.size() < 0xffffffffu;
        stamps[i] = part->stamp;
        if (read[i]) {
            for (const Part::Line& line : part->lines) {
                lineNames.push_back(keys.idOf(
                    std::string_view(part->keys).substr(line.keyStart, line.keyLength), line.hash));
            }
        }
        lineBase[i + 1] = lineNames.size();
        folders.insert(folders.end(), part->folders.begin(), part->folders.end());
        folderStarts.push_back(folders.size());
        zips.insert(zips.end(), part->zips.begin(), part->zips.end());
        zipStarts.push_back(zips.size());
    }
    for (std::thread& worker : workers)
        worker.join();

    // Occurrences grouped by name, each group in list order (a stable counting sort).
    const std::uint64_t nameCount = keys.size();
    std::vector<std::uint64_t> occurrenceStarts(nameCount + 1, 0);
    // Counts go one place to the right, so the running sum below turns them into starts. For line
    // names 0, 1, 0 the counts are 0, 2, 1 and the starts 0, 2, 3.
    for (const std::uint32_t name : lineNames)
        ++occurrenceStarts[name + 1];
    for (std::uint64_t n = 0; n < nameCount; ++n)
        occurrenceStarts[n + 1] += occurrenceStarts[n];
    // Each line's number becomes the place of its occurrence: a stable counting sort.
    {
        // The next open place of each name. With starts 0, 2, 3, the lines named 0, 1, 0 get
        // places 0, 2, 1. From here on lineNames holds places, not name numbers, and no two lines
        // share one.
        std::vector<std::uint64_t> fill(occurrenceStarts.begin(), occurrenceStarts.end() - 1);
        for (std::uint32_t& line : lineNames)
            line = static_cast<std::uint32_t>(fill[line]++);
    }

    std::string strings;
    std::vector<std::uint64_t> pathAt(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Paths are joined without separators; the offset and length in the catalogue record tell
        // them apart.
        pathAt[i] = strings.size();
        strings += nativePaths[i];
    }

    std::uint64_t header[kHeaderWords] = {};
    header[kVersionWord] = kVersion;
    header[kCatalogueCount] = count;
    header[kNameCount] = nameCount;
    header[kOccurrenceCount] = lineNames.size();
    header[kFolderCount] = folders.size();
    header[kZipCount] = zips.size();
    header[kBlobBytes] = keys.blob().size();
    std::uint64_t at = kHeaderBytes;
    // Places the next section at the current end and moves the end past it, rounded up to 8 as
    // fromBytes requires of the word sections. The order of the calls is the order in the file.
    auto section = [&at](HeaderWord word, std::uint64_t bytes, std::uint64_t* h) {
        h[word] = at;
        at = aligned(at + bytes);
    };
    section(kCataloguesAt, 8 * kRecordWords * count, header);
    section(kNameStartAt, 8 * (nameCount + 1), header);
    section(kOccurrenceStartAt, 8 * (nameCount + 1), header);
    section(kOccurrencesAt, 8 * lineNames.size(), header);
    section(kFolderStartAt, 8 * folderStarts.size(), header);
    section(kFoldersAt, 8 * folders.size(), header);
    section(kZipStartAt, 8 * zipStarts.size(), header);
    section(kZipsAt, 8 * zips.size(), header);
    section(kBlobAt, keys.blob().size(), header);
    section(kStringsAt, strings.size(), header);
    header[kStringBytes] = strings.size();
    header[kFileSize] = at;

    // The full size is known by now, so the string is never resized while the threads below write
    // into it.
    std::string out(at, '\0');
    std::memcpy(out.data(), kMark, sizeof kMark);
    for (std::uint64_t w = 0; w < kHeaderWords; ++w)
        putWord(out, sizeof kMark + 8 * w, header[w]);
    // The second pass, in parallel: each catalogue's occurrences into the places of its lines.
    // A catalogue that changed since the first pass (or cannot be read again) is recorded as
    // unread and its places hold a catalogue number past the list, which no search takes.
    next = 0;
    // The threads write to out without a lock: each line has a place of its own, so no two of them
    // write the same word.
    auto fillIn = [&] {
        std::string bytes;
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= count)
                return;
            const std::uint64_t first = lineBase[i];
            const std::uint64_t lines = lineBase[i + 1] - first;
            if (lines == 0)
                continue;
            FileStamp stamp;
            std::uint64_t k = 0;
            if (readFileWithStamp(nativePaths[i], bytes, stamp, kOffsetMask) &&
                stamp == stamps[i]) {
                forEachCatalogueLine(
                    bytes, [&](char marker, std::string_view, std::uint64_t offset) {
                        // The count check keeps surplus lines from running into the places of the
                        // next catalogue.
                        if (marker == kFolderLine || k >= lines)
                            return;
                        const std::uint64_t packed =
                            (static_cast<std::uint64_t>(i) << kCatalogueShift) | offset |
                            (marker == kMemberLine ? kMemberBit : 0);
                        putWord(out, header[kOccurrencesAt] + 8 * lineNames[first + k++], packed);
                    });
            }
            // Covers an unreadable or changed file as well as one that gave fewer lines. All its
            // places are overwritten, including those already filled, so no occurrence of a
            // half-read catalogue remains. An all-ones word unpacks to catalogue 8388607, which
            // decode turns down.
            if (k != lines) {
                read[i] = 0;
                for (std::uint64_t l = first; l < lineBase[i + 1]; ++l)
                    putWord(out, header[kOccurrencesAt] + 8 * lineNames[l], ~std::uint64_t{0});
            }
        }
    };
    std::vector<std::thread> fillers;
    for (unsigned t = 0; t < threads; ++t)
        fillers.emplace_back(fillIn);
    for (std::thread& filler : fillers)
        filler.join();

    // Written only after the fillers are joined, since they may still clear read[i]. The stamp is
    // the one from the first pass, the state of the file that the names came from.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t record = header[kCataloguesAt] + 8 * kRecordWords * i;
        const FileStamp& stamp = stamps[i];
        const std::uint64_t words[kRecordWords] = {
            stamp.size,       static_cast<std::uint64_t>(stamp.modifiedNs),
            stamp.device,     stamp.inode,
            pathAt[i],        nativePaths[i].size(),
            read[i] ? 1u : 0u};
        for (std::uint64_t w = 0; w < kRecordWords; ++w)
            putWord(out, record + 8 * w, words[w]);
    }
    for (std::uint64_t n = 0; n < nameCount; ++n)
        putWord(out, header[kNameStartAt] + 8 * n, keys.starts()[n]);
    // One entry past the last name, so that every name's end can be worked out from the entry
    // after its start.
    putWord(out, header[kNameStartAt] + 8 * nameCount, keys.blob().size());
    for (std::uint64_t n = 0; n <= nameCount; ++n)
        putWord(out, header[kOccurrenceStartAt] + 8 * n, occurrenceStarts[n]);
    auto putAll = [&out](std::uint64_t sectionAt, const std::vector<std::uint64_t>& values) {
        for (std::size_t v = 0; v < values.size(); ++v)
            putWord(out, sectionAt + 8 * v, values[v]);
    };
    putAll(header[kFolderStartAt], folderStarts);
    putAll(header[kFoldersAt], folders);
    putAll(header[kZipStartAt], zipStarts);
    putAll(header[kZipsAt], zips);
    std::memcpy(out.data() + header[kBlobAt], keys.blob().data(), keys.blob().size());
    std::memcpy(out.data() + header[kStringsAt], strings.data(), strings.size());
    return out;
}

// Returns nothing unless the mark, version and recorded size agree and the sections lie inside the
// bytes. The size comparison turns away an index that was cut short or has bytes added. The
// contents of the lists are not checked here; occurrenceRange, lastBefore and decode check the
// values they use.
std::optional<NameIndex> NameIndex::fromBytes(std::string_view bytes) {
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMark, sizeof kMark) != 0)
        return std::nullopt;
    std::uint64_t h[kHeaderWords];
    std::memcpy(h, bytes.data() + sizeof kMark, sizeof h);
    if (h[kVersionWord] != kVersion || h[kFileSize] != bytes.size() ||
        h[kCatalogueCount] >= kMaxCatalogues)
        return std::nullopt;
    // Every section must lie inside the bytes; counts are bounded by the size first, so the
    // products below cannot overflow.
    const std::uint64_t size = bytes.size();
    auto fits = [size](std::uint64_t at, std::uint64_t words) {
        // The order matters: size - at can't wrap once at <= size holds, and dividing the room by
        // 8 avoids multiplying an unchecked count. With 200 bytes and at = 160, up to 5 words fit.
        return at % 8 == 0 && at <= size && words <= (size - at) / 8;
    };
    if (!fits(h[kCataloguesAt], h[kCatalogueCount] * kRecordWords) ||
        !fits(h[kNameStartAt], h[kNameCount] + 1) ||
        !fits(h[kOccurrenceStartAt], h[kNameCount] + 1) ||
        !fits(h[kOccurrencesAt], h[kOccurrenceCount]) ||
        !fits(h[kFolderStartAt], h[kCatalogueCount] + 1) || !fits(h[kFoldersAt], h[kFolderCount]) ||
        !fits(h[kZipStartAt], h[kCatalogueCount] + 1) || !fits(h[kZipsAt], h[kZipCount]) ||
        h[kBlobAt] > size || h[kBlobBytes] > size - h[kBlobAt] || h[kStringsAt] > size ||
        h[kStringBytes] > size - h[kStringsAt])
        return std::nullopt;
    NameIndex index;
    index.m_bytes = bytes;
    index.m_catalogueCount = static_cast<std::size_t>(h[kCatalogueCount]);
    index.m_nameCount = h[kNameCount];
    index.m_occurrenceCount = h[kOccurrenceCount];
    index.m_folderCount = h[kFolderCount];
    index.m_zipCount = h[kZipCount];
    index.m_cataloguesAt = h[kCataloguesAt];
    index.m_nameStartAt = h[kNameStartAt];
    index.m_occurrenceStartAt = h[kOccurrenceStartAt];
    index.m_occurrencesAt = h[kOccurrencesAt];
    index.m_folderStartAt = h[kFolderStartAt];
    index.m_foldersAt = h[kFoldersAt];
    index.m_zipStartAt = h[kZipStartAt];
    index.m_zipsAt = h[kZipsAt];
    index.m_blobAt = h[kBlobAt];
    index.m_blobBytes = h[kBlobBytes];
    const std::string_view strings = bytes.substr(h[kStringsAt], h[kStringBytes]);
    for (std::size_t c = 0; c < index.m_catalogueCount; ++c) {
        // The section offset was checked to be a multiple of 8, so it converts exactly to a word
        // number, and word(0, ...) then counts from the start of the bytes.
        const std::uint64_t record = index.m_cataloguesAt / 8 + kRecordWords * c;
        const std::uint64_t at = index.word(0, record + 4);
        const std::uint64_t length = index.word(0, record + 5);
        if (at > strings.size() || length > strings.size() - at)
            return std::nullopt;
        index.m_byPath.emplace(std::string(strings.substr(at, length)), c);
    }
    return index;
}

// sectionAt is in bytes and i in words. The copy works at any memory alignment, and the caller
// must have made sure that the word lies inside the bytes.
std::uint64_t NameIndex::word(std::uint64_t sectionAt, std::uint64_t i) const {
    std::uint64_t value = 0;
    std::memcpy(&value, m_bytes.data() + sectionAt + 8 * i, sizeof value);
    return value;
}

NameIndex::CatalogueRecord NameIndex::catalogueRecord(std::size_t catalogue) const {
    CatalogueRecord result;
    // An unknown number gives a default record instead of reading outside the section.
    if (catalogue >= m_catalogueCount)
        return result;
    const std::uint64_t record = m_cataloguesAt / 8 + kRecordWords * catalogue;
    result.stamp.size = word(0, record);
    result.stamp.modifiedNs = static_cast<std::int64_t>(word(0, record + 1));
    result.stamp.device = word(0, record + 2);
    result.stamp.inode = word(0, record + 3);
    result.read = word(0, record + 6) == 1;
    return result;
}

std::optional<std::size_t> NameIndex::findCatalogue(const std::string& nativePath) const {
    const auto found = m_byPath.find(nativePath);
    if (found == m_byPath.end())
        return std::nullopt;
    return found->second;
}

// Scans the whole blob for one word and ranks each name holding it, keeping at most `limit` names
// in a heap, so memory grows with the limit and not with the number of hits. The result is ordered
// best first: lower rank, then shorter key, then byte order.
std::vector<NameIndex::NameMatch> NameIndex::bestNames(const SearchWords& words,
                                                       std::size_t limit) const {
    std::vector<NameMatch> best;
    if (words.empty() || limit == 0 || m_nameCount == 0)
        return best;
    // The longest word is looked for; the others are checked in the names that hold it.
    const SearchWord& needle = *std::max_element(
        words.words.begin(), words.words.end(),
        [](const SearchWord& a, const SearchWord& b) { return a.utf8.size() < b.utf8.size(); });
    if (needle.utf8.empty())
        return best;
    auto better = [](const NameMatch& a, const NameMatch& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.key.size() != b.key.size())
            return a.key.size() < b.key.size();
        return a.key < b.key;
    };
    // The worst kept name on top; a name is kept while it beats it.
    std::priority_queue<NameMatch, std::vector<NameMatch>, decltype(better)> kept(better);

    const char* blob = m_bytes.data() + m_blobAt;
    const std::size_t blobSize = static_cast<std::size_t>(m_blobBytes);
    // One pass per form of the word; a name holding both forms is kept by the first pass only.
    for (const std::string* form : {&needle.utf8, &needle.windows1252}) {
        if (form->empty())
            continue;
        const bool secondForm = form == &needle.windows1252;
        std::size_t pos = 0;
        while (pos < blobSize) {
            const void* hit = memmem(blob + pos, blobSize - pos, form->data(), form->size());
            if (hit == nullptr)
                break;
            const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - blob);
            // Looks back no further than pos, which after the first hit is the start of a key. In
            // "\nab\nabc\n" a search for "b" hits at 2 and finds the newline at 0, so the key
            // starts at 1; the next hit, at 5, finds none from 4 on, so the key starts at 4.
            const void* before = memrchr(blob + pos, '\n', at - pos);
            const std::size_t start =
                before != nullptr
                    ? static_cast<std::size_t>(static_cast<const char*>(before) - blob) + 1
                    : pos;
            const void* after = std::memchr(blob + at, '\n', blobSize - at);
            const std::size_t end =
                after != nullptr ? static_cast<std::size_t>(static_cast<const char*>(after) - blob)
                                 : blobSize;
            // Jumps past the whole name, so a name that holds the word several times is ranked
            // once.
            pos = end + 1;
            const std::string_view key(blob + start, end - start);
            if (secondForm && key.find(needle.utf8) != std::string_view::npos)
                continue;
            const int rank = searchRank(key, words);
            // A negative rank means that the name is not a match for the words as a whole.
            if (rank < 0)
                continue;
            // The name's number is looked up when it is kept; until then its start stands in.
            const NameMatch match{rank, start, key};
            if (kept.size() < limit) {
                kept.push(match);
            } else if (better(match, kept.top())) {
                kept.pop();
                kept.push(match);
            }
        }
    }
    while (!kept.empty()) {
        best.push_back(kept.top());
        kept.pop();
    }
    // The heap gives up its worst name first, so the list has to be turned round.
    std::reverse(best.begin(), best.end());
    // Starts into name numbers: the table of starts is ascending.
    std::vector<NameMatch> found;
    for (NameMatch& match : best) {
        // Finds the first start not below the match's own. With starts 1 and 4, a match at 4
        // becomes name 1. A start missing from the table drops the match instead of giving it a
        // wrong number.
        std::uint64_t low = 0;
        std::uint64_t high = m_nameCount;
        while (low < high) {
            const std::uint64_t middle = low + (high - low) / 2;
            if (word(m_nameStartAt, middle) < match.name)
                low = middle + 1;
            else
                high = middle;
        }
        if (low < m_nameCount && word(m_nameStartAt, low) == match.name) {
            match.name = low;
            found.push_back(match);
        }
    }
    return found;
}

// Gives the half-open range of the name's occurrences; with occurrence starts 0, 2, 3, name 0 has
// 0 to 2. The stored values are tested before use, and begin and end mean nothing when the result
// is false.
bool NameIndex::occurrenceRange(std::uint64_t name, std::uint64_t& begin,
                                std::uint64_t& end) const {
    if (name >= m_nameCount)
        return false;
    begin = word(m_occurrenceStartAt, name);
    end = word(m_occurrenceStartAt, name + 1);
    return begin <= end && end <= m_occurrenceCount;
}

std::uint64_t NameIndex::lastBefore(std::uint64_t startAt, std::uint64_t valuesAt,
                                    std::uint64_t count, std::size_t catalogue,
                                    std::uint64_t line) const {
    std::uint64_t low = word(startAt, catalogue);
    std::uint64_t high = word(startAt, catalogue + 1);
    if (low > high || high > count)
        return kNoLine;
    // The first entry at or after `line`; the one before it is the answer.
    const std::uint64_t first = low;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (word(valuesAt, middle) < line)
            low = middle + 1;
        else
            high = middle;
    }
    return low == first ? kNoLine : word(valuesAt, low - 1);
}

// Unpacks an occurrence and works out what it is listed under. False means that the catalogue
// number is outside the list, as for the places of a catalogue that couldn't be read the second
// time; the location is then not filled in.
bool NameIndex::decode(std::uint64_t packed, Occurrence& occurrence) const {
    occurrence.catalogue = static_cast<std::size_t>(packed >> kCatalogueShift);
    if (occurrence.catalogue >= m_catalogueCount)
        return false;
    HitLocation& location = occurrence.location;
    location.line = packed & kOffsetMask;
    location.folder = lastBefore(m_folderStartAt, m_foldersAt, m_folderCount, occurrence.catalogue,
                                 location.line);
    location.zip = kNoLine;
    if ((packed & kMemberBit) != 0) {
        const std::uint64_t zip =
            lastBefore(m_zipStartAt, m_zipsAt, m_zipCount, occurrence.catalogue, location.line);
        // A member listed after a folder line with no ZIP line since is listed with the folder.
        if (zip != kNoLine && (location.folder == kNoLine || zip > location.folder))
            location.zip = zip;
    }
    return true;
}

}  // namespace korvanex
