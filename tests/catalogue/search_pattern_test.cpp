#include "catalogue/search_pattern.h"

#include <gtest/gtest.h>

namespace korvanex::testing {
namespace {

// Names as catalogues hold them: UTF-8 from newer discs, Windows-1252 from older ones.
TEST(SearchPattern, NonAsciiPatternsMatchInBothEncodings) {
    struct Row {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Row rows[] = {
        {"caf\xC3\xA9", "caf\xC3\xA9_utf8.txt", true},
        {"caf\xC3\xA9", "caf\xE9_1252.txt", true},
        {"caf\xC3\xA9", "cafe.txt", false},
        {"*\xC3\xA9*.txt", "caf\xE9_1252.txt", true},
        {"*\xC3\xA9*.txt", "caf\xC3\xA9.doc", false},
        {"\xC3\x84rger?", "\xC4rger1", true},
        {"\xE2\x82\xAC*", "\x80 Preise.xls", true},
        {"\xE2\x82\xAC*", "\xE2\x82\xAC Preise.xls", true},
        // A mixed name matches neither form.
        {"caf\xC3\xA9 \xC3\xA4", "caf\xE9 \xC3\xA4", false},
        // ő has no Windows-1252 byte: the pattern stays UTF-8 only.
        {"\xC5\x91*", "\xC5\x91s.txt", true},
        {"\xC5\x91*", "\xF5s.txt", false},
        // Given as Windows-1252 bytes (not UTF-8): matched as those bytes only.
        {"caf\xE9", "caf\xE9.txt", true},
        {"caf\xE9", "caf\xC3\xA9.txt", false},
        // ASCII only: byte for byte, as ever.
        {"cafe", "cafe.txt", true},
        {"cafe", "CAFE.txt", false},
        {"*.*", "caf\xE9", true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SearchPattern(row.pattern).matches(row.name), row.matches)
            << row.pattern << " / " << row.name;
    }
}

TEST(SearchPattern, AsciiPatternsKeepTheirOneFormAndFilter) {
    for (const char* pattern : {"readme", "*.txt", "r?ad*", "*.*", ""}) {
        const SearchPattern search(pattern);
        const NamePattern plain(pattern);
        EXPECT_EQ(search.windows1252(), nullptr) << pattern;
        EXPECT_EQ(search.filter().leadByte, plain.filter().leadByte) << pattern;
        EXPECT_EQ(search.filter().run, plain.filter().run) << pattern;
        EXPECT_EQ(search.filter().either, plain.filter().either) << pattern;
    }
    ASSERT_NE(SearchPattern("caf\xC3\xA9").windows1252(), nullptr);
    EXPECT_EQ(SearchPattern("caf\xC3\xA9").windows1252()->text(), "caf\xE9");
}

}  // namespace
}  // namespace korvanex::testing
