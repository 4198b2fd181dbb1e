#include "platform/text/ascii_case.h"

#include <gtest/gtest.h>

namespace korvanex::testing {
namespace {

// Only A-Z and a-z change: UTF-8 and Windows-1252 letters, digits and signs stay.
TEST(AsciiCase, ChangesOnlyAsciiLetters) {
    const std::string mixed =
        "Ab-Z@[`{\xc3\x84\xe4"
        "9";
    EXPECT_EQ(toLowerAscii(mixed),
              "ab-z@[`{\xc3\x84\xe4"
              "9");
    EXPECT_EQ(toUpperAscii(mixed),
              "AB-Z@[`{\xc3\x84\xe4"
              "9");
    EXPECT_EQ(asciiUpper('q'), 'Q');
    EXPECT_EQ(asciiLower('\xc4'), '\xc4');
}

TEST(AsciiCase, ComparesAfterFolding) {
    struct Row {
        const char* a;
        const char* b;
        int order;  // sign of compareIgnoringAsciiCase(a, b)
    };
    const Row rows[] = {
        {"CDArchiv.ini", "cdarchiv.INI", 0},
        {"a", "B", -1},       // folded, not by raw bytes ('B' < 'a')
        {"_", "a", -1},       // '_' sorts before the folded letters
        {"Z", "_", 1},        // 'z' after '_', although 'Z' is below it
        {"ab", "AB.", -1},    // a prefix first
        {"\xe4", "\xc4", 1},  // beyond ASCII raw bytes, unsigned
        {"", "", 0},
    };
    for (const Row& row : rows) {
        const int order = compareIgnoringAsciiCase(row.a, row.b);
        EXPECT_EQ((order > 0) - (order < 0), row.order) << row.a << " / " << row.b;
        EXPECT_EQ(equalsIgnoringAsciiCase(row.a, row.b), row.order == 0) << row.a;
    }
}

}  // namespace
}  // namespace korvanex::testing
