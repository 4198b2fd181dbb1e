/*
 * Checks two lookups in a list of catalogue descriptions: marking the ones a pattern matches, and
 * finding the first one that begins with typed text. Both tests run a table of inputs against a
 * fixed list and compare positions in it, so the order of the entries is part of the expected
 * results. The pattern lookup heeds letter case unless told otherwise, while the typed one ignores
 * it.
 */
#include "catalogue/entry_marks.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace korvanex::testing {
namespace {

// A thousand entries: "Urlaub 0000" ... "Urlaub 0499", then "Arbeit 0500" ... "Arbeit 0999".
std::vector<std::string> thousandEntries() {
    std::vector<std::string> entries;
    for (int i = 0; i < 1000; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%s %04d", i < 500 ? "Urlaub" : "Arbeit", i);
        entries.emplace_back(text);
    }
    return entries;
}

std::size_t count(const std::vector<bool>& marks) {
    std::size_t n = 0;
    for (const bool marked : marks) {
        n += marked ? 1 : 0;
    }
    return n;
}

TEST(EntryMarks, PatternOverAThousandDescriptionsWithTheSearchOptions) {
    struct Row {
        const char* pattern;
        MatchOptions options;
        std::size_t marked;
        // -1 when nothing is marked.
        int firstMarked;
    };
    const Row rows[] = {
        {"Urlaub*", {}, 500, 0},
        {"urlaub*", {}, 0, -1},  // letters as typed by default
        {"urlaub*", {.ignoreCase = true}, 500, 0},
        {"*9", {}, 271, 9},                   // any "9" anywhere, by the plain rule
        {"*9", {.wholeName = true}, 100, 9},  // only those ending in 9
        {"Arbeit 09??", {}, 100, 900},
        {"0123", {}, 1, 123},  // no wildcard: a part of the name
        {"", {}, 1000, 0},
    };
    const std::vector<std::string> entries = thousandEntries();
    for (const Row& row : rows) {
        const std::vector<bool> marks = descriptionsMatching(entries, row.pattern, row.options);
        ASSERT_EQ(marks.size(), entries.size());
        EXPECT_EQ(count(marks), row.marked) << row.pattern;
        int first = -1;
        for (std::size_t i = 0; i < marks.size() && first < 0; ++i) {
            first = marks[i] ? static_cast<int>(i) : -1;
        }
        EXPECT_EQ(first, row.firstMarked) << row.pattern;
    }
}

TEST(EntryMarks, TypingFindsTheFirstDescriptionBeginningWithIt) {
    const std::vector<std::string> entries = {"Zeta", "Übersicht", "urlaub 98", "Urlaub 99",
                                              "\xdc"
                                              "bungen"};  // Windows-1252 "Übungen"
    struct Row {
        const char* typed;
        std::optional<std::size_t> found;
    };
    const Row rows[] = {
        {"u", 2},
        {"UR", 2},
        {"urlaub 99", 3},
        {"z", 0},
        {"Ü", 1},
        {"üb", 1},
        {"Übu", 4},
        {"eta", std::nullopt},
        {"x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(firstBeginningWith(entries, row.typed), row.found) << row.typed;
    }
}

}  // namespace
}  // namespace korvanex::testing
