/*
 * Checks which messages a watcher sends when the drives change between two looks at a drive table.
 * Most cases call checkDrives() by hand, with udev watching off, so that the result does not
 * depend on the machine or on timing. The last case mounts a real image and lets the Qt event loop
 * deliver the news. Throughout, start() comes before the change, as the watcher needs an earlier
 * state to compare with, and the messages are gathered in a vector to check number and order.
 */
#include "platform/drives/media_watcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/mount.h>

#include <vector>

#include "platform/drives/static_drive_table.h"
#include "platform/drives/system_drive_table.h"
#include "support/drives_below.h"
#include "support/fuse_mount.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using testing::TempDir;

// The second value of a message: kIn when a medium or drive has come, kOut when it has gone.
constexpr std::uintptr_t kIn = 0x8000;
constexpr std::uintptr_t kOut = 0x8004;

const Drive kSystem{'C', DriveType::Fixed, "/", "", "", "/", 1};
// kEmpty and kDiscA share the letter and the identity "optical:sr0", so going from one to the
// other is a change of medium in the same drive. The last field is the mount ID, 0 where nothing
// is mounted.
const Drive kEmpty{'D', DriveType::CdRom, "", "", "", "optical:sr0", 0};
const Drive kDiscA{'D', DriveType::CdRom, "/media/a/KVX_A", "KVX_A", "", "optical:sr0", 40};
const Drive kImage{'E', DriveType::CdRom, "/tmp/mnt", "KVX_B", "", "/tmp/b.iso\n/tmp/mnt", 41};

// Takes the drive by value, so the shared constants stay as they are. The lambdas passed in
// capture nothing, which lets them convert to a plain function pointer.
Drive with(Drive drive, void (*change)(Drive&)) {
    change(drive);
    return drive;
}

// Each change of the drive table against the messages it sends, in order.
TEST(MediaWatcher, SendsOneMessagePerChangeOfTheDriveTable) {
    struct Row {
        const char* name;
        std::vector<Drive> before;
        std::vector<Drive> after;
        std::vector<std::uintptr_t> expected;
    };
    // An exchange is reported as kOut before kIn, so that the old medium is gone before the new
    // one arrives. A new mount ID, a new label or a new identity is enough on its own: the row
    // with mount ID 77 keeps letter, root and label and still gives both messages.
    const Row rows[] = {
        {"nothing changed", {kSystem, kDiscA, kImage}, {kSystem, kDiscA, kImage}, {}},
        {"medium inserted", {kSystem, kEmpty}, {kSystem, kDiscA}, {kIn}},
        {"medium ejected", {kSystem, kDiscA}, {kSystem, kEmpty}, {kOut}},
        {"medium exchanged",
         {kSystem, kDiscA},
         {kSystem, with(kDiscA, [](Drive& d) { d.mountId = 77; })},
         {kOut, kIn}},
        {"label changed",
         {kSystem, kDiscA},
         {kSystem, with(kDiscA, [](Drive& d) { d.label = "NEU"; })},
         {kOut, kIn}},
        {"image mounted", {kSystem, kEmpty}, {kSystem, kEmpty, kImage}, {kIn}},
        {"image unmounted", {kSystem, kEmpty, kImage}, {kSystem, kEmpty}, {kOut}},
        {"another drive under the letter",
         {kSystem, kImage},
         {kSystem, with(kImage, [](Drive& d) { d.identity = "/tmp/c.iso\n/tmp/mnt2"; })},
         {kOut, kIn}},
    };
    TempDir dir;
    // The file stays empty because the drives come from the static table; it exists since start()
    // fails without a mount table.
    const std::string mountInfo = dir.write("mountinfo", "");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StaticDriveTable table(row.before);
        std::vector<std::uintptr_t> sent;
        MediaWatcher watcher(
            [&](unsigned id, std::uintptr_t w) {
                EXPECT_EQ(id, 0x219u);
                sent.push_back(w);
            },
            &table, mountInfo, /*watchUdev=*/false);
        ASSERT_TRUE(watcher.start());
        table.set(row.after);
        watcher.checkDrives();
        EXPECT_EQ(sent, row.expected);
        sent.clear();
        // The first check must have made the new state the one to compare with, or the same change
        // would be reported again.
        watcher.checkDrives();
        EXPECT_TRUE(sent.empty()) << "a change is sent once";
    }
}

// The system's table over a fixture mount table: a mount that is no drive sends nothing.
TEST(MediaWatcher, MountsThatAreNoDrivesSendNothing) {
    TempDir dir;
    SystemPaths paths;
    paths.mountInfo = dir / "mountinfo";
    paths.classBlock = dir / "class";
    paths.devBlock = dir / "dev";
    paths.byLabel = dir / "bylabel";
    // Knows a file system on /dev/loop4 alone, so the disc line further down becomes a CD-ROM
    // drive while the other sources yield no volume.
    paths.probe = [](const std::string& path) -> std::optional<VolumeInfo> {
        if (path == "/dev/loop4") {
            return VolumeInfo{"iso9660", "KVX_A"};
        }
        return std::nullopt;
    };
    paths.canEnter = [](const std::string&) { return true; };
    const std::string root = "1 0 254:0 / / rw - ext4 /dev/vda rw\n";
    const std::string tmpfs = "30 1 0:60 / /tmp/some/dir rw - tmpfs none rw\n";
    const std::string share = "31 1 0:61 / /run/user/1000/doc rw - fuse.portal portal rw\n";
    const std::string disc = "32 1 7:4 / /srv/disc ro - fuse /dev/loop4 ro\n";
    dir.write("mountinfo", root);
    SystemDriveTable table(paths);
    std::vector<std::uintptr_t> sent;
    MediaWatcher watcher([&](unsigned, std::uintptr_t w) { sent.push_back(w); }, &table,
                         paths.mountInfo, /*watchUdev=*/false);
    ASSERT_TRUE(watcher.start());

    // The mount table's text changes twice here, but the drives made from it do not, and the
    // drives are what counts.
    dir.write("mountinfo", root + tmpfs + share);
    watcher.checkDrives();
    dir.write("mountinfo", root + share);
    watcher.checkDrives();
    EXPECT_TRUE(sent.empty());

    dir.write("mountinfo", root + share + disc);
    watcher.checkDrives();
    // Removing the share while the disc stays must add nothing, so the whole sequence gives a
    // single kIn.
    dir.write("mountinfo", root + disc);
    watcher.checkDrives();
    EXPECT_EQ(sent, (std::vector<std::uintptr_t>{kIn}));
}

TEST(MediaWatcher, MissingMountTableCannotStart) {
    StaticDriveTable table({kSystem});
    MediaWatcher watcher([](unsigned, std::uintptr_t) {}, &table, "/nonexistent/mountinfo", false);
    EXPECT_FALSE(watcher.start());
}

// The real mount table wakes the watcher by itself: an image mounted and unmounted arrives and
// goes, a tmpfs beside it says nothing.
TEST(MediaWatcher, RealMountsArriveThroughTheEventLoop) {
    const std::string reason = testing::fuseUnavailableReason();
    if (!reason.empty()) {
        GTEST_SKIP() << reason;
    }
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so both are
    // locals declared before it.
    int argc = 1;
    char name[] = "media_watcher_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    TempDir dir;
    dir.write("src/A.TXT", "a");
    ASSERT_TRUE(testing::makeDiscImage(dir / "src", "WATCHDISC", dir / "disc.iso"));
    const std::string mountPoint = dir.mkdir("mnt");
    const std::string ramPoint = dir.mkdir("ram");
    testing::DrivesBelow table(dir.path());
    std::vector<std::uintptr_t> events;
    MediaWatcher watcher(
        [&](unsigned id, std::uintptr_t w) {
            if (id == 0x219) {
                events.push_back(w);
            }
        },
        &table);
    ASSERT_TRUE(watcher.start());
    // The watcher's notifications need a running event loop, so waiting has to process events; a
    // plain sleep would hide a wrong message.
    auto runFor = [](int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    };
    // Returns as soon as the messages equal the expected ones and gives up after about five
    // seconds. A wrong message in front keeps the two unequal, so it ends in a failure too.
    auto waitFor = [&](const std::vector<std::uintptr_t>& expected) {
        QElapsedTimer timer;
        timer.start();
        while (events != expected && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return events == expected;
    };

    // Mounting a tmpfs needs rights that the user may not have. If it fails, this part is passed
    // over and the image is still tested.
    if (::mount("none", ramPoint.c_str(), "tmpfs", 0, nullptr) == 0) {
        runFor(300);
        ::umount(ramPoint.c_str());
        runFor(300);
        EXPECT_TRUE(events.empty()) << "a tmpfs is no drive";
    }
    testing::FuseMount mount;
    ASSERT_TRUE(mount.mount(dir / "disc.iso", mountPoint));
    EXPECT_TRUE(waitFor({kIn}));
    // Drops the arrival so that the next wait compares with kOut alone.
    events.clear();
    ASSERT_TRUE(mount.unmount());
    EXPECT_TRUE(waitFor({kOut}));
}

}  // namespace
}  // namespace korvanex::testing
