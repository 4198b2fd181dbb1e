/*
 * Checks how a drive table of fixed entries translates between drive letters and native paths, in
 * both directions. The tests share one small table, whose entries are chosen for their odd forms:
 * a lower-case letter out of order, a root with a trailing slash, a drive without a medium, and
 * two roots where one name begins with the other.
 */
#include <gtest/gtest.h>

#include "platform/drives/static_drive_table.h"

namespace korvanex::testing {
namespace {

StaticDriveTable table() {
    return StaticDriveTable({
        {'e', DriveType::CdRom, "", "", ""},
        {'C', DriveType::Fixed, "/", "", ""},
        {'D', DriveType::CdRom, "/tmp/mnt/disc/", "MYDISC", ""},
        {'F', DriveType::Fixed, "/tmp/mnt/disc2", "", ""},
    });
}

TEST(DriveTablePaths, DrivesAreSortedAndLookedUpInEitherCase) {
    StaticDriveTable drives = table();
    ASSERT_EQ(drives.drives().size(), 4u);
    EXPECT_EQ(drives.drives()[0].letter, 'C');
    // The 'e' given first comes out as 'E' in third place, after C and D.
    EXPECT_EQ(drives.drives()[2].letter, 'E');
    EXPECT_EQ(drives.driveType('d'), DriveType::CdRom);
    EXPECT_EQ(drives.driveType('E'), DriveType::CdRom);
    EXPECT_EQ(drives.driveType('G'), DriveType::NoRootDir);
    EXPECT_EQ(drives.drive('d')->label, "MYDISC");
}

TEST(DriveTablePaths, NativePathOfDiscPaths) {
    struct Row {
        const char* drivePath;
        const char* native;
    };
    // The trailing slash of D:'s root is neither doubled nor kept for a bare "D:", while C: keeps
    // "/" because nothing would be left.
    const Row rows[] = {
        {"D:", "/tmp/mnt/disc"},
        {"D:\\", "/tmp/mnt/disc/"},
        {"d:\\DATEN\\X.ZIP", "/tmp/mnt/disc/DATEN/X.ZIP"},
        {"C:\\etc", "/etc"},
        {"C:", "/"},
        {"E:\\A", ""},  // no medium
        {"G:\\A", ""},  // no such drive
        {"D", ""},
        {"", ""},
    };
    StaticDriveTable drives = table();
    for (const Row& row : rows) {
        EXPECT_EQ(drives.nativePath(row.drivePath), row.native) << row.drivePath;
    }
}

TEST(DriveTablePaths, LetterOfTakesTheLongestRootAndNoPartialNames) {
    struct Row {
        const char* path;
        char letter;
    };
    // disc2/x begins with the characters of D:'s root but belongs to F:, and discX falls back to
    // C: at "/".
    const Row rows[] = {
        {"/tmp/mnt/disc", 'D'},  {"/tmp/mnt/disc/DATEN", 'D'}, {"/tmp/mnt/disc2/x", 'F'},
        {"/tmp/mnt/discX", 'C'}, {"/home/anna", 'C'},          {"/", 'C'},
    };
    StaticDriveTable drives = table();
    for (const Row& row : rows) {
        EXPECT_EQ(drives.letterOf(row.path), row.letter) << row.path;
    }
}

}  // namespace
}  // namespace korvanex::testing
