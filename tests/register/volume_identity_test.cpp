// The disc identity kept beside each register entry: written with the entry, cleared with it,
// absent in registers that never had one.

#include <gtest/gtest.h>

#include "register/archive_register.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Members are initialised in the order declared: path needs dir, and reg needs path, so they must
// not be reordered. Each test gets a new fixture and with it a folder and register of its own.
class VolumeIdentityTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir / "CDArchiv.ini";
    ArchiveRegister reg{path};
};

TEST_F(VolumeIdentityTest, WrittenInItsOwnSectionAndLoadedWithTheEntry) {
    writeFile(path, "[CDNames]\r\nCDName1=Alt\r\n[CDArchives]\r\nCDArchive1=/alt.qmv\r\n");
    // The new name and path lines join the sections already there, while the missing [CDVolumes]
    // section is appended after a blank line. Entry 1 gets no CDVolume1 line, which is why it
    // loads with an empty identity below.
    reg.WriteRegisterEntry(2, "KVX_A", "/KVX_A.QMV", {"KVX_A", "2026-12-24-10-19-28-00"});
    EXPECT_EQ(
        readFile(path),
        "[CDNames]\r\nCDName1=Alt\r\nCDName2=KVX_A\r\n[CDArchives]\r\nCDArchive1=/alt.qmv\r\n"
        "CDArchive2=/KVX_A.QMV\r\n\r\n[CDVolumes]\r\nCDVolume2=KVX_A|2026-12-24-10-19-28-00\r\n");
    const std::vector<RegisterEntry> entries = reg.LoadArchiveRegister();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].volume.empty()) << "an entry without identity loads without one";
    EXPECT_EQ(entries[1].volume, (VolumeIdentity{"KVX_A", "2026-12-24-10-19-28-00"}));

    // A UUID without a label still counts as an identity and survives the round trip through the
    // file.
    reg.AddRegisterEntry(EntryAllocation::AfterHighest, "Zwei", "/z.qmv", {"", "1234-ABCD"});
    EXPECT_EQ(reg.LoadArchiveRegister()[2].volume, (VolumeIdentity{"", "1234-ABCD"}));
}

TEST_F(VolumeIdentityTest, ClearedWithTheEntryAndNotInheritedByTheNextOfItsNumber) {
    reg.WriteRegisterEntry(1, "KVX_A", "/KVX_A.QMV", {"KVX_A", "UUID-A"});
    // Clearing keeps the three keys and empties their values. Number 1 is then free again, so
    // LowestFree hands it out below, and a leftover CDVolume1 value would attach the old disc to
    // the new entry.
    reg.ClearRegisterEntry("1");
    EXPECT_EQ(readFile(path),
              "[CDNames]\r\nCDName1=\r\n\r\n[CDArchives]\r\nCDArchive1=\r\n\r\n"
              "[CDVolumes]\r\nCDVolume1=\r\n");
    // A file added under the freed number has no disc of its own.
    reg.AddRegisterEntry(EntryAllocation::LowestFree, "Datei", "/datei.qmv");
    const std::vector<RegisterEntry> entries = reg.LoadArchiveRegister();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].NumberText, "1");
    EXPECT_TRUE(entries[0].volume.empty());
}

TEST_F(VolumeIdentityTest, RegistersWithoutIdentitiesStayAsTheyWere) {
    const std::string before =
        "[CDNames]\r\nCDName1=Alpha\r\n[CDArchives]\r\nCDArchive1=/a.qmv\r\n";
    writeFile(path, before);
    reg.AddRegisterEntry(EntryAllocation::AfterHighest, "Beta", "/b.qmv");
    // Clearing an entry that has no volume line must not create an empty CDVolume1= either.
    reg.ClearRegisterEntry("1");
    EXPECT_EQ(readFile(path),
              "[CDNames]\r\nCDName1=\r\nCDName2=Beta\r\n[CDArchives]\r\nCDArchive1=\r\n"
              "CDArchive2=/b.qmv\r\n")
        << "no [CDVolumes] section appears for entries without a disc";
}

// The text form is label|UUID, so the label A|B with 1234 becomes A|B|1234. Only a split at the
// last bar gives both parts back; one at the first would yield the label A. Text without a bar is
// read as a label alone.
TEST(VolumeIdentityText, RoundTripsLabelsWithBarsAndValuesWithoutOne) {
    const VolumeIdentity cases[] = {
        {"KVX_A", "2026-12-24-10-19-28-00"}, {"A|B", "1234"}, {"NUR LABEL", ""}, {"", "ABCD-1234"}};
    for (const VolumeIdentity& volume : cases)
        EXPECT_EQ(parseVolumeIdentity(volumeIdentityText(volume)), volume) << volume.label;
    EXPECT_EQ(parseVolumeIdentity("HANDGESCHRIEBEN"), (VolumeIdentity{"HANDGESCHRIEBEN", ""}));
}

}  // namespace
}  // namespace korvanex::testing
