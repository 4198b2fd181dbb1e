#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/matcher.h"
#include "catalogue/search_pattern.h"
#include "catalogue/whole_name.h"
#include "platform/text/case_fold.h"

namespace korvanex::testing {
namespace {

constexpr MatchOptions kNone{};
constexpr MatchOptions kCase{.ignoreCase = true};
constexpr MatchOptions kWhole{.wholeName = true};
constexpr MatchOptions kBoth{.ignoreCase = true, .wholeName = true};

struct OptionCase {
    const char* name;
    const char* pattern;
    MatchOptions options;
    bool expected;
};

void PrintTo(const OptionCase& c, std::ostream* out) {
    *out << '"' << c.name << "\" ~ \"" << c.pattern << "\" case " << c.options.ignoreCase
         << " whole " << c.options.wholeName;
}

// True when the unfolded name passes the filter (bytes compared through their partners when
// the filter is caseless).
bool passes(const NamePattern::Filter& f, std::string_view name) {
    auto same = [&](char fromName, char fromFilter) {
        return fromName == fromFilter ||
               (f.caseless && static_cast<unsigned char>(fromName) ==
                                  foldedPartner(static_cast<unsigned char>(fromFilter)));
    };
    const bool leads =
        f.leadByte >= 0 && !name.empty() && same(name[0], static_cast<char>(f.leadByte));
    bool holds = false;
    for (std::size_t at = 0; !f.run.empty() && at + f.run.size() <= name.size() && !holds; ++at) {
        holds = true;
        for (std::size_t i = 0; i < f.run.size() && holds; ++i)
            holds = same(name[at + i], f.run[i]);
    }
    if (f.either)
        return (f.leadByte < 0 && f.run.empty()) || leads || holds;
    return (f.leadByte < 0 || leads) && (f.run.empty() || holds);
}

class OptionTable : public ::testing::TestWithParam<OptionCase> {};

// Names as catalogues hold them (ASCII letters in lower case, other letters as on the disc),
// the prepared pattern agreeing with MatchName, and a matching name passing the filter.
TEST_P(OptionTable, Matches) {
    const OptionCase& c = GetParam();
    EXPECT_EQ(MatchName(c.name, c.pattern, c.options), c.expected);
    const NamePattern prepared(c.pattern, c.options);
    EXPECT_EQ(prepared.matches(c.name), c.expected);
    if (c.expected) {
        EXPECT_TRUE(passes(prepared.filter(), c.name));
    }
}

#define UE_UTF8 "\xC3\x9C"  // Ü
#define ue_utf8 "\xC3\xBC"  // ü
#define UE_1252 "\xDC"
#define ue_1252 "\xFC"

INSTANTIATE_TEST_SUITE_P(
    IgnoreCase, OptionTable,
    ::testing::Values(
        OptionCase{"x.txt", "*.TXT", kNone, false}, OptionCase{"x.txt", "*.TXT", kCase, true},
        OptionCase{UE_UTF8 "bersicht.txt", ue_utf8 "bersicht*", kNone, false},
        OptionCase{UE_UTF8 "bersicht.txt", ue_utf8 "bersicht*", kCase, true},
        OptionCase{UE_UTF8 "bersicht.txt", UE_UTF8 "BERSICHT*", kCase, true},
        OptionCase{UE_1252 "bersicht.txt", ue_1252 "bersicht*", kCase, true},
        OptionCase{UE_1252 "bersicht.txt", UE_1252 "BERSICHT*", kCase, true},
        OptionCase{"gr" ue_utf8 "n.doc", "GR" UE_UTF8 "N", kCase, true},
        // À..Þ and à..þ, not × and ÷, not ß.
        OptionCase{"\xC3\x80"
                   "\xC3\x9E",
                   "\xC3\xA0\xC3\xBE", kCase, true},
        OptionCase{"a\xC3\x97"
                   "b",
                   "a\xC3\xB7"
                   "b",
                   kCase, false},
        OptionCase{"\xDF", "ss", kCase, false},
        // Member names with their folders; the substring step still holds.
        OptionCase{"dokumente/" UE_UTF8 "bersicht.txt", "*" UE_UTF8 "BERSICHT.*", kCase, true},
        OptionCase{"dokumente/readme.txt", "DOKUMENTE/", kCase, true},
        OptionCase{"readme.txt", "README", kCase, true},
        OptionCase{"readme.txt", "LIES", kCase, false},
        // Wildcard bytes in a name are not letters: no substring test, as without the option.
        OptionCase{"WHAT?.txt", "what", kCase, false}));

INSTANTIATE_TEST_SUITE_P(
    WholeName, OptionTable,
    ::testing::Values(
        OptionCase{"main.c", "*.c", kWhole, true},
        OptionCase{"quellen/main.c", "*.c", kWhole, true},
        OptionCase{"brief.doc", "*.c", kNone, true}, OptionCase{"brief.doc", "*.c", kWhole, false},
        OptionCase{"kosten.csv", "*.c", kWhole, false},
        OptionCase{"main.c.orig", "*.c", kWhole, false},
        OptionCase{"x.txt.bak", "*.txt", kWhole, false},
        // The last part of a member, or the whole path.
        OptionCase{"quellen/main.c", "m*.c", kWhole, true},
        OptionCase{"quellen/main.c", "q*.c", kWhole, true},
        OptionCase{"quellen/main.c", "quellen/*", kWhole, true},
        OptionCase{"a/b/c.txt", "b/*", kWhole, false},
        OptionCase{"a/b/c.txt", "?.txt", kWhole, true}, OptionCase{"abc", "a?c", kWhole, true},
        OptionCase{"abxc", "a?c", kNone, true}, OptionCase{"abxc", "a?c", kWhole, false},
        OptionCase{"ab", "a?b", kWhole, false}, OptionCase{"aXbXc", "*X*c", kWhole, true},
        OptionCase{"aXbXcd", "*X*c", kWhole, false},
        // Without wildcards the rule stays: contained, or a common start and the rest later.
        OptionCase{"quellen/main.c", "main.c", kWhole, true}, OptionCase{"axb", "ab", kWhole, true},
        // "*" and "*.*" keep finding every name.
        OptionCase{"readme", "*.*", kWhole, true}, OptionCase{"", "*", kWhole, true},
        OptionCase{"", "?", kWhole, false}, OptionCase{"", "**", kWhole, true},
        OptionCase{"readme", "*.", kWhole, false}, OptionCase{"what?.txt", "*?.txt", kWhole, true},
        // Both options.
        OptionCase{"quellen/" UE_1252 "bersicht.c", ue_utf8 "*.C", kBoth, false},
        OptionCase{"quellen/" UE_1252 "bersicht.c", ue_1252 "*.C", kBoth, true},
        OptionCase{"Quellen/Main.C", "MAIN.?", kBoth, true},
        OptionCase{"Quellen/Main.C", "MAIN.?", kWhole, false},
        // "?" takes one byte: ü is two in UTF-8, one in Windows-1252.
        OptionCase{"gr" ue_utf8 "n.doc", "GR?N.DOC", kBoth, false},
        OptionCase{"gr" ue_1252 "n.doc", "GR?N.DOC", kBoth, true}));

// Patterns from the pattern box come as UTF-8 and match both encodings of a name.
TEST(SearchPatternOptions, FoldsBothForms) {
    for (const char* name : {UE_UTF8 "bersicht.txt", UE_1252 "bersicht.txt", ue_utf8 "bersicht.txt",
                             ue_1252 "bersicht.txt"}) {
        for (const char* pattern : {ue_utf8 "bersicht*", UE_UTF8 "BERSICHT*"}) {
            EXPECT_TRUE(SearchPattern(pattern, kCase).matches(name)) << pattern << " " << name;
            EXPECT_TRUE(SearchPattern(pattern, kBoth).matches(name)) << pattern << " " << name;
        }
    }
    EXPECT_FALSE(SearchPattern(ue_utf8 "bersicht*", kNone).matches(UE_1252 "bersicht.txt"));
    const SearchPattern both(UE_UTF8 "BERSICHT*", kCase);
    ASSERT_NE(both.windows1252(), nullptr);
    EXPECT_EQ(both.windows1252()->text(), ue_1252 "bersicht*");
    EXPECT_TRUE(both.filter().caseless);
    EXPECT_FALSE(SearchPattern(UE_UTF8 "BERSICHT*", kNone).filter().caseless);
}

// The shell's rule written down recursively, for the texts below.
bool shellRule(std::string_view t, std::string_view p) {
    if (p.empty())
        return t.empty();
    if (p[0] == '*')
        return shellRule(t, p.substr(1)) || (!t.empty() && shellRule(t.substr(1), p));
    return !t.empty() && (p[0] == '?' || p[0] == t[0]) && shellRule(t.substr(1), p.substr(1));
}

std::vector<std::string> allTexts(std::string_view alphabet, std::size_t maxLength) {
    std::vector<std::string> texts{""};
    for (std::size_t begin = 0; begin < texts.size(); ++begin) {
        if (texts[begin].size() == maxLength)
            continue;
        for (char c : alphabet)
            texts.push_back(texts[begin] + c);
    }
    return texts;
}

// Every short pattern against every short name, slashes, capitals and a two-byte letter among
// them: the prepared pattern agrees with MatchName, whole-name matching with the shell's rule
// on the name or its last part, and every match passes the filter the reader skips lines by.
TEST(MatchOptions, AgreeOnShortTexts) {
    const std::vector<std::string> names = allTexts("aA/*\xC3\x9C", 4);
    const std::vector<std::string> patterns = allTexts("aA/*?\xC3\xBC", 3);
    std::size_t failures = 0;
    for (const MatchOptions& options : {kNone, kCase, kWhole, kBoth}) {
        for (const std::string& pattern : patterns) {
            const NamePattern prepared(pattern, options);
            for (const std::string& name : names) {
                const bool expected = MatchName(name, pattern, options);
                bool ok = prepared.matches(name) == expected;
                if (expected)
                    ok &= passes(prepared.filter(), name);
                if (options.wholeName && pattern.find_first_of("*?") != std::string::npos &&
                    pattern != "*") {
                    std::string n = name;
                    std::string p = pattern;
                    if (options.ignoreCase) {
                        n = foldLetterCase(n);
                        p = foldLetterCase(p);
                    }
                    const std::size_t slash = n.rfind('/');
                    ok &= expected == (shellRule(n, p) ||
                                       (slash != std::string::npos &&
                                        shellRule(std::string_view(n).substr(slash + 1), p)));
                }
                if (!ok && ++failures <= 10) {
                    ADD_FAILURE() << "name \"" << name << "\" pattern \"" << pattern << "\" case "
                                  << options.ignoreCase << " whole " << options.wholeName
                                  << ": MatchName " << expected;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0u);
}

// Every byte at every place of a longer name, where the prepared pattern looks for capitals
// eight bytes at a time before it folds.
TEST(MatchOptions, FoldsEveryCapitalAtEveryPlaceOfALongName) {
    for (int b = 1; b < 256; ++b) {
        for (std::size_t at = 0; at < 20; ++at) {
            std::string name(20, 'x');
            name[at] = static_cast<char>(b);
            const std::string pattern = "*" + foldLetterCase(std::string(1, name[at])) + "*";
            ASSERT_TRUE(NamePattern(pattern, kCase).matches(name)) << b << " at " << at;
            ASSERT_TRUE(NamePattern(pattern, kBoth).matches(name)) << b << " at " << at;
        }
    }
}

TEST(MatchOptions, CutBeforeFolding) {
    // The 256th byte is cut off, so the pair 0xC3 0x9C is split and 0xC3 folds as Ã.
    const std::string name = std::string(254, 'a') + "\xC3\x9C";
    EXPECT_TRUE(MatchName(name, "*\xE3", kCase));
    EXPECT_TRUE(NamePattern("*\xE3", kCase).matches(name));
    EXPECT_FALSE(MatchName(name, "*\xC3\xBC", kCase));
    EXPECT_TRUE(MatchName(std::string(300, 'A'), std::string(255, 'a') + "B", kBoth));
}

}  // namespace
}  // namespace korvanex::testing
