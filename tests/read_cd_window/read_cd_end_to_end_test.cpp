// The whole road on the real platform: a disc image mounted with fuseiso appears in the real
// drive table and, through the media watcher and the hook list, in the read-CD window; it is
// scanned and saved; unmounting it rebuilds the list.

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <optional>

#include "drives/fuse_mount.h"
#include "drives/temp_dir.h"
#include "platform/drives/media_watcher.h"
#include "platform/drives/system_drive_table.h"
#include "platform/fs/program_folder.h"
#include "platform/ui/application.h"
#include "read_cd_fixture.h"
#include "read_cd_window/DCB.h"
#include "read_cd_window/Unit1.h"
#include "read_cd_window/bit_btn.h"
#include "register/archive_register.h"
#include "scripted_dialogs.h"

namespace korvanex {
namespace {

using testing::TempDir;

// Runs the event loop until `done` holds or five seconds have passed.
bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 5000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

int entryIndex(const TChangeAwareDriveComboBox& list, const QString& text) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemText(i) == text) {
            return i;
        }
    }
    return -1;
}

// Picks an entry as the user does. Picking a drive other than the current one makes the
// window select its first CD-ROM drive again, so a second pick may be needed.
void pick(TChangeAwareDriveComboBox& list, const QString& text) {
    for (int attempt = 0; attempt < 2 && list.text() != text; ++attempt) {
        const int index = entryIndex(list, text);
        ASSERT_GE(index, 0);
        list.setCurrentIndex(index);
        emit list.activated(index);
    }
}

TEST(ReadCdEndToEnd, MountScanSaveAndUnmount) {
    const std::string reason = testing::fuseUnavailableReason();
    if (!reason.empty()) {
        GTEST_SKIP() << reason;
    }
    Application* app = Application::instance();
    TempDir dir;
    const std::string program = dir.mkdir("prog");
    setProgramFolderForTesting(program);
    testing::ScriptedDialogs dialogs;  // no box may open on this road
    setDialogs(&dialogs);
    setDriveTable(nullptr);

    dir.write("src/README.TXT", "liesmich");
    dir.write("src/DATEN/KATALOG.PDF", "%PDF");
    ASSERT_TRUE(testing::makeDiscImage(dir / "src", "MYDISC", dir / "disc.iso"));
    const std::string mountPoint = dir.mkdir("mnt");

    MediaWatcher watcher(
        [app](unsigned message, std::uintptr_t wParam) { app->dispatchMessage(message, wParam); });
    ASSERT_TRUE(watcher.start());
    TArchiveCD window;
    int reloads = 0;
    window.setReloadFlagSetter([&] { ++reloads; });
    window.show();
    QCoreApplication::processEvents();

    testing::FuseMount mount;
    ASSERT_TRUE(mount.mount(dir / "disc.iso", mountPoint));
    SystemDriveTable table;
    std::optional<char> letter;
    for (const Drive& drive : table.drives()) {
        if (drive.root == mountPoint) {
            EXPECT_EQ(drive.type, DriveType::CdRom);
            letter = drive.letter;
        }
    }
    ASSERT_TRUE(letter.has_value()) << "the mounted image is a drive";
    const QString entry = QString(QChar(*letter)) + ": [MYDISC]";
    ASSERT_TRUE(waitUntil([&] { return entryIndex(*window.DriveComboBox1, entry) >= 0; }))
        << "the mount rebuilt the drive list";
    pick(*window.DriveComboBox1, entry);
    ASSERT_EQ(window.DriveComboBox1->text(), entry);
    EXPECT_EQ(window.Edit1->text(), "MYDISC");

    QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(window.saveMode());
    const std::string drive = std::string(1, *letter) + ":\\";
    const std::string expected =
        "\x02" + drive + "\r\n\x01readme.txt\r\n\x02" + drive + "DATEN\\\r\n\x01katalog.pdf\r\n";
    QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(testing::readFile(program + "/MYDISC.qmv"), expected);
    const std::vector<RegisterEntry> entries =
        ArchiveRegister(program + "/CDArchiv.ini").LoadArchiveRegister();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Description, "MYDISC");
    EXPECT_EQ(reloads, 1);

    // Open again and take the disc out: the list is rebuilt without it.
    window.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(mount.unmount());
    EXPECT_TRUE(waitUntil([&] { return entryIndex(*window.DriveComboBox1, entry) < 0; }))
        << "the unmount rebuilt the drive list";
    EXPECT_NE(window.Edit1->text(), "MYDISC");
    QTest::mouseClick(window.BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());

    setDialogs(nullptr);
}

}  // namespace
}  // namespace korvanex
