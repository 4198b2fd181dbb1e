#include "platform/drives/media_watcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <vector>

#include "support/fuse_mount.h"
#include "support/temp_dir.h"

namespace korvanex {
namespace {

using testing::TempDir;

struct Message {
    unsigned id;
    std::uintptr_t wParam;
    bool operator==(const Message&) const = default;
};

const std::string kRoot = "1 0 254:0 / / rw - ext4 /dev/vda rw\n";
const std::string kDisc = "40 1 0:41 / /tmp/mnt rw - fuse /tmp/a.iso rw\n";
const std::string kStick = "41 1 8:17 / /media/anna/STICK rw - vfat /dev/sdb1 rw\n";

TEST(MediaWatcher, ComparesTheMountTableWithTheLastOne) {
    TempDir dir;
    const std::string table = dir.write("mountinfo", kRoot + kDisc);
    std::vector<Message> sent;
    MediaWatcher watcher(
        [&](unsigned id, std::uintptr_t w) {
            sent.push_back({id, w});
        },
        table,
        /*watchUdev=*/false);
    ASSERT_TRUE(watcher.start());
    watcher.checkMounts();
    EXPECT_TRUE(sent.empty()) << "nothing changed";

    dir.write("mountinfo", kRoot + kStick);  // the disc went, the stick came
    watcher.checkMounts();
    EXPECT_EQ(sent, (std::vector<Message>{{0x219, 0x8004}, {0x219, 0x8000}}));

    sent.clear();  // another medium at the same place is a new mount: out, then in
    dir.write("mountinfo", kRoot + "42" + kStick.substr(2));
    watcher.checkMounts();
    EXPECT_EQ(sent, (std::vector<Message>{{0x219, 0x8004}, {0x219, 0x8000}}));
}

TEST(MediaWatcher, MissingMountTableCannotStart) {
    MediaWatcher watcher([](unsigned, std::uintptr_t) {}, "/nonexistent/mountinfo", false);
    EXPECT_FALSE(watcher.start());
}

// The real mount table wakes the watcher by itself when an image is mounted and unmounted.
TEST(MediaWatcher, RealMountAndUnmountArriveThroughTheEventLoop) {
    const std::string reason = testing::fuseUnavailableReason();
    if (!reason.empty()) {
        GTEST_SKIP() << reason;
    }
    int argc = 1;
    char name[] = "media_watcher_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    TempDir dir;
    dir.write("src/A.TXT", "a");
    ASSERT_TRUE(testing::makeDiscImage(dir / "src", "WATCHDISC", dir / "disc.iso"));
    const std::string mountPoint = dir.mkdir("mnt");
    std::vector<std::uintptr_t> events;
    MediaWatcher watcher([&](unsigned id, std::uintptr_t w) {
        if (id == 0x219) {
            events.push_back(w);
        }
    });
    ASSERT_TRUE(watcher.start());
    auto waitFor = [&](std::uintptr_t event) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            for (std::uintptr_t e : events) {
                if (e == event) {
                    return true;
                }
            }
        }
        return false;
    };
    testing::FuseMount mount;
    ASSERT_TRUE(mount.mount(dir / "disc.iso", mountPoint));
    EXPECT_TRUE(waitFor(0x8000));
    events.clear();
    ASSERT_TRUE(mount.unmount());
    EXPECT_TRUE(waitFor(0x8004));
}

}  // namespace
}  // namespace korvanex
