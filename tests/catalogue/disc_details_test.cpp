/*
 * Checks the details format in memory, without files. encodeDetails turns DiscDetails and a
 * CatalogueBinding into bytes; DetailsView::parse must accept these before records are looked up
 * by line offset, and must refuse damaged ones. The disc's own fields are stored as lines of
 * key=value text, which are also tested alone, as are the time formats used for UTC and local
 * time. Most tests start from the same sample, so the offsets and counts they use depend on its
 * four files.
 */
#include "catalogue/disc_details.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace korvanex::testing {
namespace {

Sha256Digest digestOf(const std::string& text) {
    return Sha256::of(text);
}

DiscDetails sampleDetails() {
    DiscDetails details;
    details.checksums = true;
    details.disc.label = "MYDISC";
    details.disc.uuid = "2024-05-01-12-30-00-00";
    details.disc.iso = {"LINUX",
                        "MYDISC",
                        "SET 1",
                        "Verlag Müller",
                        "xorriso",
                        "APP",
                        "2024-05-01T12:30:00+02:00",
                        "2024-05-02T08:00:00+00:00"};
    details.disc.jolietLabel = "Meine Disc";
    details.disc.udfLabel = "MYDISC_UDF";
    details.disc.mediumSize = 734003200;
    details.disc.scannedAt = 1798238305;
    details.disc.programVersion = "Korvanex 1.5";
    // A line break and backslashes in a path would break the line-based text unless they are
    // escaped.
    details.disc.unreadable = {"D:\\DATEN\\kaputt.bin", "D:\\zeile\numbruch\\a\\b"};
    details.disc.lastCheckAt = 1798300000;
    details.disc.lastCheckOutcome = "3 Unterschiede";
    // A key the program does not know must survive reading and writing. The literal is split after
    // \x01 because the c of "control" is a hex digit.
    details.disc.otherFields = {{"later.field",
                                 "wert\twith\x01"
                                 "control"}};
    // The offsets 0, 9, 22 and 40 ascend, and the lookup tests rely on them. The records cover an
    // ordinary file, an empty one, an unreadable one without a time, and a member of unknown size
    // with a time before 1970.
    details.files = {
        {0, 1234, 1700000000123456789, kDetailHasChecksum, digestOf("a")},
        {9, 0, 0, kDetailHasChecksum, digestOf("")},
        {22, 400, kUnknownTime, kDetailUnreadable, {}},
        {40, kUnknownSize, -1000000000, kDetailMember, {}},
    };
    return details;
}

CatalogueBinding sampleBinding() {
    return {4711, 1700000000000000001, digestOf("catalogue")};
}

TEST(DiscDetailsFormat, EverythingWrittenIsReadBack) {
    for (const bool checksums : {true, false}) {
        DiscDetails details = sampleDetails();
        details.checksums = checksums;
        // Without checksums neither the flag nor the digest is stored, so the expected records
        // lose both and keep their other flags.
        if (!checksums) {
            for (FileDetails& file : details.files) {
                file.flags &= ~kDetailHasChecksum;
                file.sha256 = {};
            }
        }
        const std::string bytes = encodeDetails(details, sampleBinding());
        DetailsView view;
        ASSERT_EQ(view.parse(bytes), DetailsState::Valid) << checksums;
        EXPECT_EQ(view.binding(), sampleBinding());
        EXPECT_EQ(view.all(), details) << checksums;
    }
}

TEST(DiscDetailsFormat, ChecksumFlagWithoutChecksumsIsDropped) {
    DiscDetails details = sampleDetails();
    // The records still carry flag and digest, in conflict with this switch; the encoder must
    // follow the switch.
    details.checksums = false;
    DetailsView view;
    const std::string bytes = encodeDetails(details, sampleBinding());
    ASSERT_EQ(view.parse(bytes), DetailsState::Valid);
    EXPECT_EQ(view.file(0).flags, 0u);
    EXPECT_EQ(view.file(0).sha256, Sha256Digest{});
}

TEST(DiscDetailsFormat, FindsRecordsByTheirLineOffsetOnly) {
    const std::string bytes = encodeDetails(sampleDetails(), sampleBinding());
    DetailsView view;
    ASSERT_EQ(view.parse(bytes), DetailsState::Valid);
    FileDetails found;
    for (const FileDetails& file : sampleDetails().files) {
        ASSERT_TRUE(view.findLine(file.lineOffset, found)) << file.lineOffset;
        EXPECT_EQ(found, file);
    }
    // Most misses lie right beside a real offset, such as 8 and 10 around 9, so a search that
    // settles for the nearest record fails here.
    for (const std::uint64_t miss : {1u, 8u, 10u, 39u, 41u, 100000u})
        EXPECT_FALSE(view.findLine(miss, found)) << miss;

    // In ascending order from a cursor, also after a miss and after going back.
    std::size_t cursor = 0;
    for (const std::uint64_t offset : {0u, 1u, 9u, 22u, 23u, 40u, 100000u, 9u, 40u}) {
        // findLine takes no cursor, so its answer is the measure for findLineFrom, which must not
        // depend on where the cursor was left.
        FileDetails bisected;
        const bool expected = view.findLine(offset, bisected);
        EXPECT_EQ(view.findLineFrom(cursor, offset, found), expected) << offset;
        if (expected) {
            EXPECT_EQ(found, bisected) << offset;
        }
    }

    // The cursor still comes from the view with four records; on an empty view it must lead to a
    // plain miss and not to a read past the end.
    DetailsView empty;
    ASSERT_EQ(empty.parse(encodeDetails(DiscDetails{}, {})), DetailsState::Valid);
    EXPECT_FALSE(empty.findLine(0, found));
    EXPECT_FALSE(empty.findLineFrom(cursor, 0, found));
}

// Changes the bytes of a valid file one way each; every change must be refused.
struct Damage {
    const char* name;
    DetailsState expected;
    void (*apply)(std::string&);
};

// Writes the lowest byte first, as the format does: 97 becomes 0x61 followed by seven zero bytes.
void putU64At(std::string& bytes, std::size_t at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The numbers fit the sample: its header is 96 bytes, its text starts at 96 and it has four
// records, so 95, 97 and 5 are each wrong by one. The text length is so close to 2^64 that adding
// 96 wraps round to 45, which a bounds check by plain addition would let through.
const Damage kDamages[] = {
    {"empty", DetailsState::Damaged, [](std::string& b) { b.clear(); }},
    {"header cut off", DetailsState::Damaged, [](std::string& b) { b.resize(95); }},
    {"last record cut off", DetailsState::Damaged, [](std::string& b) { b.pop_back(); }},
    {"a byte more", DetailsState::Damaged, [](std::string& b) { b += '\0'; }},
    {"magic", DetailsState::Damaged, [](std::string& b) { b[0] = 'k'; }},
    {"text-mode copy", DetailsState::Damaged, [](std::string& b) { b.erase(4, 1); }},
    {"later version", DetailsState::Unsupported, [](std::string& b) { b[8] = 2; }},
    {"unknown flag", DetailsState::Damaged, [](std::string& b) { b[12] |= 2; }},
    {"count one more", DetailsState::Damaged, [](std::string& b) { putU64At(b, 64, 5); }},
    {"count wraps", DetailsState::Damaged,
     [](std::string& b) { putU64At(b, 64, 0x0800000000000000ULL); }},
    {"text offset", DetailsState::Damaged, [](std::string& b) { putU64At(b, 72, 97); }},
    {"text too long", DetailsState::Damaged,
     [](std::string& b) { putU64At(b, 80, ~std::uint64_t{0} - 50); }},
    {"records misplaced", DetailsState::Damaged, [](std::string& b) { b[88] += 8; }},
    {"text line without =", DetailsState::Damaged, [](std::string& b) { b[96 + 5] = '_'; }},
};

TEST(DiscDetailsFormat, DamagedFilesAreRefused) {
    const std::string good = encodeDetails(sampleDetails(), sampleBinding());
    // Makes sure that the text starts at 96 and that byte 101 is the equals sign, which the last
    // damage overwrites.
    ASSERT_EQ(good.substr(96, 6), "label=");
    for (const Damage& damage : kDamages) {
        std::string bytes = good;
        damage.apply(bytes);
        DetailsView view;
        EXPECT_EQ(view.parse(bytes), damage.expected) << damage.name;
        // A refused file must leave no records in the view, even where the damage lies behind an
        // intact header.
        EXPECT_EQ(view.fileCount(), 0u) << damage.name;
    }
}

struct RecordText {
    const char* name;
    std::string text;
    bool accepted;
};

TEST(DiscDetailsFormat, DiscRecordTextRules) {
    // A doubled backslash puts an escape into the text itself, while \x01 and \r put in the raw
    // byte, which is refused. 18446744073709551616 is 2^64, one more than 64 bits can hold, and
    // 2023 had no 29 February. The \x9C literal is split because b and e are hex digits.
    const RecordText cases[] = {
        {"empty", "", true},
        {"plain", "label=ABC\n", true},
        {"escapes", "label=a\\nb\\\\c\\x01\\t\n", true},
        {"bytes above 0x7F raw",
         "label=\xC3\x9C"
         "ber\n",
         true},
        {"empty value", "uuid=\n", true},
        {"unknown key kept", "x.y-z_1=v\n", true},
        {"no final LF", "label=ABC", false},
        {"no =", "label\n", false},
        {"empty key", "=x\n", false},
        {"capital key", "Label=x\n", false},
        {"broken escape", "label=a\\q\n", false},
        {"escape at end", "label=a\\\n", false},
        {"short hex", "label=\\x4\n", false},
        {"raw control byte", "label=a\x01\n", false},
        {"raw CR", "label=a\r\n", false},
        {"size not a number", "medium.size=12a\n", false},
        {"size too large", "medium.size=18446744073709551616\n", false},
        {"date not UTC form", "scanned=2024-05-01 12:00:00\n", false},
        {"date impossible", "scanned=2023-02-29T00:00:00Z\n", false},
    };
    for (const RecordText& c : cases) {
        DiscRecord disc;
        EXPECT_EQ(decodeDiscRecord(c.text, disc), c.accepted) << c.name;
        // Compares the records and not the text, so the encoder need not give back the same
        // spelling.
        if (c.accepted) {
            DiscRecord again;
            ASSERT_TRUE(decodeDiscRecord(encodeDiscRecord(disc), again)) << c.name;
            EXPECT_EQ(again, disc) << c.name;
        }
    }
    DiscRecord disc;
    ASSERT_TRUE(decodeDiscRecord("label=a\\nb\\\\c\\x01\\t\n", disc));
    // Each escape becomes one character: a line feed, a single backslash, the byte 1 and a tab.
    EXPECT_EQ(disc.label, "a\nb\\c\x01\t");
}

TEST(DiscDetailsFormat, UtcTimes) {
    // The cases include a leap day in a year divisible by 400, the second before 1970, which must
    // round down into the day before, and both ends of the years 1 to 9999.
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {1798238305, "2026-12-25T22:38:25Z"},
        {-1, "1969-12-31T23:59:59Z"},
        {-62135596800, "0001-01-01T00:00:00Z"},
        {253402300799, "9999-12-31T23:59:59Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatUtcTime(c.seconds), c.text);
        std::int64_t back = 0;
        ASSERT_TRUE(parseUtcTime(c.text, back)) << c.text;
        EXPECT_EQ(back, c.seconds) << c.text;
    }
    EXPECT_EQ(formatUtcTime(kUnknownTime), "");
    // One second after the last case above, in the year 10000, which four digits cannot hold.
    EXPECT_EQ(formatUtcTime(253402300800), "");
    std::int64_t seconds = 0;
    // 1900 is divisible by 100 but not by 400, so it had no leap day. An offset is refused even
    // where the time itself is valid.
    for (const char* bad : {"1900-02-29T00:00:00Z", "2024-13-01T00:00:00Z", "2024-01-01T24:00:00Z",
                            "2024-01-01T00:00:00+01:00", "0000-01-01T00:00:00Z"})
        EXPECT_FALSE(parseUtcTime(bad, seconds)) << bad;
}

// Local times with their offset, also on the day the clocks go forward (its hours before and
// after the change) and on a zone with a half-hour offset. (Each case on a day of its own:
// the offsets are kept per day, and a zone changes only at program start.)
TEST(DiscDetailsFormat, LocalTimes) {
    const char* before = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv; afterwards
    // `before` only tells whether TZ was set at all.
    const std::string saved = before ? before : "";
    // The first two times are one second apart, yet the clock goes from 01:59:59 to 03:00:00 and
    // the offset from one hour to two.
    const struct {
        const char* zone;
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {"Europe/Berlin", 1774745999, "2026-03-29T01:59:59+01:00"},
        {"Europe/Berlin", 1774746000, "2026-03-29T03:00:00+02:00"},
        {"Europe/Berlin", 1782000000, "2026-06-21T02:00:00+02:00"},
        {"America/St_Johns", 1790000000, "2026-09-21T11:43:20-02:30"},
    };
    for (const auto& c : cases) {
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        EXPECT_EQ(formatLocalTime(c.seconds), c.text) << c.zone;
    }
    // The zone belongs to the whole process, so it is put back for later tests; a TZ that was not
    // set is removed again, since an empty one is not the same.
    if (before)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(formatLocalTime(kUnknownTime), "");
}

}  // namespace
}  // namespace korvanex::testing
