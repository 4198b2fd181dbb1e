#include "catalogue/archive_lister.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "catalogue/catalogue_error.h"
#include "catalogue/format.h"
#include "platform/fs/file_io.h"
#include "platform/fs/read_file.h"
#include "platform/text/ascii_case.h"
#include "platform/text/size_text.h"
#include "platform/text/utf8_locale.h"

namespace korvanex {

namespace {

constexpr std::size_t kNameBufferSize = 256;  // the ZIP walk's name buffer
constexpr std::size_t kBlockSize = 64 * 1024;

constexpr std::string_view kEndings[] = {".7z",     ".rar", ".cab",     ".lzh",    ".lha", ".tar",
                                         ".tar.gz", ".tgz", ".tar.bz2", ".tar.xz", ".zip"};

bool endsWithIgnoringCase(std::string_view name, std::string_view ending) {
    return name.size() > ending.size() &&
           equalsIgnoringAsciiCase(name.substr(name.size() - ending.size()), ending);
}

// The archive file as libarchive's client: positioned reads through one block buffer, seeks
// and skips that only move the position. Every block read also processes events, so a long
// decompression stays cancellable; a cleared running flag or a passed limit makes the read
// fail, which ends libarchive's walk with a fatal error.
class ArchiveSource {
public:
    ArchiveSource(ScanState& state, ScanHost& host, const ArchiveLimits& limits)
        : m_state(state), m_host(host), m_limits(limits) {}
    // Opens a regular file for reading; others may go on reading it.
    // Returns 0 or the error.
    int open(const std::string& path) { return m_file.openRegular(path); }

    std::int64_t size() const { return m_file.size(); }
    // Reads up to n bytes from the start of the file, outside libarchive's reading; returns
    // how many arrived.
    std::size_t readFront(unsigned char* out, std::size_t n) const { return readAt(out, n, 0); }
    // The same from `offset` on.
    std::size_t readAt(unsigned char* out, std::size_t n, std::int64_t offset) const {
        const long got = m_file.readAt(reinterpret_cast<char*>(out), n, offset);
        return got < 0 ? 0 : static_cast<std::size_t>(got);
    }
    // A read found the running flag cleared.
    bool stopped() const { return m_stopped; }
    // A read failed or passed the decoded limit. Some readers take a failed read for the end
    // of the archive, so an end after such a read is no completed walk.
    bool refused() const { return m_refused; }
    // From now on the decoded stream of `a` counts against the limit.
    void watchDecoded(archive* a) { m_decodedWatch = a; }
    // The most a walk of this file may decode: the limit, and the ratio to the file's size.
    std::int64_t decodeCap() const {
        const std::int64_t byRatio =
            m_file.size() > (std::numeric_limits<std::int64_t>::max() - m_limits.decodeSlackBytes) /
                                std::max<std::int64_t>(m_limits.maxDecodeRatio, 1)
                ? std::numeric_limits<std::int64_t>::max()
                : m_file.size() * m_limits.maxDecodeRatio + m_limits.decodeSlackBytes;
        return std::min(m_limits.maxDecodedBytes, byRatio);
    }
    // The most a packed 7z header of this file may unpack to.
    std::int64_t headerCap() const {
        return m_file.size() > std::numeric_limits<std::int64_t>::max() / 2 /
                                   std::max<std::int64_t>(m_limits.maxHeaderRatio, 1)
                   ? std::numeric_limits<std::int64_t>::max()
                   : m_file.size() * m_limits.maxHeaderRatio + m_limits.decodeSlackBytes;
    }
    // The most members this file can honestly hold.
    std::int64_t memberCap() const {
        return m_file.size() / std::max<std::int64_t>(m_limits.bytesPerMember, 1) +
               m_limits.memberSlack;
    }
    std::int64_t decoded() const {
        return m_decodedWatch ? archive_filter_bytes(m_decodedWatch, 0) : 0;
    }
    bool decodedTooMuch() const {
        return m_decodedWatch && archive_filter_bytes(m_decodedWatch, 0) > decodeCap();
    }

    static la_ssize_t read(archive* a, void* self, const void** block) {
        return static_cast<ArchiveSource*>(self)->readBlock(a, block);
    }
    static la_int64_t skip(archive*, void* self, la_int64_t request) {
        auto* source = static_cast<ArchiveSource*>(self);
        const la_int64_t room = source->m_file.size() - source->m_pos;
        const la_int64_t step = request < 0 ? 0 : (request < room ? request : room);
        source->m_pos += step;
        return step;
    }
    static la_int64_t seek(archive*, void* self, la_int64_t offset, int whence) {
        auto* source = static_cast<ArchiveSource*>(self);
        la_int64_t base = 0;
        if (whence == SEEK_CUR)
            base = source->m_pos;
        else if (whence == SEEK_END)
            base = source->m_file.size();
        else if (whence != SEEK_SET)
            return ARCHIVE_FATAL;
        const la_int64_t target = base + offset;
        if (offset > 0 && target < base)
            return ARCHIVE_FATAL;  // overflow
        if (target < 0)
            return ARCHIVE_FATAL;
        source->m_pos = target;
        return target;
    }

private:
    la_ssize_t readBlock(archive* a, const void** block) {
        m_host.processPendingEvents();
        if (!m_state.running) {
            m_stopped = true;
            archive_set_error(a, ECANCELED, "stopped");
            return ARCHIVE_FATAL;
        }
        if (decodedTooMuch()) {
            m_refused = true;
            archive_set_error(a, EFBIG, "decoded size limit");
            return ARCHIVE_FATAL;
        }
        const long got = m_file.readAt(reinterpret_cast<char*>(m_buf.data()), m_buf.size(), m_pos);
        if (got < 0) {
            m_refused = true;
            archive_set_error(a, m_file.error(), "read error");
            return ARCHIVE_FATAL;
        }
        m_pos += got;
        *block = m_buf.data();
        return got;  // 0 at the end of the file
    }

    ScanState& m_state;
    ScanHost& m_host;
    const ArchiveLimits& m_limits;
    archive* m_decodedWatch = nullptr;
    ReadFile m_file;
    std::int64_t m_pos = 0;
    bool m_stopped = false;
    bool m_refused = false;
    std::array<unsigned char, kBlockSize> m_buf{};
};

// Reads a RAR 5 variable-length number: 7 bits per byte, low bits first.
bool readVint(const unsigned char*& p, const unsigned char* end, std::uint64_t& value) {
    value = 0;
    for (int shift = 0; p < end && shift < 64; shift += 7) {
        const unsigned char byte = *p++;
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// True for a RAR 5 archive whose main header has the solid flag: libarchive can only skip a
// member of such an archive by decoding it.
bool isSolidRar5(const ArchiveSource& source) {
    static constexpr unsigned char kSignature[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00};
    std::array<unsigned char, 64> head{};
    const std::size_t got = source.readFront(head.data(), head.size());
    if (got < sizeof kSignature + 4 || std::memcmp(head.data(), kSignature, sizeof kSignature) != 0)
        return false;
    const unsigned char* p = head.data() + sizeof kSignature + 4;  // after the header CRC
    const unsigned char* end = head.data() + got;
    std::uint64_t size = 0, type = 0, flags = 0, skipped = 0, archiveFlags = 0;
    if (!readVint(p, end, size) || !readVint(p, end, type) || type != 1 || !readVint(p, end, flags))
        return false;
    if ((flags & 0x1) && !readVint(p, end, skipped))  // extra area size
        return false;
    if ((flags & 0x2) && !readVint(p, end, skipped))  // data size
        return false;
    return readVint(p, end, archiveFlags) && (archiveFlags & 0x4);
}

// Reads a 7z number: the leading one bits of the first byte say how many bytes follow, low
// bytes first, the first byte's remaining bits on top.
bool read7zNumber(const unsigned char*& p, const unsigned char* end, std::uint64_t& value) {
    if (p >= end)
        return false;
    const unsigned char first = *p++;
    value = 0;
    unsigned char mask = 0x80;
    for (int i = 0; i < 8; ++i, mask >>= 1) {
        if ((first & mask) == 0) {
            value |= static_cast<std::uint64_t>(first & (mask - 1)) << (8 * i);
            return true;
        }
        if (p >= end)
            return false;
        value |= static_cast<std::uint64_t>(*p++) << (8 * i);
    }
    return true;
}

// The size of a 7z archive's header once unpacked, when the header is stored packed (as 7z
// does by default); 0 when it is not, or the archive is no 7z. libarchive unpacks and parses
// the whole header before it hands out the first member, so this is what listing it costs in
// memory. Reads the signature header and the packed header's stream description only.
std::uint64_t packed7zHeaderSize(const ArchiveSource& source) {
    static constexpr unsigned char kSignature[] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
    std::array<unsigned char, 32> start{};
    if (source.readAt(start.data(), start.size(), 0) != start.size() ||
        std::memcmp(start.data(), kSignature, sizeof kSignature) != 0)
        return 0;
    auto le64 = [&](std::size_t at) {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | start[at + static_cast<std::size_t>(i)];
        return v;
    };
    const std::uint64_t offset = le64(12);
    const std::uint64_t size = le64(20);
    if (offset > static_cast<std::uint64_t>(source.size()) || size == 0)
        return 0;
    std::array<unsigned char, 512> head{};
    const std::size_t got = source.readAt(
        head.data(), static_cast<std::size_t>(std::min<std::uint64_t>(size, head.size())),
        static_cast<std::int64_t>(32 + offset));
    const unsigned char* p = head.data();
    const unsigned char* end = head.data() + got;
    std::uint64_t n = 0, count = 0;
    // kEncodedHeader, then kPackInfo: position, stream count, sizes and digests up to kEnd.
    if (got < 2 || *p++ != 0x17 || *p++ != 0x06 || !read7zNumber(p, end, n) ||
        !read7zNumber(p, end, count) || count > 64)
        return 0;
    for (;;) {
        if (p >= end)
            return 0;
        const unsigned char id = *p++;
        if (id == 0x00)
            break;
        if (id == 0x09) {
            for (std::uint64_t i = 0; i < count; ++i) {
                if (!read7zNumber(p, end, n))
                    return 0;
            }
        } else if (id == 0x0A) {
            if (p >= end)
                return 0;
            std::uint64_t defined = count;
            if (*p++ == 0) {
                defined = 0;
                for (std::uint64_t i = 0; i < (count + 7) / 8; ++i, ++p) {
                    if (p >= end)
                        return 0;
                    defined += static_cast<std::uint64_t>(__builtin_popcount(*p));
                }
            }
            if (static_cast<std::uint64_t>(end - p) < 4 * defined)
                return 0;
            p += 4 * defined;
        } else {
            return 0;
        }
    }
    // kUnpackInfo, kFolder: the folders' coders, then kCodersUnpackSize: their output sizes.
    std::uint64_t folders = 0;
    if (p + 2 > end || *p++ != 0x07 || *p++ != 0x0B || !read7zNumber(p, end, folders) ||
        folders == 0 || folders > 64 || p >= end || *p++ != 0)
        return 0;
    std::vector<std::uint64_t> outputs;
    for (std::uint64_t f = 0; f < folders; ++f) {
        std::uint64_t coders = 0, inTotal = 0, outTotal = 0;
        if (!read7zNumber(p, end, coders) || coders == 0 || coders > 64)
            return 0;
        for (std::uint64_t c = 0; c < coders; ++c) {
            if (p >= end)
                return 0;
            const unsigned char flags = *p++;
            if (end - p < (flags & 0x0F))
                return 0;
            p += flags & 0x0F;
            std::uint64_t in = 1, out = 1;
            if ((flags & 0x10) && (!read7zNumber(p, end, in) || !read7zNumber(p, end, out)))
                return 0;
            if (flags & 0x20) {
                std::uint64_t properties = 0;
                if (!read7zNumber(p, end, properties) ||
                    properties > static_cast<std::uint64_t>(end - p))
                    return 0;
                p += properties;
            }
            if (in > 64 || out > 64)
                return 0;
            inTotal += in;
            outTotal += out;
        }
        for (std::uint64_t b = 0; b + 1 < outTotal; ++b) {
            if (!read7zNumber(p, end, n) || !read7zNumber(p, end, n))
                return 0;
        }
        const std::uint64_t packed = inTotal - std::min(inTotal, outTotal - 1);
        for (std::uint64_t i = 0; packed > 1 && i < packed; ++i) {
            if (!read7zNumber(p, end, n))
                return 0;
        }
        outputs.push_back(outTotal);
    }
    if (p >= end || *p++ != 0x0C)
        return 0;
    std::uint64_t largest = 0;
    for (const std::uint64_t out : outputs) {
        for (std::uint64_t i = 0; i < out; ++i) {
            if (!read7zNumber(p, end, n))
                return 0;
            largest = std::max(largest, n);
        }
    }
    return largest;
}

struct ArchiveDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};

// LZH headers carry names in whatever code page the packing system used, and libarchive
// insists on converting them (a failed conversion ends the walk). Read as ISO-8859-1, every
// byte becomes the code point of the same value, so the UTF-8 it hands out turns back into
// the stored bytes here.
std::string latin1FromUtf8(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((lead == 0xC2 || lead == 0xC3) && (next & 0xC0) == 0x80) {
            bytes += static_cast<char>(((lead & 0x1F) << 6) | (next & 0x3F));
            ++i;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// The member name as the ZIP walk would have it: the stored bytes, folder entries ending in
// "/", cut to the name buffer (a NUL cannot occur in libarchive's names).
std::string memberName(archive* a, archive_entry* entry) {
    const char* raw = archive_entry_pathname(entry);
    std::string name = raw ? raw : "";
    if (archive_format(a) == ARCHIVE_FORMAT_LHA)
        name = latin1FromUtf8(name);
    if (archive_entry_filetype(entry) == AE_IFDIR && (name.empty() || name.back() != '/'))
        name += '/';
    if (name.size() > kNameBufferSize)
        name.resize(kNameBufferSize);
    return name;
}

}  // namespace

bool isOtherArchiveName(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos && name.substr(dot) == ".ZIP")
        return false;
    for (std::string_view ending : kEndings) {
        if (endsWithIgnoringCase(name, ending))
            return true;
    }
    return false;
}

ZipWalkResult listArchiveMembers(const std::string& displayPath, const std::string& nativePath,
                                 ScanState& state, ScanHost& host, std::int32_t* membersListed,
                                 const ArchiveLimits& limits, std::int64_t* bytesDecoded) {
    std::int32_t listed = 0;
    std::int64_t memberBytes = 0;  // what skipping the members listed so far decodes
    bool decodesAll = false;
    const ArchiveSource* opened = nullptr;
    bool watched = false;
    auto finish = [&](ZipWalkResult result) {
        if (membersListed)
            *membersListed = listed;
        // A compressed stream counts what its filters put out; a solid RAR 5 what skipping
        // its members decodes (the member it stopped at included).
        if (bytesDecoded)
            *bytesDecoded = watched ? opened->decoded() : decodesAll ? memberBytes : 0;
        return result;
    };

    ArchiveSource source(state, host, limits);
    opened = &source;
    if (const int error = source.open(nativePath); error != 0) {
        // A link or a device named like an archive is the plain file line it is.
        if (!isNotARegularFile(error))
            host.showError(CatalogueError(FailureKind::ArchiveNotOpened, displayPath));
        return finish(ZipWalkResult::Failed);
    }

    Utf8LocaleScope utf8;
    std::unique_ptr<archive, ArchiveDeleter> owner(archive_read_new());
    archive* a = owner.get();
    if (!a)
        return finish(ZipWalkResult::Failed);
    archive_read_support_format_7zip(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_cab(a);
    archive_read_support_format_lha(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_zip(a);
    // Built-in decoders only: nothing that would start an external program.
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_set_format_option(a, "lha", "hdrcharset", "ISO-8859-1");

    archive_read_set_callback_data(a, &source);
    archive_read_set_read_callback(a, &ArchiveSource::read);
    archive_read_set_skip_callback(a, &ArchiveSource::skip);
    archive_read_set_seek_callback(a, &ArchiveSource::seek);
    if (archive_read_open1(a) != ARCHIVE_OK) {
        return finish(source.stopped() ? ZipWalkResult::Stopped : ZipWalkResult::Failed);
    }

    // A compressed stream has to be decoded in full to reach its headers, so has every member
    // of a solid RAR 5 archive.
    // A 7z header that unpacks to far more than its file could honestly describe would fill
    // the memory before the first member is seen.
    if (packed7zHeaderSize(source) > static_cast<std::uint64_t>(source.headerCap()))
        return finish(ZipWalkResult::Failed);
    decodesAll = archive_filter_count(a) > 1 || isSolidRar5(source);
    if (decodesAll && (source.size() > limits.maxStreamFileBytes || limits.maxDecodedBytes <= 0))
        return finish(ZipWalkResult::Failed);
    if (archive_filter_count(a) > 1) {
        source.watchDecoded(a);
        watched = true;
    }

    for (;;) {
        if (!state.running)
            return finish(ZipWalkResult::Stopped);
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(a, &entry);
        if (source.stopped())
            return finish(ZipWalkResult::Stopped);
        if (status == ARCHIVE_EOF && !source.refused())
            return finish(listed > 0 ? ZipWalkResult::Completed : ZipWalkResult::Failed);
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return finish(ZipWalkResult::Failed);

        // More members than the file can honestly hold: a header made to fill the memory.
        if (listed >= source.memberCap())
            return finish(ZipWalkResult::Failed);
        state.lines.push_front(makeLine(kMemberLine, toLowerAscii(memberName(a, entry))));
        state.addDetails(
            archive_entry_size_is_set(entry)
                ? static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0))
                : kUnknownSize,
            archive_entry_mtime_is_set(entry)
                ? static_cast<std::int64_t>(archive_entry_mtime(entry)) * 1000000000 +
                      archive_entry_mtime_nsec(entry)
                : kUnknownTime,
            kDetailMember);
        ++listed;
        ++state.foundFiles;
        host.setStatusLine(foundFilesText(state.foundFiles));
        host.processPendingEvents();

        memberBytes += std::max<std::int64_t>(archive_entry_size(entry), 0);
        // Skipping this member's data would decode past the bound: end here, before it.
        if (source.decodedTooMuch() || (decodesAll && memberBytes > source.decodeCap()))
            return finish(ZipWalkResult::Failed);
    }
}

}  // namespace korvanex
