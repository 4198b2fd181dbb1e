// Which drive holds a catalogued disc: by UUID where one was recorded, else by label.

#include <gtest/gtest.h>

#include "platform/drives/disc_match.h"

namespace korvanex {
namespace {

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
    const std::vector<Drive> drives = {drive('C', DriveType::Fixed, "/", "KVX"), cd('D', "", ""),
                                       stick, cd('F', "kvx", "", "/mnt/f")};
    const std::optional<Drive> found = findDisc(drives, {"", "", "KVX"});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->letter, 'F');
    EXPECT_EQ(findDisc({drives[0], stick}, {"", "", "KVX"})->letter, 'C');
    EXPECT_FALSE(findDisc(drives, {"", "", "NICHTDA"}));
}

}  // namespace
}  // namespace korvanex
