// Reading discs in a row: the real read-CD window under openbox on an Xvfb of its own, three
// fuseiso images mounted one after another at the same mount point and seen through the real
// media watcher. With "Nächste CD nach dem Speichern" and "Automatisch einlesen" on, nothing in
// the window is touched between the discs.

#include <QCheckBox>
#include <QTest>

#include <filesystem>

#include "platform/drives/disc_eject.h"
#include "read_cd_desktop_fixture.h"
#include "read_cd_window/bit_btn.h"
#include "register/archive_register.h"

namespace korvanex::testing {
namespace {

// The system's ejector, with every request recorded.
class RecordingEjector : public DiscEjector {
public:
    void eject(const Drive& drive, Done done) override {
        asked.push_back(drive.root);
        m_system.eject(drive, [this, done](Outcome outcome) {
            outcomes.push_back(outcome);
            done(outcome);
        });
    }
    std::vector<std::string> asked;
    std::vector<Outcome> outcomes;

private:
    SystemDiscEjector m_system;
};

class ReadCdRow : public ReadCdDesktopFixture {
protected:
    void TearDown() override {
        ReadCdDesktopFixture::TearDown();
        m_mount.unmount();
        setDiscEjector(nullptr);
    }

    // An image of the files `names` under `label`, made at `date` (the ISO 9660 UUID is the
    // creation stamp, so two images of one second would be one disc).
    std::string image(const std::string& iso, const std::string& label,
                      const std::vector<std::string>& names, const std::string& date) {
        const std::string folder = m_dir.mkdir("src_" + iso);
        for (const std::string& name : names) {
            m_dir.write("src_" + iso + "/" + name, name);
        }
        const std::string path = m_dir / (iso + ".iso");
        EXPECT_EQ(testing::runProgram({"xorriso", "-as", "mkisofs", "-V", label, "-J", "-R",
                                       "--modification-date=" + date, "-o", path, folder}),
                  0);
        return path;
    }
    std::vector<RegisterEntry> registered() const {
        return ArchiveRegister(m_program + "/CDArchiv.ini").LoadArchiveRegister();
    }

    FuseMount m_mount;
};

TEST_F(ReadCdRow, ThreeImagesAtOneMountPointAreSavedNumberedCountedAndAKnownOneSkipped) {
    const std::string first = image("a", "TREIBER", {"EINS.TXT"}, "2019030110000000");
    const std::string second = image("b", "TREIBER", {"ZWEI.TXT", "DREI.TXT"}, "2021070412000000");
    const std::string copy = m_dir / "a_kopie.iso";  // the first disc once more
    std::filesystem::copy_file(first, copy);
    const std::string mountPoint = m_dir.mkdir("cdrom");
    ArchiveRegister(m_program + "/CDArchiv.ini").writeOptionEnabled(kNextDiscOption, true);
    ArchiveRegister(m_program + "/CDArchiv.ini").writeOptionEnabled(kAutoReadOption, true);
    RecordingEjector ejector;
    setDiscEjector(&ejector);

    m_window = std::make_unique<TArchiveCD>();
    TArchiveCD& w = *m_window;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.CheckBox1->isChecked());
    ASSERT_TRUE(w.CheckBox2->isChecked());
    ASSERT_TRUE(w.discRow().waiting());

    // First disc: read and saved by itself under its label.
    ASSERT_TRUE(m_mount.mount(first, mountPoint));
    ASSERT_TRUE(waitUntil([&] { return w.discRow().discsRead() == 1; }));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.saveMode());
    EXPECT_EQ(w.statusText(), "1 CD(s) eingelesen, bitte die nächste CD einlegen.");
    EXPECT_EQ(ejector.asked, std::vector<std::string>{mountPoint});
    EXPECT_EQ(ejector.outcomes,
              std::vector<DiscEjector::Outcome>{DiscEjector::Outcome::LeftMounted})
        << "an image stays mounted";
    EXPECT_TRUE(testing::isMounted(mountPoint));

    // Second disc, the same label: saved under a number.
    ASSERT_TRUE(m_mount.unmount());
    ASSERT_TRUE(m_mount.mount(second, mountPoint));
    ASSERT_TRUE(waitUntil([&] { return w.discRow().discsRead() == 2; }));
    EXPECT_EQ(w.statusText(), "2 CD(s) eingelesen, bitte die nächste CD einlegen.");

    // Third: the first disc again, named and passed over; the row waits on.
    ASSERT_TRUE(m_mount.unmount());
    ASSERT_TRUE(m_mount.mount(copy, mountPoint));
    ASSERT_TRUE(waitUntil([&] { return ejector.asked.size() == 3; }));
    EXPECT_EQ(w.statusText(),
              "Diese CD ist schon erfasst als »TREIBER«. 2 CD(s) eingelesen, "
              "bitte die nächste CD einlegen.");
    EXPECT_EQ(w.discRow().discsRead(), 2);
    EXPECT_TRUE(w.discRow().waiting());

    const std::vector<RegisterEntry> entries = registered();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Description, "TREIBER");
    EXPECT_EQ(entries[1].Description, "TREIBER (2)");
    EXPECT_NE(entries[0].volume.uuid, entries[1].volume.uuid);
    EXPECT_NE(testing::readFile(m_program + "/TREIBER.qmv").find("eins.txt"), std::string::npos);
    const std::string numbered = testing::readFile(m_program + "/TREIBER (2).qmv");
    EXPECT_NE(numbered.find("zwei.txt"), std::string::npos);
    EXPECT_EQ(numbered.find("eins.txt"), std::string::npos);
    EXPECT_TRUE(m_dialogs.boxes.empty());

    // The cancel button ends the row, as it ends a read.
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.discRow().waiting());
}

}  // namespace
}  // namespace korvanex::testing
