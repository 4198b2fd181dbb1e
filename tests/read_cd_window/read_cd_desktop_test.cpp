// The read-CD window on a desktop with several disc images mounted: the real window under
// openbox on an Xvfb of its own, fuseiso images arriving and going through the real media
// watcher, the drive list picked through its drop-down and the description typed by keys.

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

#include "read_cd_desktop_fixture.h"
#include "read_cd_window/bit_btn.h"
#include "read_cd_window/drive_combo_box.h"
#include "register/archive_register.h"

namespace korvanex::testing {
namespace {

class ReadCdDesktop : public ReadCdDesktopFixture {
protected:
    void TearDown() override {
        ReadCdDesktopFixture::TearDown();
        m_mounts.clear();
    }

    // Mounts an image holding NAME.TXT under the volume label `name` at mnt_NAME.
    void mount(const std::string& name) {
        m_dir.write("src_" + name + "/" + name + ".TXT", name);
        const std::string iso = m_dir / (name + ".iso");
        ASSERT_TRUE(testing::makeDiscImage(m_dir / ("src_" + name), name, iso));
        auto& slot = m_mounts[name];
        slot = std::make_unique<testing::FuseMount>();
        ASSERT_TRUE(slot->mount(iso, m_dir.mkdir("mnt_" + name)));
    }
    void unmount(const std::string& name) {
        ASSERT_TRUE(m_mounts.at(name)->unmount());
        m_mounts.erase(name);
    }
    // The list's entry for the image `name`, as the drive table letters it; empty without.
    QString entryOf(const std::string& name) {
        for (const Drive& drive : m_drives.drives()) {
            if (drive.root == m_dir / ("mnt_" + name)) {
                return QString(QChar(drive.letter)) + ": [" + QString::fromStdString(drive.label) +
                       "]";
            }
        }
        return {};
    }
    bool listed(const QString& entry) const {
        return m_window->DriveComboBox1->findText(entry) >= 0;
    }

    TArchiveCD& open() {
        if (!m_window) {
            m_window = std::make_unique<TArchiveCD>();
        }
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return *m_window;
    }

    // Opens the drop-down and clicks the entry, as the user picks a drive.
    void pick(const QString& entry) {
        TChangeAwareDriveComboBox& list = *m_window->DriveComboBox1;
        const int index = list.findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        list.showPopup();
        QAbstractItemView* view = list.view();
        ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
        const QRect row = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_TRUE(waitUntil([&] { return !view->isVisible(); }));
    }

    // Types into the description field as the user does, after selecting what it holds.
    void type(const QString& text) {
        QLineEdit* edit = m_window->Edit1;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    std::map<std::string, std::unique_ptr<testing::FuseMount>> m_mounts;
};

// Four images mounted: one pick of the third selects it and proposes its label; images arriving
// and going on other drives keep the pick and the typed text, in read and in save mode; the
// save writes the chosen image under the typed name.
TEST_F(ReadCdDesktop, PickAndTypedTextSurviveArrivalsAndRemovalsOnOtherDrives) {
    for (const char* name : {"KVX_A", "KVX_B", "KVX_C", "KVX_D"}) {
        mount(name);
    }
    TArchiveCD& w = open();
    ASSERT_TRUE(waitUntil([&] { return w.DriveComboBox1->count() == 4; }));
    EXPECT_EQ(w.DriveComboBox1->text(), entryOf("KVX_A"));
    EXPECT_EQ(w.Edit1->text(), "KVX_A");

    pick(entryOf("KVX_C"));
    EXPECT_EQ(w.DriveComboBox1->text(), entryOf("KVX_C")) << "the pick stays";
    EXPECT_EQ(w.Edit1->text(), "KVX_C") << "and proposes its label";

    type(QStringLiteral("Meine Urlaubsfotos"));
    mount("KVX_E");
    ASSERT_TRUE(waitUntil([&] { return listed(entryOf("KVX_E")); }));
    unmount("KVX_A");
    ASSERT_TRUE(waitUntil([&] { return w.DriveComboBox1->count() == 4; }));
    EXPECT_EQ(w.DriveComboBox1->text(), entryOf("KVX_C"));
    EXPECT_EQ(w.Edit1->text(), "Meine Urlaubsfotos");

    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(w.saveMode());
    mount("KVX_F");
    ASSERT_TRUE(waitUntil([&] { return listed(entryOf("KVX_F")); }));
    EXPECT_EQ(w.DriveComboBox1->text(), entryOf("KVX_C"));
    EXPECT_EQ(w.Edit1->text(), "Meine Urlaubsfotos");

    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(m_dialogs.boxes.empty()) << "no collision with another file";
    const std::string saved = testing::readFile(m_program + "/Meine Urlaubsfotos.qmv");
    EXPECT_NE(saved.find("kvx_c.txt"), std::string::npos);
    const std::vector<RegisterEntry> entries =
        ArchiveRegister(m_program + "/CDArchiv.ini").LoadArchiveRegister();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Description, "Meine Urlaubsfotos");
}

// Only the chosen drive's own change proposes a new description: its image going takes the
// pick to the first drive and its label; an image arriving elsewhere then keeps that pick and
// the text typed since.
TEST_F(ReadCdDesktop, TheChosenDrivesOwnChangeProposesItsLabel) {
    mount("KVX_A");
    mount("KVX_B");
    TArchiveCD& w = open();
    ASSERT_TRUE(waitUntil([&] { return w.DriveComboBox1->count() == 2; }));
    pick(entryOf("KVX_B"));
    ASSERT_EQ(w.Edit1->text(), "KVX_B");
    type(QStringLiteral("Getippt"));

    unmount("KVX_B");
    ASSERT_TRUE(waitUntil([&] { return w.DriveComboBox1->count() == 1; }));
    EXPECT_EQ(w.DriveComboBox1->text(), entryOf("KVX_A"));
    EXPECT_EQ(w.Edit1->text(), "KVX_A");

    // An image on another drive arrives: the pick of A stays and so does the text typed now.
    type(QStringLiteral("Zweite Eingabe"));
    mount("KVX_G");
    ASSERT_TRUE(waitUntil([&] { return listed(entryOf("KVX_G")); }));
    settle();
    EXPECT_EQ(w.DriveComboBox1->text(), entryOf("KVX_A"));
    EXPECT_EQ(w.Edit1->text(), "Zweite Eingabe");
    pick(entryOf("KVX_G"));
    EXPECT_EQ(w.Edit1->text(), "KVX_G");
}

}  // namespace

namespace {
DesktopSession* g_desktop = nullptr;
}  // namespace

DesktopSession* desktopSession() {
    return g_desktop;
}

}  // namespace korvanex::testing

// The one main() of the desktop tests of the read-CD window.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no desktop.
    std::unique_ptr<korvanex::testing::DesktopSession> session;
    if (!GTEST_FLAG_GET(list_tests)) {
        session = std::make_unique<korvanex::testing::DesktopSession>();
    }
    korvanex::testing::g_desktop = session.get();
    if (session && session->unavailableReason().empty()) {
        qputenv("DISPLAY", session->display().c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    korvanex::Application app(argc, argv, QStringLiteral("Korvanex 1.0"));
    return RUN_ALL_TESTS();
}
