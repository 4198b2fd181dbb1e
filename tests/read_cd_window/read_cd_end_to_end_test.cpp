// The whole road on the real platform: a disc image mounted with fuseiso appears in the real
// drive table and, through the media watcher and the hook list, in the read-CD window; it is
// scanned and saved; unmounting it rebuilds the list; the search window finds its files.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QTableView>
#include <QTreeWidget>

#include <functional>
#include <optional>

#include "support/fuse_mount.h"
#include "platform/drives/media_watcher.h"
#include "platform/drives/system_drive_table.h"
#include "platform/fs/program_folder.h"
#include "platform/ui/application.h"
#include "platform/ui/sound.h"
#include "platform/ui/text_editor.h"
#include "read_cd_fixture.h"
#include "read_cd_window/drive_combo_box.h"
#include "read_cd_window/read_cd_form.h"
#include "read_cd_window/bit_btn.h"
#include "register/archive_register.h"
#include "search_window/search_form.h"
#include "search_window/dialog_sounds.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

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

// The search window's pieces that this road does not look at.
class SilentPlayer : public SoundPlayer {
public:
    void loadClips() override { m_loaded = true; }
    bool clipsLoaded() const override { return m_loaded; }
    void play(Clip) override {}

private:
    bool m_loaded = false;
};
class NoEditor : public TextEditorLauncher {
public:
    void openInEditor(const QString&) override {}
};

// Closes the read-CD window when a step inside its modal loop failed, so exec() returns.
struct CloseWhenLeft {
    TArchiveCD& window;
    ~CloseWhenLeft() {
        if (window.isVisible()) {
            window.scanState().running = false;
            window.done(QDialog::Rejected);
        }
    }
};

TEST(ReadCdEndToEnd, MountScanSaveUnmountAndSearch) {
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

    // The program's wiring: search window, read-CD window, media watcher.
    SilentPlayer player;
    DialogSounds sounds(player);
    NoEditor editor;
    TSearchForm form(sounds, editor);
    form.show();
    TArchiveCD window(&form);
    window.setReloadFlagSetter([&form] { form.setReloadFlag(); });
    window.setMainHintHandler([&form] { form.DisplayHint(); });
    form.setReadCdLauncher([&window] { window.exec(); });
    MediaWatcher watcher(
        [app](unsigned message, std::uintptr_t wParam) { app->dispatchMessage(message, wParam); });
    ASSERT_TRUE(watcher.start());
    QCoreApplication::processEvents();

    testing::FuseMount mount;
    std::optional<char> letter;
    std::string drive;
    // Inside the modal window: insert the disc, read it, save it.
    bool saved = false;
    QTimer::singleShot(0, &window, [&] {
        CloseWhenLeft guard{window};
        ASSERT_TRUE(window.isVisible());
        ASSERT_TRUE(mount.mount(dir / "disc.iso", mountPoint));
        for (const Drive& found : SystemDriveTable().drives()) {
            if (found.root == mountPoint) {
                EXPECT_EQ(found.type, DriveType::CdRom);
                letter = found.letter;
            }
        }
        ASSERT_TRUE(letter.has_value()) << "the mounted image is a drive";
        drive = std::string(1, *letter) + ":\\";
        const QString entry = QString(QChar(*letter)) + ": [MYDISC]";
        ASSERT_TRUE(waitUntil([&] { return entryIndex(*window.DriveComboBox1, entry) >= 0; }))
            << "the mount rebuilt the drive list";
        pick(*window.DriveComboBox1, entry);
        ASSERT_EQ(window.DriveComboBox1->text(), entry);
        if (entryIndex(*window.DriveComboBox1, entry) == 0) {
            EXPECT_EQ(window.Edit1->text(), "MYDISC");
        } else {
            // Another disc is in an earlier drive of this machine: the description follows the
            // first CD-ROM drive, so type it as the user would.
            window.Edit1->setText(QStringLiteral("MYDISC"));
        }

        QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
        ASSERT_TRUE(window.saveMode());
        QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
        saved = !window.isVisible();
    });
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);  // "CD Einlesen ..." returns on close
    ASSERT_TRUE(saved);

    const std::string expected =
        "\x02" + drive + "\r\n\x01readme.txt\r\n\x02" + drive + "DATEN\\\r\n\x01katalog.pdf\r\n";
    EXPECT_EQ(testing::readFile(program + "/MYDISC.qmv"), expected);
    const std::vector<RegisterEntry> entries =
        ArchiveRegister(program + "/CDArchiv.ini").LoadArchiveRegister();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Description, "MYDISC");
    ASSERT_EQ(form.ListBox1->count(), 1) << "the search window reloaded its list";
    EXPECT_EQ(form.ListBox1->item(0)->text(), "MYDISC");

    // Open again and take the disc out: the list is rebuilt without it.
    const QString entry = QString(QChar(*letter)) + ": [MYDISC]";
    bool rebuilt = false;
    QTimer::singleShot(0, &window, [&] {
        CloseWhenLeft guard{window};
        ASSERT_TRUE(mount.unmount());
        rebuilt = waitUntil([&] { return entryIndex(*window.DriveComboBox1, entry) < 0; });
        EXPECT_NE(window.Edit1->text(), "MYDISC");
        QTest::mouseClick(window.BitBtn2, Qt::LeftButton);
    });
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    EXPECT_TRUE(rebuilt) << "the unmount rebuilt the drive list";
    EXPECT_FALSE(window.isVisible());

    // The disc is gone; its catalogue still finds its files.
    form.ComboBox1->setCurrentText("katalog*");
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    const QAbstractItemModel* rows = form.ListView1->model();
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->index(0, 0).data().toString(), "katalog.pdf");
    EXPECT_EQ(rows->index(0, 1).data().toString(), "MYDISC");
    EXPECT_EQ(rows->index(0, 2).data().toString(), QString::fromStdString(drive + "DATEN\\"));
    setDialogs(nullptr);
}

}  // namespace
}  // namespace korvanex
