#include "catalogue/zip_lister.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "catalogue/catalogue_error.h"
#include "catalogue/format.h"
#include "platform/fs/file_io.h"
#include "platform/fs/read_file.h"
#include "platform/text/ascii_case.h"
#include "platform/text/size_text.h"

namespace korvanex {

namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t kEndRecordSignature = 0x06054B50;
// Bytes at the archive's end that member data never reaches: the end record's fixed size.
constexpr std::int64_t kEndRecordSize = 22;
constexpr int kMaxSearchSteps = 60000;
constexpr std::size_t kNameBufferSize = 256;
constexpr std::size_t kHeaderSize = 26;

// The local header fields after the signature, in archive order.
struct ZipDirEntry1 {
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t modTime = 0;
    std::uint16_t modDate = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
    std::string name;
};

std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

ZipDirEntry1 parseHeader(const unsigned char* p) {
    ZipDirEntry1 h;
    h.versionNeeded = le16(p + 0);
    h.flags = le16(p + 2);
    h.method = le16(p + 4);
    h.modTime = le16(p + 6);
    h.modDate = le16(p + 8);
    h.crc32 = le32(p + 10);
    h.compressedSize = le32(p + 14);
    h.uncompressedSize = le32(p + 18);
    h.nameLength = le16(p + 22);
    h.extraLength = le16(p + 24);
    return h;
}

// Reads an archive front to back through one buffer: the walk asks for single bytes and small
// fields, the file is read in large blocks. Positions are 64-bit and only ever move forward.
class ArchiveReader {
public:
    // Opens a regular file for reading. Others may go on reading it; nothing locks it.
    // Returns 0 or the error.
    int open(const std::string& path) { return m_file.openRegular(path); }

    std::int64_t size() const { return m_file.size(); }
    std::int64_t position() const { return m_bufStart + static_cast<std::int64_t>(m_bufPos); }

    bool readByte(unsigned char& byte) {
        if (m_bufPos == m_bufLen && !refill())
            return false;
        byte = m_buf[m_bufPos++];
        return true;
    }

    // Reads up to n bytes into out; returns how many arrived (fewer only at the end or on error).
    std::size_t read(unsigned char* out, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            if (m_bufPos == m_bufLen && !refill())
                break;
            std::size_t chunk = std::min(n - done, m_bufLen - m_bufPos);
            std::memcpy(out + done, m_buf.data() + m_bufPos, chunk);
            m_bufPos += chunk;
            done += chunk;
        }
        return done;
    }

    // Moves forward by n bytes. Fails, leaving the position, when that passes the file's end.
    bool skip(std::int64_t n) {
        const std::int64_t target = position() + n;
        if (n < 0 || target > m_file.size())
            return false;
        const std::int64_t inBuffer = static_cast<std::int64_t>(m_bufLen - m_bufPos);
        if (n <= inBuffer) {
            m_bufPos += static_cast<std::size_t>(n);
        } else {
            m_bufStart = target;
            m_bufPos = m_bufLen = 0;
        }
        return position() == target;
    }

private:
    bool refill() {
        m_bufStart += static_cast<std::int64_t>(m_bufLen);
        m_bufPos = m_bufLen = 0;
        const long got =
            m_file.readAt(reinterpret_cast<char*>(m_buf.data()), m_buf.size(), m_bufStart);
        if (got <= 0)
            return false;  // end of file, or a read error such as EIO
        m_bufLen = static_cast<std::size_t>(got);
        return true;
    }

    ReadFile m_file;
    std::int64_t m_bufStart = 0;  // file offset of m_buf[0]
    std::size_t m_bufLen = 0;
    std::size_t m_bufPos = 0;
    std::array<unsigned char, 32 * 1024> m_buf{};
};

enum class SearchResult { Found, Stopped, Failed };

// Looks for the first local header signature from the front, one byte per step. A step that
// ends on a mismatching byte goes on after that byte, so 50 50 4B 03 04 is not found.
SearchResult findFirstLocalHeader(ArchiveReader& in, ScanState& state, ScanHost& host) {
    static constexpr unsigned char kRest[] = {0x4B, 0x03, 0x04};
    int steps = 0;
    for (;;) {
        host.processPendingEvents();
        if (!state.running)
            return SearchResult::Stopped;
        unsigned char byte = 0;
        if (!in.readByte(byte))
            return SearchResult::Failed;
        if (++steps > kMaxSearchSteps)
            return SearchResult::Failed;
        if (byte != 0x50)
            continue;
        bool matched = true;
        for (unsigned char expected : kRest) {
            if (!in.readByte(byte))
                return SearchResult::Failed;
            if (byte != expected) {
                matched = false;
                break;
            }
        }
        if (matched)
            return SearchResult::Found;
    }
}

// Reads the member name: at most the name buffer's 256 bytes, the rest of the field skipped.
// The name ends at its first NUL byte.
bool readName(ArchiveReader& in, std::uint16_t length, std::string& name) {
    std::array<unsigned char, kNameBufferSize> buffer{};
    const std::size_t wanted = std::min<std::size_t>(length, buffer.size());
    if (in.read(buffer.data(), wanted) != wanted)
        return false;
    if (length > wanted && !in.skip(length - static_cast<std::int64_t>(wanted)))
        return false;
    const auto* begin = reinterpret_cast<const char*>(buffer.data());
    const void* nul = std::memchr(begin, 0, wanted);
    name.assign(begin, nul ? static_cast<const char*>(nul) : begin + wanted);
    return true;
}

// The member's size as its local header gives it: unknown when the sizes follow the data
// (bit 3 of the flags) or stand in a ZIP64 extra field.
std::uint64_t memberSize(const ZipDirEntry1& header) {
    if ((header.flags & 0x8) || header.uncompressedSize == 0xFFFFFFFF)
        return kUnknownSize;
    return header.uncompressedSize;
}

// A DOS date and time, which ZIP records in local time, as nanoseconds since 1970 UTC; unknown
// for a date that does not exist.
std::int64_t dosTimeNs(std::uint16_t date, std::uint16_t time) {
    std::tm parts{};
    parts.tm_year = 80 + (date >> 9);
    parts.tm_mon = ((date >> 5) & 15) - 1;
    parts.tm_mday = date & 31;
    parts.tm_hour = time >> 11;
    parts.tm_min = (time >> 5) & 63;
    parts.tm_sec = (time & 31) * 2;
    parts.tm_isdst = -1;
    if (parts.tm_mon < 0 || parts.tm_mon > 11 || parts.tm_mday == 0 || parts.tm_hour > 23 ||
        parts.tm_min > 59 || parts.tm_sec > 59)
        return kUnknownTime;
    const std::time_t seconds = std::mktime(&parts);
    if (seconds == static_cast<std::time_t>(-1))
        return kUnknownTime;
    return static_cast<std::int64_t>(seconds) * 1000000000;
}

}  // namespace

ZipWalkResult ListZipMembers(const std::string& displayPath, const std::string& nativePath,
                             ScanState& state, ScanHost& host, std::int32_t* membersListed) {
    std::int32_t listed = 0;
    auto finish = [&](ZipWalkResult result) {
        if (membersListed)
            *membersListed = listed;
        return result;
    };

    ArchiveReader in;
    if (const int error = in.open(nativePath); error != 0) {
        // A link or a device named like an archive is the plain file line it is.
        if (!isNotARegularFile(error))
            host.showError(CatalogueError(FailureKind::ArchiveNotOpened, displayPath));
        return finish(ZipWalkResult::Failed);
    }

    switch (findFirstLocalHeader(in, state, host)) {
        case SearchResult::Stopped:
            return finish(ZipWalkResult::Stopped);
        case SearchResult::Failed:
            return finish(ZipWalkResult::Failed);
        case SearchResult::Found:
            break;
    }

    std::uint32_t signature = kLocalHeaderSignature;
    for (;;) {
        if (signature == kLocalHeaderSignature) {
            unsigned char raw[kHeaderSize];
            if (in.read(raw, kHeaderSize) != kHeaderSize)
                return finish(ZipWalkResult::Failed);
            ZipDirEntry1 header = parseHeader(raw);
            if (!readName(in, header.nameLength, header.name)) {
                return finish(ZipWalkResult::Failed);
            }

            state.lines.push_front(makeLine(kMemberLine, toLowerAscii(header.name)));
            state.addDetails(memberSize(header), dosTimeNs(header.modDate, header.modTime),
                             kDetailMember);
            ++listed;
            ++state.foundFiles;
            host.setStatusLine(foundFilesText(state.foundFiles));
            host.processPendingEvents();

            // Member data may not reach into the end record; all terms are 64-bit, so a size of
            // 0x80000000 or more cannot wrap around.
            const std::int64_t extra = header.extraLength;
            const std::int64_t data = header.compressedSize;
            if (in.position() + extra + data > in.size() - kEndRecordSize) {
                return finish(ZipWalkResult::Failed);
            }
            if (extra > 0 && !in.skip(extra))
                return finish(ZipWalkResult::Failed);
            if (!in.skip(data))
                return finish(ZipWalkResult::Failed);
        } else if (signature == kCentralHeaderSignature || signature == kEndRecordSignature) {
            return finish(ZipWalkResult::Completed);
        }
        // Any other value is passed over in 4-byte steps, without processing events.

        if (!state.running)
            return finish(ZipWalkResult::Stopped);
        unsigned char next[4];
        if (in.read(next, 4) != 4)
            return finish(ZipWalkResult::Failed);
        signature = le32(next);
    }
}

}  // namespace korvanex
