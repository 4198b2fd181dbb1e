/*
 * Turns what is known about a disc and its files into one compact byte string and reads it back.
 * encodeDetails writes a fixed header, the disc's own data as key=value lines, one fixed-size
 * record per file and, if checksums were taken, one digest per file. DetailsView checks header,
 * sizes and disc text first and only then gives out records, either from bytes held in memory or
 * through a DetailsPages reader. Lookups by line offset are binary searches, so the records must
 * ascend by offset. The time functions give the text its UTC form and also format local time.
 */
#include "catalogue/disc_details.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <limits>
#include <unordered_map>

namespace korvanex {

namespace {

// The CR LF pair and the lone LF make the signature sensitive to newline conversion: a copy whose
// line ends were changed in either direction no longer matches and is reported as Damaged.
constexpr char kMagic[8] = {'K', 'V', 'X', 'D', '\r', '\n', 0x1A, '\n'};
// A reader that finds any other number answers Unsupported, so raise it whenever the header or
// record layout changes.
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kChecksumsTaken = 0x1;
// The header fields written by encodeDetails add up to exactly this: 8 + 4 + 4 + 8 + 8 + 32 + 4 *
// 8 = 96. The disc text starts right behind it.
constexpr std::size_t kHeaderSize = 96;
constexpr std::size_t kRecordSize = 32;
constexpr std::size_t kDigestSize = 32;

// Lowest byte first, by shifting, so the file has the same bytes whatever the byte order of the
// machine. 0x0102 becomes 02 01 00 00.
void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void putU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reverses putU32 by starting at the highest byte. There is no bounds check here: the caller makes
// sure that four bytes are there from `at` on.
std::uint32_t getU32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint64_t getU64(std::string_view bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

Sha256Digest getDigest(std::string_view bytes, std::size_t at) {
    Sha256Digest digest{};
    std::memcpy(digest.data(), bytes.data() + at, digest.size());
    return digest;
}

void putDigest(std::string& out, const Sha256Digest& digest) {
    out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day becomes the last day of the year.
    y -= m <= 2;
    // Rounds down for negative years too: year -1 gives era -1, where plain division would give 0
    // and yoe below would not fall in 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // The fraction yields the days before a month counted from March: April is 1, and (153 + 2) /
    // 5 = 31, the length of March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters only on the final day
    // of an era: 146096 - 100 + 4 - 1 = 145999 gives year 399, while without it 146000 would give
    // 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so 0 to 9 are March to December and 10 and 11 are January and
    // February, for which the next line moves the year on by one.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Seconds of 0001-01-01 and of 9999-12-31 23:59:59, the range the text form writes.
constexpr std::int64_t kFirstTime = -62135596800;
constexpr std::int64_t kLastTime = 253402300799;

// Neither '=' nor a line break can be part of a key, which is why keys are written unescaped and a
// line can be split at its first '='.
bool isKeyByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

bool isKey(std::string_view key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), isKeyByte);
}

// Keeps every value on one line, since the decoder splits at raw line feeds. Bytes from 0x80 up
// pass unchanged, so UTF-8 text stays as it is; a control byte such as 0x1A becomes \x1A.
void appendEscaped(std::string& out, std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\x";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 15];
                } else {
                    out += c;
                }
        }
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The strict inverse of appendEscaped: raw control bytes, unknown escapes and a backslash at the
// end make it fail. On failure `out` holds whatever was decoded up to that point.
bool unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '\\':
                out += '\\';
                break;
            case 'x': {
                // i stands on the 'x', so the x and its two digits need three bytes from here. The
                // loop's own ++i later steps past the second digit.
                if (text.size() - i < 3)
                    return false;
                const int high = hexValue(text[i + 1]);
                const int low = hexValue(text[i + 2]);
                if (high < 0 || low < 0)
                    return false;
                out += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

// The number must fill the whole text: from_chars alone would accept "12ab" as 12. Signs, blanks
// and values beyond 64 bits are refused as well.
bool parseDecimal(std::string_view text, std::uint64_t& value) {
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The text fields of the record by key, in the order they are written.
struct TextField {
    const char* key;
    std::string DiscRecord::*member;
};
// A table of its own, because these member pointers go into DiscRecord::iso and have a different
// type from those of TextField.
struct IsoField {
    const char* key;
    std::string IsoIdentifiers::*member;
};
// Encoder, decoder and isKnownKey all run over these tables, so a plain text field is added with
// one line here. Changing a key makes the decoder put the value of existing files into
// otherFields.
constexpr TextField kTextFields[] = {
    {"label", &DiscRecord::label},
    {"uuid", &DiscRecord::uuid},
    {"joliet.label", &DiscRecord::jolietLabel},
    {"udf.label", &DiscRecord::udfLabel},
    {"program", &DiscRecord::programVersion},
    {"check.outcome", &DiscRecord::lastCheckOutcome},
};
constexpr IsoField kIsoFields[] = {
    {"iso.system", &IsoIdentifiers::system},
    {"iso.volume", &IsoIdentifiers::volume},
    {"iso.volume_set", &IsoIdentifiers::volumeSet},
    {"iso.publisher", &IsoIdentifiers::publisher},
    {"iso.preparer", &IsoIdentifiers::preparer},
    {"iso.application", &IsoIdentifiers::application},
    {"iso.created", &IsoIdentifiers::created},
    {"iso.modified", &IsoIdentifiers::modified},
};
// These keys have a format of their own and are handled one by one. A new one needs a branch in
// both encodeDiscRecord and decodeDiscRecord and a place in isKnownKey.
constexpr const char* kMediumSize = "medium.size";
constexpr const char* kScanned = "scanned";
constexpr const char* kCheckDate = "check.date";
constexpr const char* kUnreadable = "unreadable";

bool isKnownKey(std::string_view key) {
    for (const TextField& field : kTextFields)
        if (key == field.key)
            return true;
    for (const IsoField& field : kIsoFields)
        if (key == field.key)
            return true;
    return key == kMediumSize || key == kScanned || key == kCheckDate || key == kUnreadable;
}

// The key goes out as it is, so it must satisfy isKey; only the value is escaped.
void appendField(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += '=';
    appendEscaped(out, value);
    out += '\n';
}

}  // namespace

// Gives an empty string outside the years 1 to 9999, as the year has exactly four digits.
// encodeDiscRecord relies on that to leave out a time that cannot be written.
std::string formatUtcTime(std::int64_t seconds) {
    if (seconds < kFirstTime || seconds > kLastTime)
        return {};
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 need a step back: -1 gives day 0 and rest
    // -1, corrected to day -1 and 86399, which is 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    char text[32];
    // Writes exactly two digits and no terminator; the value must be below 100.
    const auto two = [](char* at, unsigned value) {
        at[0] = static_cast<char>('0' + value / 10);
        at[1] = static_cast<char>('0' + value % 10);
    };
    const auto y = static_cast<unsigned>(year);
    two(text, y / 100);
    two(text + 2, y % 100);
    text[4] = '-';
    two(text + 5, month);
    text[7] = '-';
    two(text + 8, day);
    text[10] = 'T';
    two(text + 11, static_cast<unsigned>(rest / 3600));
    text[13] = ':';
    two(text + 14, static_cast<unsigned>(rest / 60 % 60));
    text[16] = ':';
    two(text + 17, static_cast<unsigned>(rest % 60));
    text[19] = 'Z';
    return std::string(text, 20);
}

namespace {

// The offset of local time from UTC at `seconds`, in seconds, from the C library's zone.
std::int64_t zoneOffsetAt(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    const std::tm* local = std::localtime(&time);
    if (!local)
        return 0;
    // Reads the local clock as if it were UTC; its distance from the true time is the offset. One
    // hour east of UTC, second 0 shows as 01:00 and yields 3600.
    const std::int64_t localSeconds =
        daysFromCivil(local->tm_year + 1900, static_cast<unsigned>(local->tm_mon + 1),
                      static_cast<unsigned>(local->tm_mday)) *
            86400 +
        local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec;
    return localSeconds - seconds;
}

// The offset at `seconds`, asked of the zone once per day in which it does not change: a
// search over thousands of hits asks for the same few days again and again.
std::int64_t cachedZoneOffset(std::int64_t seconds) {
    // Marks a day whose first and last second have different offsets, such as a change to summer
    // time. No real offset can have this value.
    constexpr std::int64_t kMixed = std::numeric_limits<std::int64_t>::min();
    // Each thread has its own map, so no lock is needed around it.
    thread_local std::unordered_map<std::int64_t, std::int64_t> byDay;
    std::int64_t day = seconds / 86400;
    if (seconds % 86400 < 0)
        --day;
    auto found = byDay.find(day);
    if (found == byDay.end()) {
        // Bounds the memory: the map is simply emptied and fills again with the days asked for
        // next.
        if (byDay.size() > 4096)
            byDay.clear();
        const std::int64_t start = zoneOffsetAt(day * 86400);
        const std::int64_t end = zoneOffsetAt(day * 86400 + 86399);
        found = byDay.emplace(day, start == end ? start : kMixed).first;
    }
    // On a day with a change the offset depends on the second, so the zone is asked each time.
    return found->second != kMixed ? found->second : zoneOffsetAt(seconds);
}

}  // namespace

std::string formatLocalTime(std::int64_t seconds) {
    if (seconds < kFirstTime || seconds > kLastTime)
        return {};
    const std::int64_t offset = cachedZoneOffset(seconds);
    const std::int64_t local = seconds + offset;
    // The offset can push a time at either end of the range out of it. formatUtcTime would then
    // return an empty string, and pop_back below must not run on one.
    if (local < kFirstTime || local > kLastTime)
        return {};
    // The local day and time as formatUtcTime writes UTC, then the offset as +HH:MM.
    std::string text = formatUtcTime(local);
    text.pop_back();  // the "Z"
    // The sign is written separately, so the digits come from the absolute value. An offset of
    // -12600 gives 210 minutes and "-03:30"; odd seconds of an offset are dropped.
    const std::int64_t minutes = (offset < 0 ? -offset : offset) / 60;
    char zone[8];
    zone[0] = offset < 0 ? '-' : '+';
    zone[1] = static_cast<char>('0' + minutes / 600 % 10);
    zone[2] = static_cast<char>('0' + minutes / 60 % 10);
    zone[3] = ':';
    zone[4] = static_cast<char>('0' + minutes % 60 / 10);
    zone[5] = static_cast<char>('0' + minutes % 10);
    text.append(zone, 6);
    return text;
}

// Accepts only the exact 20-character form that formatUtcTime writes, and leaves `seconds`
// untouched when it returns false.
bool parseUtcTime(std::string_view text, std::int64_t& seconds) {
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return false;
    const auto number = [&](std::size_t at, std::size_t digits, unsigned& value) {
        value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
        }
        return true;
    };
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day) || !number(11, 2, hour) ||
        !number(14, 2, minute) || !number(17, 2, second))
        return false;
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return false;
    // February is listed with 29 days; the check below refuses the 29th in years that are not leap
    // years, so 1900-02-29 fails and 2000-02-29 passes.
    static constexpr unsigned kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kMonthDays[month - 1] || (month == 2 && day == 29 && !leap))
        return false;
    seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

// Empty texts, a medium size of 0 and times out of range get no line at all, so the decoder leaves
// those members at their defaults.
std::string encodeDiscRecord(const DiscRecord& disc) {
    std::string out;
    for (const TextField& field : kTextFields) {
        if (!(disc.*field.member).empty())
            appendField(out, field.key, disc.*field.member);
    }
    for (const IsoField& field : kIsoFields) {
        if (!(disc.iso.*field.member).empty())
            appendField(out, field.key, disc.iso.*field.member);
    }
    if (disc.mediumSize != 0)
        appendField(out, kMediumSize, std::to_string(disc.mediumSize));
    if (const std::string scanned = formatUtcTime(disc.scannedAt); !scanned.empty())
        appendField(out, kScanned, scanned);
    if (const std::string checked = formatUtcTime(disc.lastCheckAt); !checked.empty())
        appendField(out, kCheckDate, checked);
    for (const std::string& path : disc.unreadable)
        appendField(out, kUnreadable, path);
    for (const auto& [key, value] : disc.otherFields) {
        // A key that the parser would take for another field, or not as a key, is left out.
        if (isKey(key) && !isKnownKey(key))
            appendField(out, key, value);
    }
    return out;
}

// Any malformed line fails the whole text, and `disc` may then be partly filled. Of a repeated
// known key the last value counts, whereas each "unreadable" line adds a path.
bool decodeDiscRecord(std::string_view text, DiscRecord& disc) {
    disc = DiscRecord{};
    std::string value;
    while (!text.empty()) {
        // The last line needs its line feed too; text without one counts as cut off.
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return false;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return false;
        const std::string_view key = line.substr(0, equals);
        if (!isKey(key) || !unescape(line.substr(equals + 1), value))
            return false;

        bool known = false;
        for (const TextField& field : kTextFields) {
            if (key == field.key) {
                disc.*field.member = value;
                known = true;
            }
        }
        for (const IsoField& field : kIsoFields) {
            if (key == field.key) {
                disc.iso.*field.member = value;
                known = true;
            }
        }
        if (known)
            continue;
        if (key == kMediumSize) {
            if (!parseDecimal(value, disc.mediumSize))
                return false;
        } else if (key == kScanned) {
            if (!parseUtcTime(value, disc.scannedAt))
                return false;
        } else if (key == kCheckDate) {
            if (!parseUtcTime(value, disc.lastCheckAt))
                return false;
        } else if (key == kUnreadable) {
            disc.unreadable.push_back(value);
        } else {
            // Unknown keys are kept with their values, so encodeDiscRecord writes them back when
            // the record is saved again.
            disc.otherFields.emplace_back(std::string(key), value);
        }
    }
    return true;
}

std::string encodeDetails(const DiscDetails& details, const CatalogueBinding& binding) {
    const std::string discText = encodeDiscRecord(details.disc);
    // Rounds up to a multiple of 8: a text of 10 bytes ends at 106 and the records begin at 112,
    // with six zero bytes between. parseFrom recomputes the same sum, so both must change
    // together.
    const std::size_t recordsAt = (kHeaderSize + discText.size() + 7) / 8 * 8;
    const std::size_t count = details.files.size();

    std::string out;
    out.reserve(recordsAt + count * (kRecordSize + (details.checksums ? kDigestSize : 0)));
    // The order from here fixes the offsets parseFrom reads: version 8, flags 12, binding size 16,
    // time 24 and digest 32, record count 64, text offset 72, text length 80, records offset 88.
    out.append(kMagic, sizeof kMagic);
    putU32(out, kVersion);
    putU32(out, details.checksums ? kChecksumsTaken : 0);
    putU64(out, binding.size);
    putU64(out, static_cast<std::uint64_t>(binding.modifiedNs));
    putDigest(out, binding.sha256);
    putU64(out, count);
    putU64(out, kHeaderSize);
    putU64(out, discText.size());
    putU64(out, recordsAt);
    out += discText;
    out.resize(recordsAt, '\0');

    // Without a digest section no record may claim a checksum, so that flag is masked out along
    // with the unknown ones.
    const std::uint32_t keep =
        details.checksums ? kKnownDetailFlags : kKnownDetailFlags & ~kDetailHasChecksum;
    for (const FileDetails& file : details.files) {
        putU64(out, file.lineOffset);
        putU64(out, file.size);
        putU64(out, static_cast<std::uint64_t>(file.modifiedNs));
        putU32(out, file.flags & keep);
        // Fills the record up to kRecordSize; DetailsView does not read these four bytes.
        putU32(out, 0);
    }
    if (details.checksums) {
        // A file without a checksum still takes its 32 bytes, so that digest i can be found by its
        // index. Its cleared flag tells the reader to ignore them.
        static const Sha256Digest kNone{};
        for (const FileDetails& file : details.files)
            putDigest(out, (file.flags & kDetailHasChecksum) ? file.sha256 : kNone);
    }
    return out;
}

// The view keeps pointers into `bytes` and copies no records, so the caller's buffer must outlive
// it. In any state but Valid the view stays empty.
DetailsState DetailsView::parse(std::string_view bytes) {
    *this = DetailsView{};
    const DetailsState state = parseFrom(bytes, bytes.size());
    if (state != DetailsState::Valid)
        return state;
    m_records = bytes.substr(m_recordsAt, m_count * kRecordSize);
    m_digests =
        m_checksums ? bytes.substr(m_recordsAt + m_count * kRecordSize) : std::string_view();
    return state;
}

// For files not held in memory: `head` must reach at least to the first record, and records are
// fetched through `pages` on demand. Only its address is kept, so `pages` must outlive the view.
DetailsState DetailsView::parseHead(std::string_view head, std::uint64_t fileSize,
                                    DetailsPages& pages) {
    *this = DetailsView{};
    const DetailsState state = parseFrom(head, fileSize);
    if (state == DetailsState::Valid)
        m_pages = &pages;
    return state;
}

// Tells how many bytes parseHead needs, taken from the records offset in the header, or 0 if
// signature or version do not fit. The number is only compared with the real file size in
// parseFrom.
std::uint64_t DetailsView::headLength(std::string_view first) {
    if (first.size() < kHeaderSize || std::memcmp(first.data(), kMagic, sizeof kMagic) != 0 ||
        getU32(first, 8) != kVersion)
        return 0;
    return getU64(first, 88);
}

DetailsState DetailsView::parseFrom(std::string_view bytes, std::uint64_t size) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return DetailsState::Damaged;
    // Tested before flags and sizes, as another version may give those bytes a different meaning
    // and should not be called Damaged.
    if (getU32(bytes, 8) != kVersion)
        return DetailsState::Unsupported;
    const std::uint32_t flags = getU32(bytes, 12);
    if (flags & ~kChecksumsTaken)
        return DetailsState::Damaged;
    const std::uint64_t count = getU64(bytes, 64);
    const std::uint64_t textAt = getU64(bytes, 72);
    const std::uint64_t textLength = getU64(bytes, 80);
    const std::uint64_t recordsAt = getU64(bytes, 88);
    const bool checksums = (flags & kChecksumsTaken) != 0;
    const std::uint64_t perRecord = kRecordSize + (checksums ? kDigestSize : 0);

    // Every section in bounds and in its place, every sum checked against overflow; the head
    // holds everything before the records.
    if (size < bytes.size() || textAt != kHeaderSize || textLength > size - kHeaderSize)
        return DetailsState::Damaged;
    if (recordsAt != (kHeaderSize + textLength + 7) / 8 * 8 || recordsAt > size ||
        recordsAt > bytes.size())
        return DetailsState::Damaged;
    // Dividing first keeps the product from overflowing. Records and digests must fill the rest
    // exactly: two files with checksums need 2 * 64 = 128 bytes, and one byte more or less is
    // Damaged.
    if (count > (size - recordsAt) / perRecord || count * perRecord != size - recordsAt)
        return DetailsState::Damaged;
    for (std::uint64_t pad = kHeaderSize + textLength; pad < recordsAt; ++pad) {
        if (bytes[pad] != '\0')
            return DetailsState::Damaged;
    }

    // Decoded into a local record, and the members are set only after the last check, so a failed
    // parse leaves nothing behind in the view.
    DiscRecord disc;
    if (!decodeDiscRecord(bytes.substr(kHeaderSize, textLength), disc))
        return DetailsState::Damaged;

    m_disc = std::move(disc);
    m_checksums = checksums;
    m_count = static_cast<std::size_t>(count);
    m_recordsAt = recordsAt;
    m_binding.size = getU64(bytes, 16);
    m_binding.modifiedNs = static_cast<std::int64_t>(getU64(bytes, 24));
    m_binding.sha256 = getDigest(bytes, 32);
    return DetailsState::Valid;
}

// The index must be below m_count. In paged mode the result can be shorter than a record when the
// read fails, so callers check its size.
std::string_view DetailsView::recordBytes(std::size_t index) const {
    if (!m_pages)
        return m_records.substr(index * kRecordSize, kRecordSize);
    return m_pages->read(m_recordsAt + std::uint64_t{index} * kRecordSize, kRecordSize);
}

std::string_view DetailsView::digestBytes(std::size_t index) const {
    if (!m_pages)
        return m_digests.substr(index * kDigestSize, kDigestSize);
    // The digests follow the last record without a gap, in the same order as the records.
    return m_pages->read(
        m_recordsAt + std::uint64_t{m_count} * kRecordSize + std::uint64_t{index} * kDigestSize,
        kDigestSize);
}

std::uint64_t DetailsView::offsetAt(std::size_t index) const {
    const std::string_view record = recordBytes(index);
    return record.size() == kRecordSize ? getU64(record, 0) : 0;
}

FileDetails DetailsView::file(std::size_t index) const {
    FileDetails file;
    const std::string_view record = recordBytes(index);
    if (record.size() != kRecordSize)
        return file;  // a file that could not be read there
    file.lineOffset = getU64(record, 0);
    file.size = getU64(record, 8);
    file.modifiedNs = static_cast<std::int64_t>(getU64(record, 16));
    file.flags = getU32(record, 24) & kKnownDetailFlags;
    if (!m_checksums)
        file.flags &= ~kDetailHasChecksum;
    // A digest that cannot be read in full turns into "no checksum" instead of a wrong one, while
    // the other facts of the file are kept.
    if (file.flags & kDetailHasChecksum) {
        const std::string_view digest = digestBytes(index);
        if (digest.size() == kDigestSize)
            file.sha256 = getDigest(digest, 0);
        else
            file.flags &= ~kDetailHasChecksum;
    }
    return file;
}

// Finds the first record whose offset is not below the wanted one, then tests it for equality.
// `out` is written only on a hit.
bool DetailsView::findLine(std::uint64_t lineOffset, FileDetails& out) const {
    std::size_t low = 0;
    std::size_t high = m_count;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (offsetAt(middle) < lineOffset)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == m_count || offsetAt(low) != lineOffset)
        return false;
    out = file(low);
    return true;
}

// For callers that ask for ascending lines: the cursor remembers the last position, so nearby
// lines cost only a few reads. A cursor that is too far on or out of range still gives the right
// answer.
bool DetailsView::findLineFrom(std::size_t& cursor, std::uint64_t lineOffset,
                               FileDetails& out) const {
    if (m_count == 0)
        return false;
    // Between low and high, with offsetAt(low) <= lineOffset < offsetAt(high) (or high at the
    // end): from the cursor forward in growing steps, else over the whole file.
    std::size_t low = 0;
    std::size_t high = m_count;
    if (cursor < m_count && offsetAt(cursor) <= lineOffset) {
        low = cursor;
        std::size_t step = 1;
        // From cursor 10 to a line at index 15 it tests 11, 13 and 17 in steps of 1, 2 and 4; 17
        // is too far, so the search below goes on between 13 and 17.
        while (low + step < m_count && offsetAt(low + step) <= lineOffset) {
            low += step;
            step *= 2;
        }
        // The last step may lead past the end, where m_count serves as the upper bound and is
        // never read.
        high = std::min(low + step, m_count);
    } else if (offsetAt(0) > lineOffset) {
        cursor = 0;
        return false;
    }
    // Ends with low on the last record at or before the line; high is excluded throughout.
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (offsetAt(middle) <= lineOffset)
            low = middle;
        else
            high = middle;
    }
    // Set on a miss as well, so that a line without a record does not send the next search back.
    cursor = low;
    if (offsetAt(low) != lineOffset)
        return false;
    out = file(low);
    return true;
}

// Reads each record through file(), so in paged mode one that cannot be read appears with default
// values and the count still matches.
DiscDetails DetailsView::all() const {
    DiscDetails details;
    details.disc = m_disc;
    details.checksums = m_checksums;
    details.files.reserve(m_count);
    for (std::size_t i = 0; i < m_count; ++i)
        details.files.push_back(file(i));
    return details;
}

}  // namespace korvanex
