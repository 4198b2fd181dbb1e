// The catalogue list's items without a window: each item's data and mark stay together through
// loading, marking, renaming and handing the marked ones to a search run.

#include "search_window/catalogue_list_entries.h"

#include <gtest/gtest.h>

namespace korvanex::testing {
namespace {

// label|uuid|description of a wanted disc.
std::string text(const DiscWanted& disc) {
    return disc.label + "|" + disc.uuid + "|" + disc.description;
}

class CatalogueListEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.load({{"Urlaub", "1", "/U.QMV", {"URLAUB", "UUID-U"}},
                   {"Treiber", "3", "/T.QMV", {}},
                   {"Fotos", "7", "/F.QMV", {"", "UUID-F"}}});
    }
    CatalogueListEntries list;
};

TEST_F(CatalogueListEntriesTest, LoadsInRegisterOrderEveryItemMarked) {
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.descriptions(), (std::vector<std::string>{"Urlaub", "Treiber", "Fotos"}));
    EXPECT_EQ(list.catalogPaths(), (std::vector<std::string>{"/U.QMV", "/T.QMV", "/F.QMV"}));
    EXPECT_EQ(list.entryNumbers(), (std::vector<std::string>{"1", "3", "7"}));
    EXPECT_EQ(list.markedCount(), 3u);
    EXPECT_EQ(text(list.disc(2)), "|UUID-F|Fotos");

    list.setAllMarked(false);
    list.load({{"Neu", "2", "/N.QMV", {}}});
    EXPECT_EQ(list.markedIndexes(), (std::vector<std::size_t>{0}))
        << "a reload marks every item again";
}

// A run takes the marked items only, each with its own path, description and disc, in list
// order; a rename is part of the item and unmarks it.
TEST_F(CatalogueListEntriesTest, TheRunTakesEachMarkedItemWhole) {
    list.setMarked(0, false);
    list.rename(2, "Fotos 2001");
    list.setMarked(1, true);
    EXPECT_EQ(list.markedIndexes(), (std::vector<std::size_t>{1}));
    list.setMarked(2, true);

    const CatalogueListEntries::Run run = list.markedForRun();
    ASSERT_EQ(run.catalogues.size(), 2u);
    EXPECT_EQ(run.catalogues[0].path, "/T.QMV");
    EXPECT_EQ(run.catalogues[1].path, "/F.QMV");
    EXPECT_EQ(run.catalogues[1].description, "Fotos 2001");
    EXPECT_EQ(run.descriptions, (std::vector<std::string>{"Treiber", "Fotos 2001"}));
    EXPECT_EQ(text(run.discs[0]), "||Treiber");
    EXPECT_EQ(text(run.discs[1]), "|UUID-F|Fotos 2001");
}

TEST_F(CatalogueListEntriesTest, MarksFromTheListBoxOnlyWhenTheyFitTheItems) {
    list.setMarks({false, true, false});
    EXPECT_EQ(list.markedIndexes(), (std::vector<std::size_t>{1}));
    list.setMarks({true});  // a list box of another length: not this list's marks
    EXPECT_EQ(list.markedIndexes(), (std::vector<std::size_t>{1}));
}

}  // namespace
}  // namespace korvanex::testing
