#include "platform/text/case_fold.h"

#include <gtest/gtest.h>

#include <string>

namespace korvanex::testing {
namespace {

// Capitals and their small letters in both encodings; what is not a letter stays.
TEST(CaseFold, FoldsCapitalsInBothEncodings) {
    struct Row {
        const char* text;
        const char* folded;
    };
    const Row rows[] = {
        {"README.TXT", "readme.txt"},
        {"@[`{", "@[`{"},  // next to A-Z and a-z
        {"\xC3\x9C"
         "BERSICHT",
         "\xC3\xBC"
         "bersicht"},  // UTF-8 Ü
        {"\xC3\xBC"
         "bersicht",
         "\xC3\xBC"
         "bersicht"},  // UTF-8 ü stays
        {"\xDC"
         "BERSICHT",
         "\xFC"
         "bersicht"},  // Windows-1252 Ü
        {"\xC3\x80\xC3\x9E\xC3\x97\xC3\x9F", "\xC3\xA0\xC3\xBE\xC3\x97\xC3\x9F"},  // À Þ × ß
        {"\xC0\xDE\xD7\xDF", "\xE0\xFE\xD7\xDF"},  // the same in Windows-1252
        {"\xC3"
         "X",
         "\xE3"
         "x"},                             // Windows-1252 Ã, not a pair
        {"\xC3", "\xE3"},                  // Ã at the end
        {"\xC4\xD6\xDC", "\xE4\xF6\xFC"},  // ÄÖÜ in Windows-1252
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},  // € in UTF-8 stays
        {"a*?\0B", "a*?\0b"},
    };
    for (const Row& row : rows) {
        const std::string text(row.text, std::char_traits<char>::length(row.text));
        EXPECT_EQ(foldLetterCase(text), row.folded) << row.text;
    }
    EXPECT_EQ(foldLetterCase(std::string("A\0B", 3)), std::string("a\0b", 3));
}

// The prefilter's promise: every byte of a text is its folded byte or that byte's partner, for
// every pair of bytes (a pair decides how 0xC3 folds) and at the end of a text.
TEST(CaseFold, EveryByteIsItsFoldedByteOrItsPartner) {
    for (int a = 0; a < 256; ++a) {
        for (int b = -1; b < 256; ++b) {
            std::string text(1, static_cast<char>(a));
            if (b >= 0)
                text += static_cast<char>(b);
            const std::string folded = foldLetterCase(text);
            ASSERT_EQ(folded.size(), text.size());
            for (std::size_t i = 0; i < text.size(); ++i) {
                const auto f = static_cast<unsigned char>(folded[i]);
                const bool wildcardOrAscii = f < 0x80;
                ASSERT_EQ(wildcardOrAscii, static_cast<unsigned char>(text[i]) < 0x80);
                ASSERT_TRUE(text[i] == folded[i] ||
                            static_cast<unsigned char>(text[i]) == foldedPartner(f))
                    << std::hex << a << ' ' << b << " at " << i;
            }
            // Folding twice changes nothing more.
            ASSERT_EQ(foldLetterCase(folded), folded) << std::hex << a << ' ' << b;
        }
    }
}

}  // namespace
}  // namespace korvanex::testing
