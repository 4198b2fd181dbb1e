// Which drive holds a catalogued disc: by UUID where one was recorded, else by label.

#include <gtest/gtest.h>

#include "platform/drives/disc_match.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

// Builds a Drive from the five fields that disc matching is tested on. The UUID comes last and may
// be left out, which stands for a drive that reports none.
Drive drive(char letter, DriveType type, std::string root, std::string label,
            std::string uuid = "") {
    Drive made;
    made.letter = letter;
    made.type = type;
    made.root = std::move(root);
    made.label = std::move(label);
    made.uuid = std::move(uuid);
    return made;
}

// The default root is a non-empty path, since a drive with an empty root counts as having no
// medium. The "no medium" row passes "" to get that state.
Drive cd(char letter, std::string label, std::string uuid, std::string root = "/mnt/x") {
    return drive(letter, DriveType::CdRom, std::move(root), std::move(label), std::move(uuid));
}

TEST(DiscMatch, UuidWhereRecordedElseLabelWithoutRegardToCase) {
    struct Case {
        const char* name;
        Drive drive;
        DiscWanted wanted;
        bool holds;
    };
    // The wanted disc is written as recorded label, recorded UUID, description. A recorded UUID
    // must be on the drive, and a recorded label must agree too: {"KVX_A", "U1"} refuses U1
    // labelled KVX_B although the description says KVX_B. Without a UUID the label decides, so the
    // U9 of "mydisc" does no harm. The last row holds a capital and a small umlaut in UTF-8:
    // ignoring case covers ASCII letters alone.
    const Case cases[] = {
        {"same uuid and label", cd('D', "KVX_A", "U1"), {"KVX_A", "U1", "Meine CD"}, true},
        {"same uuid, label in other case", cd('D', "kvx_a", "U1"), {"KVX_A", "U1", "x"}, true},
        {"same uuid, no label recorded", cd('D', "ANDERS", "U1"), {"", "U1", "x"}, true},
        {"other uuid, same label", cd('D', "KVX_A", "U2"), {"KVX_A", "U1", "KVX_A"}, false},
        {"same uuid, other label", cd('D', "KVX_B", "U1"), {"KVX_A", "U1", "KVX_B"}, false},
        {"drive without uuid", cd('D', "KVX_A", ""), {"KVX_A", "U1", "KVX_A"}, false},
        {"no uuid: label is description", cd('D', "mydisc", "U9"), {"", "", "MyDisc"}, true},
        {"no uuid: label is recorded label", cd('D', "KVX_A", ""), {"KVX_A", "", "Urlaub"}, true},
        {"no uuid: other label", cd('D', "KVX_B", ""), {"", "", "KVX_A"}, false},
        {"no uuid: empty label never", cd('D', "", ""), {"", "", ""}, false},
        {"no medium", cd('D', "KVX_A", "U1", ""), {"KVX_A", "U1", "KVX_A"}, false},
        {"umlauts are compared as bytes", cd('D', "\xC3\x84RA", ""), {"", "", "\xC3\xA4ra"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(holdsDisc(c.drive, c.wanted), c.holds) << c.name;
}

TEST(DiscMatch, CdRomDrivesComeFirst) {
    const Drive stick = drive('E', DriveType::Removable, "/media/u/KVX", "KVX");
    // C:, E: and F: all match the label, and F: is last in the list, so a plain search from the
    // front would return C:.
    const std::vector<Drive> drives = {drive('C', DriveType::Fixed, "/", "KVX"), cd('D', "", ""),
                                       stick, cd('F', "kvx", "", "/mnt/f")};
    const std::optional<Drive> found = findDisc(drives, {"", "", "KVX"});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->letter, 'F');
    // With no CD-ROM drive among the matches, list order decides between the fixed disk and the
    // stick.
    EXPECT_EQ(findDisc({drives[0], stick}, {"", "", "KVX"})->letter, 'C');
    EXPECT_FALSE(findDisc(drives, {"", "", "NICHTDA"}));
}

// A disc known by its description alone, whose label is another: the mounted disc that holds
// the hit's folder and file is it; a recorded identity is never overruled by contents.
TEST(DiscMatch, WithoutIdentityTheDiscHoldingTheFileIsFound) {
    testing::TempDir dir;
    dir.write("a/README.TXT", "");
    dir.write("b/DATEN/Bericht.doc", "");
    dir.write("b/DATEN/PAKET.ZIP", "");
    dir.write("c/DATEN/ANDERES.TXT", "");
    // C: and F: share folder b, so both hold the same files, yet the CD-ROM drive F: is expected.
    const std::vector<Drive> drives = {
        drive('C', DriveType::Fixed, dir / "b", "SYSTEM"),
        cd('D', "KVX_A", "", dir / "a"),
        cd('E', "KVX_C", "", dir / "c"),
        cd('F', "KVX_B", "U2", dir / "b"),
    };
    struct Case {
        const char* name;
        DiscWanted wanted;
        std::optional<char> letter;
    };
    const Case cases[] = {
        {"file in a folder", {"", "", "Urlaub", "D:\\DATEN\\", "bericht.doc"}, 'F'},
        {"archive member", {"", "", "Urlaub", "D:\\DATEN\\PAKET.ZIP", "x/y.txt"}, 'F'},
        {"root file", {"", "", "Urlaub", "D:\\", "readme.txt"}, 'D'},
        {"label still comes first", {"", "", "KVX_C", "D:\\DATEN\\", "bericht.doc"}, 'E'},
        {"folder without the file", {"", "", "Urlaub", "D:\\DATEN\\", "fehlt.txt"}, {}},
        {"no file known", {"", "", "Urlaub", "D:\\DATEN\\", ""}, {}},
        {"recorded uuid rules it out", {"", "U9", "Urlaub", "D:\\DATEN\\", "bericht.doc"}, {}},
        {"recorded label rules it out", {"ALT", "", "Urlaub", "D:\\DATEN\\", "bericht.doc"}, {}},
    };
    for (const Case& c : cases) {
        const std::optional<Drive> found = findDisc(drives, c.wanted);
        // The letter is wrapped in an optional so that "no drive" can be compared with the empty
        // {} of a row.
        EXPECT_EQ(found ? std::optional<char>(found->letter) : std::nullopt, c.letter) << c.name;
    }
}

}  // namespace
}  // namespace korvanex::testing
