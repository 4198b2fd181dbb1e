#include <QTimer>

#include <filesystem>
#include <functional>

#include "read_cd_fixture.h"
#include "read_cd_window/drive_combo_box.h"
#include "support/fuse_mount.h"

namespace korvanex::testing {
namespace {

using testing::ReadCdTest;
using testing::readFile;

const std::string kDiscLines =
    catalogueBytes({folder("D:\\"), file("readme.txt"), folder("D:\\DATEN\\"), file("a.txt")});

// Paths off the usual road: a save that fails at the register, a scan of an empty drive,
// media changes and close requests while a scan runs.
class ReadCdFailurePathsTest : public ReadCdTest {
protected:
    void discWithFiles() {
        setDiscs({{'D', "disc", "MyDisc"}});
        m_dir.write("disc/README.TXT", "r");
        m_dir.write("disc/DATEN/A.TXT", "a");
    }
    // Enough files in a subfolder that the scan pauses for events before it has ended.
    void discWithManyFiles() {
        setDiscs({{'D', "disc", "MyDisc"}});
        for (int i = 0; i < 20; ++i) {
            m_dir.write("disc/SUB/F" + std::to_string(i) + ".TXT", "f");
        }
    }
};

TEST_F(ReadCdFailurePathsTest, RegisterFailureKeepsSaveModeAndTellsWhatWasLeft) {
    struct Row {
        const char* name;
        std::function<void(testing::TempDir&)> prepare;
        const char* error;  // the error box's text, after the register path
        bool catalogueWritten;
    };
    const Row rows[] = {
        // A hand-edited key: no number can be allocated, so no file is created.
        {"allocation",
         [](testing::TempDir& dir) {
             dir.write("prog/CDArchiv.ini", "[CDNames]\r\nCDNameX=a\r\n");
         },
         nullptr, false},
        // The settings file cannot be created (a link into a missing folder, which refuses
        // root too): the catalogue is complete, the entry missing.
        {"write",
         [](testing::TempDir& dir) {
             std::filesystem::create_symlink(dir / "prog/fehlt/CDArchiv.ini",
                                             dir / "prog/CDArchiv.ini");
         },
         " schreiben: Datei oder Ordner nicht gefunden.", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(m_program);
        m_program = m_dir.mkdir("prog");
        discWithFiles();
        row.prepare(m_dir);
        m_window.reset();
        m_dialogs.boxes.clear();
        m_reloads = 0;
        open();
        click(window().BitBtn1);
        ASSERT_TRUE(window().saveMode());
        m_dialogs.boxAnswers = {BoxButton::Ok};
        click(window().BitBtn1);

        ASSERT_EQ(m_dialogs.boxes.size(), 1u);
        EXPECT_EQ(m_dialogs.boxes[0].icon, BoxIcon::Error);
        if (row.error != nullptr) {
            EXPECT_EQ(m_dialogs.boxes[0].text.toStdString(),
                      "Kann nicht nach " + m_program + "/CDArchiv.ini" + row.error);
        } else {
            EXPECT_EQ(m_dialogs.boxes[0].text, "'X' ist kein gültiger Integerwert.");
        }
        const std::string catalogue = m_program + "/MYDISC.qmv";
        EXPECT_EQ(std::filesystem::exists(catalogue), row.catalogueWritten);
        if (row.catalogueWritten) {
            EXPECT_EQ(readFile(catalogue), kDiscLines);
        }
        EXPECT_EQ(m_reloads, 0);
        EXPECT_TRUE(window().isVisible());
        EXPECT_TRUE(window().saveMode());
        EXPECT_FALSE(window().scanState().lines.empty()) << "the list can still be saved";
    }
}

TEST_F(ReadCdFailurePathsTest, EmptyDriveScansNothingAndStaysInReadMode) {
    setDiscs({{'D', "", ""}});
    open();
    TArchiveCD& w = window();
    ASSERT_EQ(w.DriveComboBox1->text(), "D: []");
    click(w.BitBtn1);
    EXPECT_TRUE(m_dialogs.boxes.empty());
    EXPECT_FALSE(w.saveMode());
    EXPECT_EQ(w.windowHint(), "");
    EXPECT_EQ(w.statusText(), "0 Files Found");
    EXPECT_TRUE(w.scanState().lines.empty());
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
    EXPECT_TRUE(w.Panel3->isEnabled());
    EXPECT_TRUE(w.BitBtn1->isEnabled());
}

// The disc goes away mid-scan (one of its folders can no longer be read): the scan ends with
// the error box naming the folder, and nothing of it is kept to be saved.
TEST_F(ReadCdFailurePathsTest, AMediumGoneMidScanShowsTheErrorAndKeepsNothing) {
    if (const std::string reason = testing::fuseUnavailableReason(); !reason.empty())
        GTEST_SKIP() << reason;
    setDiscs({{'D', "disc", "MyDisc"}});
    m_dir.write("disc/A/EINS.TXT", "1");
    m_dir.write("disc/Z/ZWEI.TXT", "2");
    const std::string gone = m_dir.mkdir("disc/MNT");
    testing::FuseMount mount;
    ASSERT_TRUE(testing::makeMediumGone(mount, m_dir.path(), gone));
    open();
    TArchiveCD& w = window();
    m_dialogs.boxAnswers = {BoxButton::Ok};
    click(w.BitBtn1);
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(m_dialogs.boxes[0].text.toStdString(),
              "Der Ordner " + gone + "/ kann nicht gelesen werden: Das Laufwerk ist nicht bereit.");
    EXPECT_FALSE(w.saveMode());
    EXPECT_TRUE(w.scanState().lines.empty());
    EXPECT_EQ(w.scanState().foundFiles, 0);
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    EXPECT_TRUE(w.Panel3->isEnabled());
    EXPECT_TRUE(registered().empty());
}

// Another drive arriving during the scan rebuilds the list and leaves the scan, the chosen
// drive and the description alone.
TEST_F(ReadCdFailurePathsTest, MediaChangeDuringAScanTouchesNeitherScanNorDescription) {
    discWithManyFiles();
    open();
    TArchiveCD& w = window();
    bool rebuilt = false;
    QTimer::singleShot(0, &w, [&] {
        setDiscs({{'D', "disc", "MyDisc"}, {'E', "", ""}});
        w.Edit1->setText("Getippt");
        Application::instance()->dispatchMessage(kDeviceChangeMessage, kDeviceArrival);
        EXPECT_EQ(w.DriveComboBox1->count(), 2);
        EXPECT_EQ(w.DriveComboBox1->text(), "D: [MYDISC]");
        EXPECT_EQ(w.Edit1->text(), "Getippt");
        EXPECT_FALSE(w.DriveComboBox1->isEnabled());
        EXPECT_FALSE(w.Edit1->isEnabled());
        rebuilt = true;
    });
    click(w.BitBtn1);
    ASSERT_TRUE(rebuilt);
    EXPECT_TRUE(w.saveMode());
    EXPECT_EQ(w.scanState().foundFiles, 20);
    EXPECT_EQ(w.statusText(), "20 Datei(en) gefunden");
    EXPECT_FALSE(w.DriveComboBox1->isEnabled());
    EXPECT_TRUE(w.Edit1->isEnabled());
}

TEST_F(ReadCdFailurePathsTest, CloseRequestedDuringAScanLeavesAWindowThatOpensAgain) {
    struct Row {
        const char* name;
        std::function<void(TArchiveCD&)> duringScan;
    };
    const Row rows[] = {
        // The first click stops the scan, the second finds none running and closes.
        {"cancel twice",
         [](TArchiveCD& w) {
             click(w.BitBtn2);
             click(w.BitBtn2);
         }},
        // The close waits for the scan, which the cancel then stops.
        {"close box, then cancel",
         [](TArchiveCD& w) {
             w.close();
             click(w.BitBtn2);
         }},
    };
    discWithManyFiles();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_window.reset();
        open();
        TArchiveCD& w = window();
        QTimer::singleShot(0, &w, [&] { row.duringScan(w); });
        click(w.BitBtn1);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.scanState().running);
        EXPECT_FALSE(w.saveMode());
        EXPECT_EQ(w.DriveComboBox1->hookEntries(), 0);
        EXPECT_TRUE(w.scanState().lines.empty());
        EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
        EXPECT_TRUE(w.BitBtn1->isEnabled());
        EXPECT_TRUE(w.Edit1->isEnabled());

        // The next opening scans as usual and stays open.
        open();
        EXPECT_EQ(w.DriveComboBox1->hookEntries(), 1);
        click(w.BitBtn1);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.saveMode());
        EXPECT_EQ(w.scanState().foundFiles, 20);
    }
}

}  // namespace
}  // namespace korvanex::testing
