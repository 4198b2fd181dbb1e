/*
 * Checks, on fixed sample data, how a disc is matched to its register entry and how a description
 * gets a number when it is already in use. The disc lookup and the check for listed descriptions
 * both read the entries from registered(), so a change there can shift the expectations of both.
 * The numbering rows bring their own sets of taken descriptions and hand them over as a callback.
 */
#include "register/known_disc.h"

#include <gtest/gtest.h>

#include <set>

#include "register/numbered_description.h"

namespace korvanex::testing {
namespace {

// Entries 4 and 5 carry the same identity, so their order matters: swapped, the lookup that
// expects "4" would meet "5" first.
std::vector<RegisterEntry> registered() {
    return {
        {"Alt", "1", "/A.QMV", {}},  // read before identities
        {"Treiber", "2", "/T.QMV", {"TREIBER", "2019-03-01-10-00-00-00"}},
        {"Nur Name", "3", "/N.QMV", {"NURNAME", ""}},  // a label without a UUID
        {"Treiber neu", "4", "/T2.QMV", {"TREIBER", "2021-07-04-12-00-00-00"}},
        {"Doppelt", "5", "/D.QMV", {"TREIBER", "2021-07-04-12-00-00-00"}},
    };
}

TEST(KnownDisc, FindsTheEntryWithTheDiscsUuidAndLabel) {
    struct Row {
        const char* name;
        VolumeIdentity disc;
        const char* expected;  // number text, or nullptr for none
    };
    const Row rows[] = {
        {"same uuid and label", {"TREIBER", "2019-03-01-10-00-00-00"}, "2"},
        {"first of two with one identity", {"TREIBER", "2021-07-04-12-00-00-00"}, "4"},
        {"same uuid, other label", {"ANDERS", "2019-03-01-10-00-00-00"}, nullptr},
        {"label in other case", {"treiber", "2019-03-01-10-00-00-00"}, nullptr},
        {"same label, other uuid", {"TREIBER", "2000-01-01-00-00-00-00"}, nullptr},
        {"label alone names no disc", {"NURNAME", ""}, nullptr},
        {"an empty identity", {"", ""}, nullptr},
    };
    const std::vector<RegisterEntry> entries = registered();
    for (const Row& row : rows) {
        const std::optional<RegisterEntry> found = findKnownDisc(entries, row.disc);
        if (row.expected == nullptr) {
            EXPECT_FALSE(found.has_value()) << row.name;
        } else {
            // ASSERT leaves the test before an empty optional is dereferenced below; the remaining
            // rows then go unchecked.
            ASSERT_TRUE(found.has_value()) << row.name;
            EXPECT_EQ(found->NumberText, row.expected) << row.name;
        }
    }
}

TEST(NumberedDescription, TakesTheFirstFreeNumber) {
    struct Row {
        const char* name;
        std::set<std::string> taken;
        const char* description;
        const char* expected;
    };
    // Suffixes count up from 2: with X, X (2) and X (3) taken the result is X (4). A suffix
    // already in the text is not parsed, so a taken X (2) becomes X (2) (2).
    const Row rows[] = {
        {"free", {"Andere"}, "Treiber-CD", "Treiber-CD"},
        {"taken once", {"Treiber-CD"}, "Treiber-CD", "Treiber-CD (2)"},
        {"gap is filled", {"Treiber-CD", "Treiber-CD (3)"}, "Treiber-CD", "Treiber-CD (2)"},
        {"row of three", {"X", "X (2)", "X (3)"}, "X", "X (4)"},
        {"a numbered one is numbered again", {"X (2)"}, "X (2)", "X (2) (2)"},
        {"empty stays empty", {""}, "", ""},
    };
    for (const Row& row : rows) {
        const auto taken = [&row](const std::string& d) { return row.taken.count(d) != 0; };
        EXPECT_EQ(numberedDescription(row.description, taken), row.expected) << row.name;
    }
}

TEST(NumberedDescription, ListedDescriptionsCompareWithoutAsciiCase) {
    const std::vector<RegisterEntry> entries = registered();
    EXPECT_TRUE(descriptionListed(entries, "treiber"));
    EXPECT_TRUE(descriptionListed(entries, "NUR NAME"));
    // The whole description must match; Treib is only the beginning of two listed ones.
    EXPECT_FALSE(descriptionListed(entries, "Treib"));
    EXPECT_FALSE(descriptionListed(entries, "Treiber (2)"));
}

}  // namespace
}  // namespace korvanex::testing
