/*
 * Checks MatchName, NamePattern and MatchRest against a slow recursive oracle. A hand-written
 * table fixes the expected answers and holds the oracle to them too; the later tests then take the
 * oracle's word for all short texts and for seeded random long ones. MatchName and NamePattern cut
 * both texts at a length limit and at a NUL, while MatchRest and the oracle take them whole.
 */
#include "catalogue/matcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace korvanex::testing {
namespace {

// The matching rule written down step by step, recursion and all. Results are cached per pair
// of rests (both are always suffixes of the starting texts), which changes only the running
// time, so long inputs stay affordable.
class RuleOracle {
public:
    bool operator()(std::string_view name, std::string_view pattern) {
        m_name = name;
        m_pattern = pattern;
        // One cell for each pair of rest lengths, empty rests included: "az" against "a?z" needs 3
        // * 4 = 12. Refilled on every call, as answers for earlier texts do not carry over.
        m_memo.assign((name.size() + 1) * (pattern.size() + 1), -1);
        return rest(name, pattern);
    }

private:
    static bool hasWildcards(std::string_view text) {
        return text.find_first_of("*?") != std::string_view::npos;
    }

    bool rest(std::string_view n, std::string_view p) {
        // The two lengths identify the rests. For "az" against "a?z" the full texts land at 2 * 4
        // + 3 = 11, the last cell. The reference stays valid through the recursion, since only
        // operator() resizes the table.
        signed char& memo = m_memo[n.size() * (m_pattern.size() + 1) + p.size()];
        if (memo < 0)
            memo = step(n, p) ? 1 : 0;
        return memo == 1;
    }

    bool step(std::string_view n, std::string_view p) {
        // Tested before the empty name, so "" matches "*". It applies to every rest: "readme"
        // matches "read*.*" once "me" is left.
        if (p == "*.*" || p == "*")
            return true;
        // A rest of the name without wildcards need only hold the rest of the pattern. "axb"
        // matches "ab": after the a, "xb" holds "b". The empty pattern is kept out, since find
        // would report it in every name.
        if (!hasWildcards(n) && !p.empty() && n.find(p) != std::string_view::npos)
            return true;
        // The steps below need n[0]. A leftover pattern fails, even one of stars alone: "abz"
        // against "abz**" ends with "" against "**".
        if (n.empty())
            return p.empty();
        if (p.empty())
            return false;
        // The star takes nothing and goes, or takes one byte and stays. Either way one text gets
        // shorter, so the recursion ends.
        if (p[0] == '*')
            return rest(n, p.substr(1)) || rest(n.substr(1), p);
        if (p[0] == '?' || p[0] == n[0])
            return rest(n.substr(1), p.substr(1));
        return false;
    }

    std::string_view m_name;
    std::string_view m_pattern;
    // -1 is not yet known, 0 no, 1 yes. Plain char may be unsigned, and then the test for a
    // negative cell would never hold.
    std::vector<signed char> m_memo;
};

struct MatchCase {
    const char* name;
    const char* pattern;
    bool expected;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << '"' << c.name << "\" ~ \"" << c.pattern << '"';
}

class MatchTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTable, AgreesWithRule) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(MatchName(c.name, c.pattern), c.expected);
    EXPECT_EQ(NamePattern(c.pattern).matches(c.name), c.expected);
    // The oracle must pass the table as well, since the generated tests below have no other source
    // of expected answers.
    EXPECT_EQ(RuleOracle()(c.name, c.pattern), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, MatchTable,
    ::testing::Values(
        MatchCase{"readme.txt", "*.*", true}, MatchCase{"readme", "*.*", true},
        MatchCase{"", "*", true}, MatchCase{"readme.txt", "me.t", true},
        MatchCase{"readme.txt", "txt", true}, MatchCase{"readme.txt", "*.txt", true},
        MatchCase{"readme.txt.bak", "*.txt", true}, MatchCase{"notes.doc", "*.txt", false},
        MatchCase{"readme.txt", "r*.txt", true}, MatchCase{"areadme.txt", "r*.txt", false},
        MatchCase{"readme", "read*.*", true}, MatchCase{"abz", "a?z", true},
        MatchCase{"abxz", "a?z", true}, MatchCase{"xabz", "a?z", false},
        MatchCase{"az", "a?z", false}, MatchCase{"axb", "ab", true}, MatchCase{"baz", "abz", false},
        MatchCase{"readme.txt", "README", false}, MatchCase{"docs/readme.txt", "readme", true},
        MatchCase{"docs/readme.txt", "*.txt", true}, MatchCase{"abz", "abz*", true},
        MatchCase{"abz", "abz**", false}, MatchCase{"ba", "*b", true},
        MatchCase{"setup.exe", "e*e", false}, MatchCase{"what?.txt", "what", false},
        MatchCase{"readme.txt", "", false}, MatchCase{"", "", true},
        // A split literal tail: ".t" at the start of a rest, "xt" later on.
        MatchCase{".tAxt", "*.txt", true}, MatchCase{"paket.zip", "*paket*", true},
        MatchCase{"pake.zip", "*paket*", false},
        MatchCase{"a*b", "*b", true},  // the wildcard-free rest "b" holds "b"
        MatchCase{"*ab", "ab", false}, MatchCase{"", "?", false}, MatchCase{"", "**", false},
        MatchCase{"x", "**.*", true}, MatchCase{"", "**.*", false}));

TEST(MatchName, CutsAt255BytesAndAtNul) {
    const std::string a255(255, 'a');
    EXPECT_TRUE(MatchName(a255 + "z", a255 + "y"));
    EXPECT_TRUE(NamePattern(a255 + "y").matches(a255 + "z"));
    // MatchRest is the uncut step: there the last bytes differ.
    EXPECT_FALSE(MatchRest(a255 + "z", a255 + "y"));

    using namespace std::string_literals;
    EXPECT_FALSE(MatchName("ab\0c"s, "*c"));  // the name ends before c
    EXPECT_TRUE(MatchRest("ab\0c"s, "*c"));
    EXPECT_TRUE(MatchName("xyz", "xyz\0abc"s));  // the pattern ends before the NUL
    EXPECT_TRUE(NamePattern("xyz\0abc"s).matches("xyz"));
    EXPECT_FALSE(MatchRest("xyz", "xyz\0abc"s));
}

TEST(MatchName, ManyStarsWithoutBacktracking) {
    std::string pattern;
    for (int i = 0; i < 60; ++i)
        pattern += "*a";
    pattern += "b";
    // The pattern needs 60 a's and then a b. With no b in the name, trying every way to share 255
    // a's among 60 stars would not end in useful time.
    EXPECT_FALSE(MatchName(std::string(255, 'a'), pattern));
    EXPECT_TRUE(MatchName(std::string(254, 'a') + "b", pattern));
    EXPECT_FALSE(MatchName(std::string(59, 'a') + "b", pattern));
    EXPECT_TRUE(MatchName(std::string(60, 'a') + "b", pattern));
}

TEST(HasWildcards, FindsAsteriskAndQuestionMark) {
    EXPECT_FALSE(HasWildcards(""));
    EXPECT_FALSE(HasWildcards("readme.txt"));
    EXPECT_TRUE(HasWildcards("what?.txt"));
    EXPECT_TRUE(HasWildcards("a*"));
}

// Every text over the alphabet up to maxLength.
std::vector<std::string> allTexts(std::string_view alphabet, std::size_t maxLength) {
    std::vector<std::string> texts{""};
    // The vector grows while it is walked, so the loop goes by index and reads size() anew;
    // push_back may invalidate iterators. Over "ab" up to length 2 it gives "", a, b, aa, ab, ba,
    // bb.
    for (std::size_t begin = 0; begin < texts.size(); ++begin) {
        if (texts[begin].size() == maxLength)
            continue;
        for (char c : alphabet)
            texts.push_back(texts[begin] + c);
    }
    return texts;
}

// Every pattern up to five bytes against every name up to four bytes over an alphabet that
// holds both wildcards and the full stop, then random pairs a little longer.
TEST(MatchName, AgreesWithRuleOnShortTexts) {
    const std::string_view alphabet = "ab.*?";
    const std::vector<std::string> names = allTexts(alphabet, 4);
    const std::vector<std::string> patterns = allTexts(alphabet, 5);
    RuleOracle oracle;
    std::size_t mismatches = 0;
    auto check = [&](const std::string& name, const std::string& pattern,
                     const NamePattern& compiled) {
        const bool expected = oracle(name, pattern);
        const int required = compiled.requiredByte();
        // A negative value means that no byte is required. Otherwise a name without the byte must
        // not match; for names the rule rejects there is nothing to check.
        if (expected && required >= 0 &&
            name.find(static_cast<char>(required)) == std::string::npos) {
            ADD_FAILURE() << "name \"" << name << "\" matches \"" << pattern << "\" without byte "
                          << static_cast<char>(required);
        }
        if (MatchName(name, pattern) == expected && compiled.matches(name) == expected)
            return;
        if (++mismatches <= 10) {
            ADD_FAILURE() << "name \"" << name << "\" pattern \"" << pattern << "\": expected "
                          << expected;
        }
    };
    for (const std::string& pattern : patterns) {
        // One object serves all names in turn, so a match that left state behind would show up.
        const NamePattern compiled(pattern);
        for (const std::string& name : names)
            check(name, pattern, compiled);
    }
    std::mt19937 random(7);
    auto pick = [&](std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 200000; ++round) {
        const std::string pattern = pick(5 + random() % 5);
        check(pick(5 + random() % 5), pattern, NamePattern(pattern));
    }
    EXPECT_EQ(mismatches, 0u);
}

// Long names (several bitset words, and past the inline storage for the uncut step) against
// patterns with few stars, so that the pairs stay close to hits.
TEST(MatchRest, AgreesWithRuleOnLongRandomTexts) {
    std::mt19937 random(20240611);
    auto pick = [&](std::string_view alphabet, std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            text += alphabet[std::uniform_int_distribution<std::size_t>(
                0, alphabet.size() - 1)(random)];
        }
        return text;
    };
    RuleOracle oracle;
    for (int round = 0; round < 1500; ++round) {
        const std::size_t nameLength = std::uniform_int_distribution<std::size_t>(0, 600)(random);
        // A question mark in the name switches the containment test off for the rests that still
        // hold it, so every fifth round can take that path.
        std::string name = pick(round % 5 == 0 ? "ab.?" : "ab.", nameLength);
        std::string pattern = pick("ab.", std::uniform_int_distribution<int>(0, 3)(random));
        const int pieces = std::uniform_int_distribution<int>(1, 3)(random);
        for (int i = 0; i < pieces; ++i) {
            pattern += "*?"[std::uniform_int_distribution<int>(0, 1)(random)];
            pattern += pick("ab.", std::uniform_int_distribution<int>(0, 70)(random));
        }
        // The back half may begin inside a literal piece and may hold no wildcard at all.
        if (round % 3 == 0)
            pattern = pattern.substr(pattern.size() / 2);
        ASSERT_EQ(MatchRest(name, pattern), oracle(name, pattern))
            << "name " << name << "\npattern " << pattern;
        // NamePattern cuts by itself and the oracle does not, so the oracle gets texts already cut
        // to the limit.
        const std::string_view cutName = std::string_view(name).substr(0, kMatchLimit);
        const std::string_view cutPattern = std::string_view(pattern).substr(0, kMatchLimit);
        ASSERT_EQ(NamePattern(pattern).matches(name), oracle(cutName, cutPattern))
            << "name " << name << "\npattern " << pattern;
    }
}

}  // namespace
}  // namespace korvanex::testing
