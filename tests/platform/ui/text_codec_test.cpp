/*
 * Checks that bytes become display text, as UTF-8 if they are valid as a whole and as Windows-1252
 * otherwise, and that typed text becomes UTF-8 bytes.
 */
#include "platform/ui/text_codec.h"

#include <gtest/gtest.h>

namespace korvanex::testing {
namespace {

TEST(DisplayText, ValidUtf8AsUtf8AndEverythingElseAsWindows1252) {
    struct Row {
        const char* name;
        std::string bytes;
        QString shown;
    };
    // One bad sequence sends the whole name to Windows-1252, byte by byte: ED A0 80 becomes "í", a
    // no-break space and "€", three characters.
    const Row rows[] = {
        {"ascii", "readme.txt", "readme.txt"},
        {"empty", "", ""},
        {"utf8 umlaut", "M\xc3\xbcll.txt", QString::fromUtf8("Müll.txt")},
        {"cp1252 umlaut", "M\xfcll.txt", QString::fromUtf8("Müll.txt")},
        {"cp1252 euro and quotes", "\x80 \x84x\x93", QString::fromUtf8("€ „x“")},
        {"cut utf8 sequence", "a\xc3", QString::fromUtf8("aÃ")},
        {"overlong utf8 is not utf8", "\xc0\xaf", QString::fromUtf8("À¯")},
        {"unassigned cp1252 byte", "\x81", QString(QChar(0x81))},
        {"surrogate in utf8 form is not utf8", "\xed\xa0\x80", QString::fromUtf8("í\xc2\xa0€")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(displayText(row.bytes), row.shown) << row.name;
}

TEST(DisplayText, KeepsEmbeddedNulBytes) {
    // The explicit length 3 matters: built from the bare literal, the string would end at the NUL
    // with size 1.
    EXPECT_EQ(displayText(std::string("a\0b", 3)).size(), 3);
}

TEST(UserBytes, TypedTextBecomesUtf8) {
    EXPECT_EQ(userBytes(QString::fromUtf8("Über *.txt")),
              "\xc3\x9c"
              "ber *.txt");
}

}  // namespace
}  // namespace korvanex::testing
