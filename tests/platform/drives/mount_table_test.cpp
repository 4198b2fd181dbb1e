/*
 * Checks the reading of the kernel's mountinfo text and the choice of the mounts that can be seen.
 * parseMountInfo turns lines into entries, and visibleMounts takes these and drops those covered
 * by a later mount at the same point.
 */
#include "platform/drives/mount_table.h"

#include <gtest/gtest.h>

namespace korvanex::testing {
namespace {

TEST(MountTable, ParsesFieldsEscapesAndOptionalTags) {
    // The lines have one, none and two optional tags before the "-", so later fields cannot be
    // found by a fixed position. \040 and \134 are octal escapes for space and backslash. The
    // garbage line is dropped, which makes mounts[2] the fourth line.
    const std::string text =
        "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "46 28 0:41 / /tmp/my\\040disc rw,nosuid - fuse /tmp/a\\134b\\040c.iso rw,user_id=0\n"
        "garbage line without the separator\n"
        "47 28 0:42 /sub /mnt/x rw master:3 propagate_from:2 - fuse.sshfs anna@host:/srv rw\n";
    const std::vector<MountEntry> mounts = parseMountInfo(text);
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].id, 28);
    EXPECT_EQ(mounts[0].major, 254u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].fsType, "ext4");
    EXPECT_EQ(mounts[0].source, "/dev/vda");
    EXPECT_EQ(mounts[1].parentId, 28);
    EXPECT_EQ(mounts[1].minor, 41u);
    EXPECT_EQ(mounts[1].mountPoint, "/tmp/my disc");
    EXPECT_EQ(mounts[1].source, "/tmp/a\\b c.iso");
    EXPECT_EQ(mounts[2].root, "/sub");
    EXPECT_EQ(mounts[2].fsType, "fuse.sshfs");
    EXPECT_EQ(mounts[2].source, "anna@host:/srv");
}

TEST(MountTable, LaterMountAtTheSamePointHidesTheEarlier) {
    const std::string text =
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 8:2 / /mnt/a rw - ext4 /dev/sda2 rw\n"
        "3 1 8:3 / /mnt/b rw - ext4 /dev/sda3 rw\n"
        "4 2 8:4 / /mnt/a rw - ext4 /dev/sda4 rw\n";
    // Entry 4 covers entry 2 at /mnt/a; entries 1, 3 and 4 remain in table order.
    const std::vector<MountEntry> visible = visibleMounts(parseMountInfo(text));
    ASSERT_EQ(visible.size(), 3u);
    EXPECT_EQ(visible[0].source, "/dev/sda1");
    EXPECT_EQ(visible[1].source, "/dev/sda3");
    EXPECT_EQ(visible[2].source, "/dev/sda4");
}

}  // namespace
}  // namespace korvanex::testing
