/*
 * Checks how the mounts and block devices of a Linux machine become lettered drives. The first
 * group of tests builds a machine from files in a temporary folder: each test writes a mount
 * table, and SystemDriveTable reads it through paths and callbacks that the fixture supplies. The
 * second group mounts real images through FUSE and reads the machine itself; it is skipped where
 * FUSE is not available. Several tests keep one table over many changes, because the letters
 * already given and the volumes already probed are remembered in that object.
 */
#include "platform/drives/system_drive_table.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "support/fuse_mount.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using testing::TempDir;

// A machine made of fixture files: mount table, sysfs block folders and udev label links.
class SystemDriveTableTest : public ::testing::Test {
protected:
    // Runs before each test and leaves the mount table unwritten, so a test calls writeMountInfo()
    // first unless it wants the table to be missing.
    void SetUp() override {
        // Four of these are optical drives: sr0, sr1, sr2 and sr10. vda and srx are there to be
        // passed over. sr10 beside sr2 shows whether drives are ordered by number, since as text
        // "sr10" would come before "sr2".
        for (const auto& [name, numbers] : std::map<std::string, std::string>{{"sr0", "11:0"},
                                                                              {"sr1", "11:1"},
                                                                              {"sr2", "11:2"},
                                                                              {"sr10", "11:10"},
                                                                              {"vda", "254:0"},
                                                                              {"srx", "11:99"}}) {
            m_dir.write("class/" + name + "/dev", numbers + "\n");
        }
        // A USB stick's partition: "removable" lives on the whole disk.
        m_dir.write("devices/sdb/removable", "1\n");
        // The partition folder has no "removable" of its own. It has to be looked up in the parent
        // folder, which says 1 for sdb and 0 for sdc.
        m_dir.write("devices/sdb/sdb1/partition", "1\n");
        m_dir.write("devices/sdc/removable", "0\n");
        m_dir.write("devices/sdc/sdc1/partition", "1\n");
        m_dir.mkdir("dev");
        // The links are named after the device numbers, as the mount table gives them. Following
        // 8:17 leads into the sdb folder, so the parent of the target can be read; the parent of
        // the link itself has no "removable".
        std::filesystem::create_directory_symlink(m_dir / "devices/sdb/sdb1", m_dir / "dev/8:17");
        std::filesystem::create_directory_symlink(m_dir / "devices/sdc/sdc1", m_dir / "dev/8:33");
        // The root device has no file system the probe knows, but udev linked its label.
        m_rootDevice = m_dir.write("rootdev", "");
        m_dir.mkdir("bylabel");
        // The doubled backslash puts the literal text \x20 into the file name, udev's escape for a
        // space, so the label has to be decoded to "ROOT DISK".
        std::filesystem::create_symlink(m_rootDevice, m_dir / "bylabel/ROOT\\x20DISK");

        m_paths.mountInfo = m_dir / "mountinfo";
        m_paths.classBlock = m_dir / "class";
        m_paths.devBlock = m_dir / "dev";
        m_paths.byLabel = m_dir / "bylabel";
        // Loop devices of the fixture are answered here; files go to libblkid itself.
        m_paths.probe = [this](const std::string& path) -> std::optional<VolumeInfo> {
            ++m_probeCalls;
            const auto found = m_loopDevices.find(path);
            if (found != m_loopDevices.end()) {
                return found->second;
            }
            return probeVolume(path);
        };
        // m_refused is empty at first, so every mount can be entered unless a test names it.
        m_paths.canEnter = [this](const std::string& path) { return m_refused.count(path) == 0; };
    }

    // Replaces the whole mount table. An existing SystemDriveTable picks up the new text at its
    // next drives() call.
    void writeMountInfo(const std::string& text) { m_dir.write("mountinfo", text); }

    TempDir m_dir;
    std::string m_rootDevice;
    SystemPaths m_paths;
    // Answers of the probe by device path, for devices that the fixture makes up.
    std::map<std::string, VolumeInfo> m_loopDevices;
    std::set<std::string> m_refused;  // mount points this user cannot enter
    int m_probeCalls = 0;
};

// Lays out one machine with many kinds of mounts and checks the whole list of drives. The root
// file system gets C:, then come the optical drives by number, with or without a medium, then the
// other mounts in table order.
TEST_F(SystemDriveTableTest, LettersTypesAndLabelsOfAMachine) {
    const std::string disc = m_dir / "disc";
    m_dir.write("src/DATEN/a.txt", "a");
    if (!testing::makeDiscImage(m_dir / "src", "MyDisc", m_dir / "disc.iso")) {
        GTEST_SKIP() << "xorriso fehlt: kein Disc-Image fuer den Test";
    }
    // A file that holds no volume: a FUSE mount with this source is not an image and gets no
    // letter.
    const std::string plain = m_dir.write("plain.bin", std::string(70000, 'x'));
    // Both are loop devices, and the file system found on them decides: iso9660 makes a CD-ROM
    // drive, squashfs makes none.
    m_loopDevices["/dev/loop4"] = {"iso9660", "LOOPY"};
    m_loopDevices["/dev/loop9"] = {"squashfs", ""};
    writeMountInfo("1 0 254:0 / / rw shared:1 - ext4 " + m_rootDevice +
                   " rw\n"
                   "2 1 0:5 / /proc rw - proc proc rw\n"
                   "3 1 0:6 / /sys rw - sysfs sysfs rw\n"
                   "4 1 0:7 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                   "5 1 11:1 / /media/anna/DATA_CD ro - iso9660 /dev/sr1 ro\n"
                   "6 1 0:41 / " +
                   disc + " rw - fuse " + m_dir / "disc.iso" +
                   " rw\n"
                   "7 1 0:42 / " +
                   m_dir / "other" + " rw - fuse " + plain +
                   " rw\n"
                   "8 1 7:3 / /srv/img ro - udf /dev/loop3 ro\n"
                   "9 1 7:4 / /srv/img2 ro - fuse.archivemount /dev/loop4 ro\n"
                   "10 1 0:50 / /mnt/share rw - nfs4 server:/export rw\n"
                   "11 1 0:51 / /mnt/ram rw - tmpfs tmpfs rw\n"
                   "12 1 8:17 / /media/anna/STICK rw - vfat /dev/sdb1 rw\n"
                   "13 1 8:33 / /home rw - ext4 /dev/sdc1 rw\n"
                   "14 1 7:9 / /snap/core/1 ro - squashfs /dev/loop9 ro\n"
                   "15 1 0:61 / /mnt/auto rw - autofs systemd-1 rw\n"
                   "16 1 11:2 / /mnt/cd ro - iso9660 /dev/cdrom ro\n");

    SystemDriveTable table(m_paths);
    struct Row {
        char letter;
        DriveType type;
        std::string root;
        std::string label;
        std::string network;
    };
    // Ten mounts and the two empty drives sr0 and sr10 make twelve rows. DATA_CD and STICK are
    // also the folder names under /media/anna, while /mnt/cd, /srv/img and /home lend no label.
    const std::vector<Row> expected = {
        {'C', DriveType::Fixed, "/", "ROOT DISK", ""},
        {'D', DriveType::CdRom, "", "", ""},  // sr0, empty
        {'E', DriveType::CdRom, "/media/anna/DATA_CD", "DATA_CD", ""},
        {'F', DriveType::CdRom, "/mnt/cd", "", ""},  // sr2, found by its device numbers
        {'G', DriveType::CdRom, "", "", ""},         // sr10 after sr2
        {'H', DriveType::CdRom, disc, "MyDisc", ""},
        {'I', DriveType::CdRom, "/srv/img", "", ""},
        {'J', DriveType::CdRom, "/srv/img2", "LOOPY", ""},
        {'K', DriveType::Remote, "/mnt/share", "", "server:/export"},
        {'L', DriveType::RamDisk, "/mnt/ram", "", ""},
        {'M', DriveType::Removable, "/media/anna/STICK", "STICK", ""},
        {'N', DriveType::Fixed, "/home", "", ""},
    };
    const std::vector<Drive> drives = table.drives();
    // Must stop the test on a difference, as the loop uses the same index for both lists.
    ASSERT_EQ(drives.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(std::string(1, expected[i].letter));
        EXPECT_EQ(drives[i].letter, expected[i].letter);
        EXPECT_EQ(drives[i].type, expected[i].type);
        EXPECT_EQ(drives[i].root, expected[i].root);
        EXPECT_EQ(drives[i].label, expected[i].label);
        EXPECT_EQ(drives[i].networkName, expected[i].network);
    }
    EXPECT_EQ(table.driveType('H'), DriveType::CdRom);
    // N is the last letter given, so O is the first without a drive.
    EXPECT_EQ(table.driveType('O'), DriveType::NoRootDir);
}

TEST_F(SystemDriveTableTest, ProbesEachMountOnceUntilItChanges) {
    m_loopDevices["/dev/loop4"] = {"iso9660", "FIRST"};
    const std::string root = "1 0 254:0 / / rw - tmpfs none rw\n";
    writeMountInfo(root + "9 1 7:4 / /srv/img ro - fuse.x /dev/loop4 ro\n");
    SystemDriveTable table(m_paths);
    ASSERT_EQ(table.drives().back().label, "FIRST");
    // The number itself does not matter; the second drives() call must not raise it.
    const int calls = m_probeCalls;
    table.drives();
    EXPECT_EQ(m_probeCalls, calls);

    // Another medium in the same place is a new mount: it is probed anew.
    m_loopDevices["/dev/loop4"] = {"iso9660", "SECOND"};
    // Device, mount point and type are as before and only the mount ID goes from 9 to 10. A volume
    // remembered by device or folder would still say FIRST.
    writeMountInfo(root + "10 1 7:4 / /srv/img ro - fuse.x /dev/loop4 ro\n");
    EXPECT_EQ(table.drives().back().label, "SECOND");
}

// Letters stay with their drives while mounts come and go; a new drive takes the lowest free one.
TEST_F(SystemDriveTableTest, LettersStayWithTheirDrives) {
    m_loopDevices["/dev/loop4"] = {"iso9660", "KVX_A"};
    m_loopDevices["/dev/loop5"] = {"iso9660", "KVX_B"};
    m_loopDevices["/dev/loop6"] = {"iso9660", "KVX_C"};
    const std::string root = "1 0 254:0 / / rw - ext4 /dev/vda rw\n";
    const std::string cd = "5 1 11:1 / /media/anna/DATA_CD ro - iso9660 /dev/sr1 ro\n";
    const std::string a = "20 1 7:4 / /srv/a ro - fuse /dev/loop4 ro\n";
    const std::string b = "21 1 7:5 / /srv/b ro - fuse /dev/loop5 ro\n";
    const std::string c = "22 1 7:6 / /srv/c ro - fuse /dev/loop6 ro\n";
    const std::string aAgain = "23 1 7:4 / /srv/a ro - fuse /dev/loop4 ro\n";
    struct Step {
        const char* name;
        std::string mounts;
        std::string expected;  // letter and label of the drives after C:, "-" for no medium
    };
    const Step steps[] = {
        {"two images and a CD", root + cd + a + b, "D- E:DATA_CD F- G- H:KVX_A I:KVX_B"},
        {"A unmounted, the CD ejected", root + b, "D- E- F- G- I:KVX_B"},
        {"C takes the lowest free letter", root + b + c, "D- E- F- G- H:KVX_C I:KVX_B"},
        {"A again: a new letter", root + c + b + aAgain, "D- E- F- G- H:KVX_C I:KVX_B J:KVX_A"},
    };
    // One table serves all the steps. A new one for each step would know no earlier letters and
    // deal them out afresh.
    SystemDriveTable table(m_paths);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        writeMountInfo(step.mounts);
        std::string seen;
        for (const Drive& drive : table.drives()) {
            if (drive.letter != 'C') {
                seen += (seen.empty() ? "" : " ") + std::string(1, drive.letter) +
                        (drive.root.empty() ? "-" : ":" + drive.label);
            }
        }
        EXPECT_EQ(seen, step.expected);
    }
}

TEST_F(SystemDriveTableTest, MountsTheUserCannotEnterAreLeftOut) {
    m_loopDevices["/dev/loop4"] = {"iso9660", "FOREIGN"};
    m_refused = {"/media/anna/DATA_CD", "/srv/foreign", "/media/bob/STICK"};
    writeMountInfo(
        "1 0 254:0 / / rw - ext4 /dev/vda rw\n"
        "5 1 11:1 / /media/anna/DATA_CD ro - iso9660 /dev/sr1 ro\n"
        "20 1 7:4 / /srv/foreign ro - fuse /dev/loop4 ro\n"
        "21 1 8:17 / /media/bob/STICK rw - vfat /dev/sdb1 rw\n"
        "22 1 0:51 / /mnt/ram rw - tmpfs tmpfs rw\n");
    // Six drives are left: C:, the four optical ones and the RAM disk. The refused image and stick
    // vanish altogether, so they use up no letter.
    const std::vector<Drive> drives = SystemDriveTable(m_paths).drives();
    ASSERT_EQ(drives.size(), 6u);
    // Index 2 is sr1, whose medium is refused: the device exists for every user, so the drive is
    // kept and only its root is empty.
    EXPECT_EQ(drives[2].letter, 'E');
    EXPECT_EQ(drives[2].root, "") << "the optical drive stays, without a medium of this user";
    EXPECT_EQ(drives[5].root, "/mnt/ram");
}

// Thirty RAM disks compete for the 23 letters from D to Z. The first, m0, gets D and m22 gets Z;
// m23 to m29 are left without a drive.
TEST_F(SystemDriveTableTest, LettersEndAtZ) {
    std::string text = "1 0 254:0 / / rw - ext4 /dev/vda rw\n";
    for (int i = 0; i < 30; ++i) {
        text += std::to_string(i + 2) + " 1 0:" + std::to_string(i + 100) + " / /mnt/m" +
                std::to_string(i) + " rw - tmpfs tmpfs rw\n";
    }
    m_dir.write("class/.keep", "");
    // Without the block folders there are no optical drives. With them D to G would be taken, and
    // the last mount with a letter would be m18.
    std::filesystem::remove_all(m_dir / "class");
    writeMountInfo(text);
    const std::vector<Drive> drives = SystemDriveTable(m_paths).drives();
    ASSERT_EQ(drives.size(), 24u);
    EXPECT_EQ(drives.back().letter, 'Z');
    EXPECT_EQ(drives.back().root, "/mnt/m22");
}

TEST_F(SystemDriveTableTest, MissingMountTableStillGivesTheRootDrive) {
    // No mount table was written, so C: at "/" cannot come from a mount line and has to be
    // supplied by the table itself.
    const std::vector<Drive> drives = SystemDriveTable(m_paths).drives();
    ASSERT_EQ(drives.size(), 5u);  // C: and the four optical drives, all empty
    EXPECT_EQ(drives[0].root, "/");
    EXPECT_EQ(drives[4].type, DriveType::CdRom);
}

// The real machine: a mounted image appears as a CD-ROM drive with its label and goes again.
TEST(SystemDriveTableReal, MountedImageIsACdRomDrive) {
    const std::string reason = testing::fuseUnavailableReason();
    if (!reason.empty()) {
        GTEST_SKIP() << reason;
    }
    TempDir dir;
    dir.write("src/README.TXT", "x");
    ASSERT_TRUE(testing::makeDiscImage(dir / "src", "TABLEDISC", dir / "disc.iso"));
    const std::string mountPoint = dir.mkdir("mnt");
    // Made without fixture paths, so it reads the machine that the test runs on. Its other drives
    // are unknown here, which is why the image is looked up by mount point and not by letter.
    SystemDriveTable table;
    // Asks for the drives anew at each call, so the same lambda serves before and after the
    // unmount.
    auto find = [&]() -> std::optional<Drive> {
        for (const Drive& drive : table.drives()) {
            if (drive.root == mountPoint) {
                return drive;
            }
        }
        return std::nullopt;
    };
    {
        testing::FuseMount mount;
        ASSERT_TRUE(mount.mount(dir / "disc.iso", mountPoint));
        const std::optional<Drive> drive = find();
        ASSERT_TRUE(drive.has_value());
        EXPECT_EQ(drive->type, DriveType::CdRom);
        EXPECT_EQ(drive->label, "TABLEDISC");
        // The letter depends on what else is mounted, so the disc path is built from the one just
        // found.
        EXPECT_EQ(table.nativePath(std::string(1, drive->letter) + ":\\README.TXT"),
                  mountPoint + "/README.TXT");
        ASSERT_TRUE(mount.unmount());
    }
    EXPECT_FALSE(find().has_value());
}

// Finds a drive by its exact root and returns its letter, or nothing if no drive has that root.
std::optional<char> letterOfRoot(DriveTable& table, const std::string& root) {
    for (const Drive& drive : table.drives()) {
        if (drive.root == root) {
            return drive.letter;
        }
    }
    return std::nullopt;
}

// Unmounting the first of two real images leaves the second under its letter.
TEST(SystemDriveTableReal, UnmountingAnImageMovesNoOther) {
    const std::string reason = testing::fuseUnavailableReason();
    if (!reason.empty()) {
        GTEST_SKIP() << reason;
    }
    TempDir dir;
    dir.write("a/A.TXT", "a");
    dir.write("b/B.TXT", "b");
    ASSERT_TRUE(testing::makeDiscImage(dir / "a", "KVX_A", dir / "a.iso"));
    ASSERT_TRUE(testing::makeDiscImage(dir / "b", "KVX_B", dir / "b.iso"));
    const std::string pointA = dir.mkdir("mnt_a");
    const std::string pointB = dir.mkdir("mnt_b");
    // Has to be the same table before and after the unmount, since it is the one that remembers
    // which letter B had.
    SystemDriveTable table;
    testing::FuseMount a;
    testing::FuseMount b;
    ASSERT_TRUE(a.mount(dir / "a.iso", pointA));
    ASSERT_TRUE(b.mount(dir / "b.iso", pointB));
    // Both letters are read while both images are mounted; they are what the later checks compare
    // with.
    const std::optional<char> letterA = letterOfRoot(table, pointA);
    const std::optional<char> letterB = letterOfRoot(table, pointB);
    ASSERT_TRUE(letterA && letterB);
    ASSERT_TRUE(a.unmount());
    EXPECT_EQ(letterOfRoot(table, pointB), letterB);
    EXPECT_EQ(table.drive(*letterB)->label, "KVX_B");
    EXPECT_FALSE(letterOfRoot(table, pointA).has_value());
    // A's letter may have no drive now or may have gone to another one, so both are accepted. It
    // must not have moved to B.
    const std::optional<Drive> atA = table.drive(*letterA);
    EXPECT_TRUE(!atA || atA->root != pointB);
}

// Another user's FUSE mount is no drive of this user; one mounted for all users is. The table
// is read by a child process that runs as "nobody".
TEST(SystemDriveTableReal, AnotherUsersMountIsLeftOut) {
    const std::string reason = testing::fuseUnavailableReason();
    if (!reason.empty()) {
        GTEST_SKIP() << reason;
    }
    if (::geteuid() != 0) {
        GTEST_SKIP() << "nur als root kann der Test einen zweiten Benutzer spielen";
    }
    // The chmod opens the temporary folder to other users. If they could not pass through it, the
    // shared mount would be out of reach as well and the test could not tell the two mounts apart.
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.write("src/A.TXT", "a");
    ASSERT_TRUE(testing::makeDiscImage(dir / "src", "PRIVATE", dir / "disc.iso"));
    const std::string own = dir.mkdir("own");
    const std::string shared = dir.mkdir("shared");
    testing::FuseMount ownMount;
    testing::FuseMount sharedMount;
    // The same image is mounted twice and only the option differs. By default FUSE lets no user
    // but the mounting one in; allow_other lifts that.
    ASSERT_TRUE(ownMount.mount(dir / "disc.iso", own));
    ASSERT_TRUE(sharedMount.mount(dir / "disc.iso", shared, "allow_other"));

    // After fork() the child works on its own copy of memory, so the roots it finds have to come
    // back through a pipe.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string roots;
        // The order matters: groups go first and the user last, because without root's user ID the
        // process may no longer change its groups. Setting real, effective and saved IDs leaves no
        // way back to root. If a step fails, roots stays empty and the check for "/" below fails,
        // so a child still running as root cannot pass the test.
        if (::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
            ::setresuid(65534, 65534, 65534) == 0) {
            for (const Drive& drive : SystemDriveTable().drives()) {
                roots += drive.root + "\n";
            }
        }
        // The exit code is 0 only if the whole text was written. _exit ends the child at once, so
        // it neither runs the checks below nor the destructors of the mounts and the folder, which
        // belong to the parent.
        const ssize_t written = ::write(pipeFds[1], roots.data(), roots.size());
        ::_exit(written == static_cast<ssize_t>(roots.size()) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string roots;
    char buffer[4096];
    // The parent has closed its own write end, so read() returns 0 once the child is done. Reading
    // comes before waitpid(), because a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        roots.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The root drive is expected for every user, so its absence means that the child failed to
    // change user or read no table. Without this check an empty text would pass the next line.
    ASSERT_NE(roots.find("/\n"), std::string::npos) << "the child read a table";
    // The line end in the search text makes the whole path count, not just the beginning of a
    // longer one.
    EXPECT_EQ(roots.find(own + "\n"), std::string::npos);
    EXPECT_NE(roots.find(shared + "\n"), std::string::npos);

    // Read by the parent, which made the mount: the child missed it for lack of access, not
    // because the mount had failed.
    SystemDriveTable mine;
    EXPECT_TRUE(letterOfRoot(mine, own).has_value()) << "the owner sees it";
}

}  // namespace
}  // namespace korvanex::testing
