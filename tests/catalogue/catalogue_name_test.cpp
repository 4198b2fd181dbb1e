/*
 * Checks how a catalogue's file path is made, either from a path that was picked or from a folder
 * and a disc's description, and which descriptions can serve as a file name.
 */
#include "catalogue/catalogue_name.h"

#include <gtest/gtest.h>

namespace korvanex::testing {
namespace {

TEST(CatalogueName, ExtensionIsAddedOnlyWhereTheNameHasNone) {
    struct Row {
        const char* chosen;
        const char* used;
    };
    const Row rows[] = {
        {"/home/anna/BACKUP", "/home/anna/BACKUP.qmv"},
        {"/home/anna/NOTES.TXT", "/home/anna/NOTES.TXT"},
        {"/home/anna.b/BACKUP", "/home/anna.b/BACKUP.qmv"},  // a dot in a folder is no extension
        {"/home/anna/.hidden", "/home/anna/.hidden"},
        {"NAME", "NAME.qmv"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(withCatalogueExtension(row.chosen), row.used) << row.chosen;
    }
}

TEST(CatalogueName, FileNameKeepsTheDescriptionUntrimmed) {
    EXPECT_EQ(catalogueFileName("/opt/korvanex", " MY DISC "), "/opt/korvanex/ MY DISC .qmv");
    EXPECT_EQ(catalogueFileName("/", "X"), "/X.qmv");
    EXPECT_TRUE(descriptionNamesAFile(" A "));
    EXPECT_FALSE(descriptionNamesAFile(""));
    EXPECT_FALSE(descriptionNamesAFile("A/B"));
    // The length is given because a string built from the literal alone would end at the zero byte
    // and test plain "A", which is accepted.
    EXPECT_FALSE(descriptionNamesAFile(std::string("A\0B", 3)));  // would name the file "A"
}

}  // namespace
}  // namespace korvanex::testing
