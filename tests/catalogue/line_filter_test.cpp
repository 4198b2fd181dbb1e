// The reader's filters against the plain matching rule: every name that MatchName accepts
// holds one of the filter's needles. Names are drawn from a small alphabet around each
// pattern's own bytes, so that the rule's less obvious matches (a leading part here, the rest
// later) turn up often.
#include "catalogue/line_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "catalogue/matcher.h"
#include "catalogue/search_pattern.h"
#include "platform/text/case_fold.h"

namespace korvanex::testing {
namespace {

bool holdsNeedle(const LineFilter& filter, std::string name) {
    if (filter.everyLine)
        return true;
    if (filter.caseless)
        name = foldLetterCase(name);
    for (const LineNeedle& needle : filter.needles) {
        if (needle.atNameStart ? name.starts_with(needle.bytes)
                               : name.find(needle.bytes) != std::string::npos)
            return true;
    }
    return false;
}

// A random name made of pieces of the pattern and a few other bytes.
std::string randomName(std::mt19937& random, const std::string& pattern) {
    const std::string others = "xA.";
    std::uniform_int_distribution<int> pieces(0, 5);
    std::uniform_int_distribution<std::size_t> at(0, pattern.size());
    std::uniform_int_distribution<std::size_t> other(0, others.size() - 1);
    std::string name;
    for (int n = pieces(random); n > 0; --n) {
        if (random() % 3 == 0) {
            name += others[other(random)];
            continue;
        }
        std::size_t from = at(random);
        std::size_t to = at(random);
        if (from > to)
            std::swap(from, to);
        name += pattern.substr(from, to - from);
    }
    return name;
}

const char* const kPatterns[] = {"readme",  "*.txt",  "file_9*",  "*_7_42.dat", "einzelstueck.txt",
                                 "*paket*", "r*.txt", "read*.*",  "*.t?t",      "a?z",
                                 "ab",      "x",      "*a*b.t?t", "e*e",        "abz**",
                                 "*b",      "?eadme", "r?ad*",    "*me.t*",     "rr",
                                 "a*",      "**",     "*?",       "?",          "*.*x",
                                 "a*.*",    "*x*.*",  "ab?",      "aba",        "aab*aab",
                                 "*abab",   "?*?a",   "a**b",     "x.x.x"};

TEST(LineFilter, EveryMatchHoldsANeedle) {
    std::mt19937 random(19);
    for (const char* pattern : kPatterns) {
        const LineFilter filter = plainLineFilter(pattern);
        int matches = 0;
        for (int i = 0; i < 20000; ++i) {
            const std::string name = randomName(random, pattern);
            if (!MatchName(name, pattern))
                continue;
            ++matches;
            ASSERT_TRUE(holdsNeedle(filter, name)) << "pattern " << pattern << " name " << name;
        }
        EXPECT_GT(matches, 0) << pattern;
    }
}

// The filter's choices: one required run, or the two overlapping parts of a wildcard-free
// tail; runs that the name starts with are looked for only there.
TEST(LineFilter, NeedlesByPatternShape) {
    const struct {
        const char* pattern;
        std::vector<LineNeedle> needles;
        bool everyLine;
    } cases[] = {
        {"*", {}, true},
        {"*.*", {}, true},
        {"", {}, true},
        {"file_9*", {{"file_9", true}}, false},  // taken byte by byte from the name's start
        {"read*.*", {{"read", true}}, false},    // the closing "*.*" asks for nothing
        {"*a*b.t?t", {{"b.t"}}, false},          // the rarest of the required runs
    };
    for (const auto& c : cases) {
        const LineFilter filter = plainLineFilter(c.pattern);
        EXPECT_EQ(filter.everyLine, c.everyLine) << c.pattern;
        EXPECT_EQ(filter.needles, c.needles) << c.pattern;
    }
    // A tail is split in two parts that share a byte: its start, and the rest from the byte
    // before the split on. Only a tail that is the whole pattern starts the name.
    for (const char* pattern : {"*_7_42.dat", "einzelstueck.txt", "readme", "*.txt"}) {
        const LineFilter filter = plainLineFilter(pattern);
        ASSERT_EQ(filter.needles.size(), 2u) << pattern;
        const std::string tail = std::string(pattern).substr(pattern[0] == '*');
        const LineNeedle& head = filter.needles[0];
        const LineNeedle& rest = filter.needles[1];
        EXPECT_TRUE(tail.starts_with(head.bytes)) << pattern;
        EXPECT_TRUE(tail.ends_with(rest.bytes)) << pattern;
        EXPECT_EQ(head.bytes.size() + rest.bytes.size(), tail.size() + 1) << pattern;
        EXPECT_EQ(head.atNameStart, pattern[0] != '*') << pattern;
        EXPECT_FALSE(rest.atNameStart) << pattern;
    }
}

// The places a scan tests first lie inside the needle and are two, once it has two bytes;
// with a measured pair that is rare, they are that pair.
TEST(LineFilter, ScanPlacesLieInTheNeedle) {
    for (const char* needle :
         {"t", "xt", "txt", ".txt", "_7_42.dat", "eeee", "\xc3\xa4rger", "ZZ"}) {
        const auto [first, second] = scanPlaces(needle);
        const std::size_t size = std::string_view(needle).size();
        EXPECT_LT(first, size) << needle;
        EXPECT_LT(second, size) << needle;
        EXPECT_EQ(first == second, size == 1) << needle;
    }
    // "tx" is far rarer in file names than "xt" (next, text, ...).
    EXPECT_EQ(scanPlaces("txt"), std::make_pair(std::size_t{0}, std::size_t{1}));
}

// The search pattern's filter: both encodings' needles for a non-ASCII pattern, folded ones
// when letter case is ignored; each still lets every match through.
TEST(LineFilter, SearchPatternFormsAndOptions) {
    const std::string utf8 =
        "\xc3\xbc"  // ü
        "ber*.txt";
    const SearchPattern both(utf8);
    ASSERT_NE(both.windows1252(), nullptr);
    EXPECT_TRUE(holdsNeedle(both.lineFilter(),
                            "\xc3\xbc"
                            "ber.txt"));
    EXPECT_TRUE(holdsNeedle(both.lineFilter(),
                            "\xfc"
                            "ber.txt"));

    const SearchPattern caseless("*README*", MatchOptions{.ignoreCase = true});
    EXPECT_TRUE(caseless.lineFilter().caseless);
    for (const char* name : {"readme.txt", "ReadMe", "xREADMEx"}) {
        ASSERT_TRUE(caseless.matches(name)) << name;
        EXPECT_TRUE(holdsNeedle(caseless.lineFilter(), name)) << name;
    }
}

}  // namespace
}  // namespace korvanex::testing
