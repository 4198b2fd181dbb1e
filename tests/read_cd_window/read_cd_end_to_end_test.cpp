// The whole road on the real platform: a disc image mounted with fuseiso appears in the real
// drive table and, through the media watcher and the hook list, in the read-CD window; it is
// scanned and saved; unmounting it rebuilds the list; the search window finds its files.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <sys/mount.h>

#include <functional>
#include <optional>

#include "platform/drives/media_watcher.h"
#include "platform/drives/system_drive_table.h"
#include "platform/fs/program_folder.h"
#include "platform/ui/application.h"
#include "read_cd_fixture.h"
#include "read_cd_window/bit_btn.h"
#include "read_cd_window/drive_combo_box.h"
#include "read_cd_window/read_cd_form.h"
#include "register/archive_register.h"
#include "search_window/dialog_sounds.h"
#include "search_window/search_form.h"
#include "support/drives_below.h"
#include "support/fuse_mount.h"
#include "support/program_windows.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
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

// Picks an entry as the user does.
void pick(TChangeAwareDriveComboBox& list, const QString& text) {
    const int index = entryIndex(list, text);
    ASSERT_GE(index, 0);
    list.setCurrentIndex(index);
    emit list.activated(index);
}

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
    // Only this test's mounts are drives, so that another test's image is never read as ours.
    testing::DrivesBelow drives(dir.path());
    setDriveTable(&drives);
    const auto restoreDrives = qScopeGuard([] { setDriveTable(nullptr); });

    dir.write("src/README.TXT", "liesmich");
    dir.write("src/DATEN/KATALOG.PDF", "%PDF");
    ASSERT_TRUE(testing::makeDiscImage(dir / "src", "MYDISC", dir / "disc.iso"));
    const std::string mountPoint = dir.mkdir("mnt");

    // The program's wiring: search window, read-CD window, media watcher.
    ProgramWindows windows;
    TSearchForm& form = windows.form;
    TArchiveCD& window = *windows.window;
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
        for (const Drive& found : driveTable().drives()) {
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
        EXPECT_EQ(window.Edit1->text(), "MYDISC");

        QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
        ASSERT_TRUE(window.saveMode());
        QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
        saved = !window.isVisible();
    });
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);  // "CD Einlesen ..." returns on close
    ASSERT_TRUE(saved);

    const std::string expected = catalogueBytes(
        {folder(drive), file("readme.txt"), folder(drive + "DATEN\\"), file("katalog.pdf")});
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

// Real images mounted below one folder, seen through the real drive table restricted to that
// folder, and the read-CD window over them, shown without blocking.
class ReadCdMounts : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string reason = testing::fuseUnavailableReason();
        if (!reason.empty()) {
            GTEST_SKIP() << reason;
        }
        m_program = m_dir.mkdir("prog");
        setProgramFolderForTesting(m_program);
        setDialogs(&m_dialogs);
        setDriveTable(&m_drives);
    }
    void TearDown() override {
        if (m_window && m_window->isVisible()) {
            m_window->scanState().running = false;
            m_window->done(QDialog::Rejected);
        }
        m_window.reset();
        setDriveTable(nullptr);
        setDialogs(nullptr);
        Application::instance()->setHintHandler(nullptr);
    }

    // An image of one file NAME.TXT with the volume label `name`.
    std::string image(const std::string& name) {
        m_dir.write("src_" + name + "/" + name + ".TXT", name);
        EXPECT_TRUE(testing::makeDiscImage(m_dir / ("src_" + name), name, m_dir / (name + ".iso")));
        return m_dir / (name + ".iso");
    }
    // The list's entry of the drive at `mountPoint`; empty when it has none.
    QString entryOf(const std::string& mountPoint) {
        for (const Drive& drive : m_drives.drives()) {
            if (drive.root == mountPoint) {
                return QString(QChar(drive.letter)) + ": [" + QString::fromStdString(drive.label) +
                       "]";
            }
        }
        return {};
    }
    TArchiveCD& window() {
        if (!m_window) {
            m_window = std::make_unique<TArchiveCD>();
        }
        return *m_window;
    }
    void open() {
        window().show();
        QCoreApplication::processEvents();
    }
    // Runs the event loop for a while, so the watcher sees what the mount table says.
    static void settle() {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 400) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    }
    bool scannedLine(const std::string& text) const {
        for (const std::string& line : m_window->scanState().lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    testing::TempDir m_dir;
    std::string m_program;
    testing::ScriptedDialogs m_dialogs;
    testing::DrivesBelow m_drives{m_dir.path()};
    std::unique_ptr<TArchiveCD> m_window;
};

// A mount that is no drive (a tmpfs) leaves the typed description alone, in read and in save
// mode; a real image arriving still rebuilds the list.
TEST_F(ReadCdMounts, MountsThatAreNoDrivesKeepTheTypedDescription) {
    const std::string ramPoint = m_dir.mkdir("ram");
    if (::mount("none", ramPoint.c_str(), "tmpfs", 0, nullptr) != 0) {
        GTEST_SKIP() << "kein tmpfs-Mount moeglich (nur als root)";
    }
    ::umount(ramPoint.c_str());
    testing::FuseMount a;
    ASSERT_TRUE(a.mount(image("KVX_A"), m_dir.mkdir("mnt_a")));
    Application* app = Application::instance();
    MediaWatcher watcher(
        [app](unsigned message, std::uintptr_t wParam) { app->dispatchMessage(message, wParam); });
    ASSERT_TRUE(watcher.start());
    open();
    TArchiveCD& w = window();
    ASSERT_EQ(w.Edit1->text(), "KVX_A");

    w.Edit1->setText(QStringLiteral("MEINE CD"));
    ASSERT_EQ(::mount("none", ramPoint.c_str(), "tmpfs", 0, nullptr), 0);
    settle();
    ::umount(ramPoint.c_str());
    settle();
    EXPECT_EQ(w.Edit1->text(), "MEINE CD");

    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(w.saveMode());
    ASSERT_EQ(::mount("none", ramPoint.c_str(), "tmpfs", 0, nullptr), 0);
    settle();
    ::umount(ramPoint.c_str());
    settle();
    EXPECT_EQ(w.Edit1->text(), "MEINE CD") << "the scan is saved under the typed name";

    testing::FuseMount b;
    ASSERT_TRUE(b.mount(image("KVX_B"), m_dir.mkdir("mnt_b")));
    const QString entryB = entryOf(m_dir / "mnt_b");
    ASSERT_TRUE(waitUntil([&] { return entryIndex(*w.DriveComboBox1, entryB) >= 0; }));
}

// Two images; the first is read, saved and unmounted while the window is closed. Opening again
// shows the second under its own letter, and reading scans the second's files.
TEST_F(ReadCdMounts, UnmountingAnImageWhileClosedMovesNoOtherDrive) {
    testing::FuseMount a;
    testing::FuseMount b;
    ASSERT_TRUE(a.mount(image("KVX_A"), m_dir.mkdir("mnt_a")));
    ASSERT_TRUE(b.mount(image("KVX_B"), m_dir.mkdir("mnt_b")));
    const QString entryA = entryOf(m_dir / "mnt_a");
    const QString entryB = entryOf(m_dir / "mnt_b");
    ASSERT_FALSE(entryA.isEmpty() || entryB.isEmpty());

    open();
    TArchiveCD& w = window();
    pick(*w.DriveComboBox1, entryA);
    ASSERT_EQ(w.Edit1->text(), "KVX_A");
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(w.saveMode());
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    ASSERT_FALSE(w.isVisible());
    ASSERT_EQ(testing::readFile(m_program + "/KVX_A.qmv").find("kvx_a.txt") != std::string::npos,
              true);

    ASSERT_TRUE(a.unmount());
    open();
    EXPECT_EQ(entryIndex(*w.DriveComboBox1, entryA), -1);
    EXPECT_EQ(entryOf(m_dir / "mnt_b"), entryB) << "the second image keeps its letter";
    EXPECT_EQ(w.DriveComboBox1->text(), entryB);
    EXPECT_EQ(w.Edit1->text(), "KVX_B");
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(scannedLine("kvx_b.txt"));
    EXPECT_TRUE(scannedLine(entryB.left(2).toStdString()));
}

// The read scans the drive the list showed; when that image went meanwhile and another was
// mounted, the letter is a drive without a medium, never the other image.
TEST_F(ReadCdMounts, ReadOfADriveThatWentFindsNothing) {
    testing::FuseMount a;
    ASSERT_TRUE(a.mount(image("KVX_A"), m_dir.mkdir("mnt_a")));
    open();  // no watcher: the list keeps showing the image
    TArchiveCD& w = window();
    const QString entryA = entryOf(m_dir / "mnt_a");
    ASSERT_EQ(w.DriveComboBox1->text(), entryA);

    ASSERT_TRUE(a.unmount());
    testing::FuseMount c;
    ASSERT_TRUE(c.mount(image("KVX_C"), m_dir.mkdir("mnt_c")));
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(w.saveMode());
    EXPECT_FALSE(scannedLine("kvx_c.txt"));
    EXPECT_EQ(w.scanState().foundFiles, 0);
}

}  // namespace
}  // namespace korvanex::testing
