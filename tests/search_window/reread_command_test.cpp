// "Neu einlesen..." of the catalogue list: the entry's disc is found as "Ordner öffnen" finds
// it, and the read-CD window is asked to read that drive into that entry.

#include <QAction>
#include <QListWidget>

#include "platform/drives/static_drive_table.h"
#include "search_window_fixture.h"

namespace korvanex::testing {
namespace {

TEST_F(SearchWindowTest, RereadHandsTheEntryAndTheDriveHoldingItsDiscToTheReadCdWindow) {
    registerCatalogues({"Eins", "Treiber", "Drei"}, {folder("D:\\"), file("a.txt")},
                       "[CDVolumes]\r\nCDVolume2=TREIBER|2019-03-01-10-00-00-00");
    // D: also holds a disc, but with another label and stamp. Only E: matches CDVolume2 in both,
    // so taking the first optical drive would fail the test.
    StaticDriveTable drives({{'C', DriveType::Fixed, "/", "", ""},
                             {'D', DriveType::CdRom, "/media/u/ANDERE", "ANDERE", "", "optical:sr0",
                              3, "2000-01-01-00-00-00-00"},
                             {'E', DriveType::CdRom, "/mnt/t", "TREIBER", "", "/t.iso\n/mnt/t", 4,
                              "2019-03-01-10-00-00-00"}});
    setDriveTable(&drives);
    TSearchForm& w = openWindow();
    std::vector<std::pair<RegisterEntry, Drive>> asked;
    w.setRereadLauncher([&asked](const RegisterEntry& entry, const Drive& drive) {
        asked.emplace_back(entry, drive);
    });

    // NoUpdate moves the current row without touching the selection, which is why three entries
    // are still marked at the end.
    w.ListBox1->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    w.PopupMenu1Popup();
    EXPECT_TRUE(w.NeuEinlesen1->isEnabled());
    w.NeuEinlesen1->trigger();
    // The table is a local of this test. It is unhooked before the first ASSERT, since a failing
    // ASSERT returns at once and would leave the pointer on a destroyed object.
    setDriveTable(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first.NumberText, "2");
    EXPECT_EQ(asked[0].first.Description, "Treiber");
    EXPECT_EQ(asked[0].first.CatalogPath, path("Treiber.qmv"));
    EXPECT_EQ(asked[0].second.letter, 'E');
    // The launcher here only notes its arguments and reads nothing, so there is nothing new for
    // the list to load.
    EXPECT_TRUE(w.reloadFlag() == false) << "the list was reloaded after the read";
    EXPECT_EQ(markedIndices().size(), 3u);
}

}  // namespace
}  // namespace korvanex::testing
