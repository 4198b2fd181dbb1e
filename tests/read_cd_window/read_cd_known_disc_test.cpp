// The read-CD window before reading a disc that is registered already, re-reading an entry in
// place, and the row switches stored with the other settings.

#include <QCheckBox>

#include <sys/stat.h>

#include "catalogue/details_file.h"
#include "platform/drives/disc_eject.h"
#include "read_cd_fixture.h"
#include "read_cd_window/drive_combo_box.h"

namespace korvanex::testing {
namespace {

using testing::readFile;

const char kUuid[] = "2019-03-01-10-00-00-00";
const char kSentence[] = "Diese CD ist schon erfasst als »Treiber«.";

// Remembers the drives it was asked to eject; every one "opens".
class RecordingEjector : public DiscEjector {
public:
    void eject(const Drive& drive, Done done) override {
        asked.push_back(drive.letter);
        done(Outcome::Ejected);
    }
    std::string asked;
};

class ReadCdKnownDisc : public testing::ReadCdTest {
protected:
    void SetUp() override {
        ReadCdTest::SetUp();
        setDiscEjector(&m_ejector);
        // Entry 1 is the disc in D: (same label and UUID), read long ago with one file.
        m_dir.write("prog/TREIBER.qmv", catalogueBytes({folder("D:\\"), file("alt.txt")}));
        ArchiveRegister(settings())
            .AddRegisterEntry(EntryAllocation::LowestFree, "Treiber", upperPath("TREIBER.qmv"),
                              {"TREIBER", kUuid});
        setDiscs({{'D', "disc", "TREIBER"}});
        std::vector<Drive> drives = m_drives.drives();
        drives.back().uuid = kUuid;
        m_drives.set(drives);
        m_dir.write("disc/NEU.TXT", "n");
    }
    void TearDown() override {
        ReadCdTest::TearDown();
        setDiscEjector(nullptr);
    }
    std::string settings() const { return m_program + "/CDArchiv.ini"; }
    std::string upperPath(const std::string& name) const {
        std::string path = m_program + "/" + name;
        for (char& c : path) {
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        return path;
    }
    // Reads D: by a click and answers the question with `choice`.
    void readAnswering(int choice) {
        m_dialogs.choiceAnswers.push_back(choice);
        click(window().BitBtn1);
        ASSERT_EQ(m_dialogs.boxes.size(), 1u);
        EXPECT_EQ(m_dialogs.boxes[0].text, QString::fromUtf8(kSentence));
        EXPECT_EQ(m_dialogs.choices[0],
                  (QList<QString>{"Unter diesem Eintrag &neu einlesen",
                                  "Als neuen &Eintrag einlesen", "Ü&berspringen"}));
    }

    RecordingEjector m_ejector;
};

TEST_F(ReadCdKnownDisc, ReadAgainReplacesTheCatalogueUnderTheSameEntry) {
    open();
    readAnswering(0);
    ASSERT_TRUE(window().saveMode());
    EXPECT_EQ(window().Edit1->text(), "Treiber");
    click(window().BitBtn1);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(readFile(m_program + "/TREIBER.qmv"),
              catalogueBytes({folder("D:\\"), file("neu.txt")}));
    const std::vector<RegisterEntry> entries = registered();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].NumberText, "1");
    EXPECT_EQ(entries[0].Description, "Treiber");
    EXPECT_EQ(entries[0].CatalogPath, upperPath("TREIBER.qmv"));
    EXPECT_EQ(m_reloads, 1);
    // The details beside it are the new catalogue's.
    const CatalogueDetails details = CatalogueDetails::load(m_program + "/TREIBER.qmv");
    ASSERT_TRUE(details.valid());
    EXPECT_EQ(details.view().fileCount(), 1u);
    EXPECT_EQ(details.view().disc().uuid, kUuid);
}

TEST_F(ReadCdKnownDisc, ReadAsNewEntryTakesANumberedDescription) {
    open();
    readAnswering(1);
    ASSERT_TRUE(window().saveMode());
    EXPECT_EQ(window().Edit1->text(), "TREIBER (2)");
    click(window().BitBtn1);
    const std::vector<RegisterEntry> entries = registered();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].Description, "TREIBER (2)");
    EXPECT_EQ(readFile(m_program + "/TREIBER.qmv"),
              catalogueBytes({folder("D:\\"), file("alt.txt")}));
    EXPECT_EQ(readFile(m_program + "/TREIBER (2).qmv"),
              catalogueBytes({folder("D:\\"), file("neu.txt")}));
}

TEST_F(ReadCdKnownDisc, SkipReadsNothingAndInARowEjectsAndWaits) {
    open();
    readAnswering(2);
    EXPECT_FALSE(window().saveMode());
    EXPECT_TRUE(window().scanState().lines.empty());
    EXPECT_EQ(m_ejector.asked, "") << "without the row nothing is ejected";
    EXPECT_EQ(registered().size(), 1u);

    m_dialogs.boxes.clear();
    m_dialogs.choices.clear();
    window().CheckBox1->click();
    readAnswering(2);
    EXPECT_EQ(m_ejector.asked, "D");
    EXPECT_TRUE(window().discRow().waiting());
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().statusText(),
              QString::fromUtf8(kSentence) + " 0 CD(s) eingelesen, bitte die nächste CD einlegen.");
}

// "Neu einlesen..." of the catalogue list: the description stays fixed, no question is
// asked, the catalogue is replaced and the window closes, the row switch notwithstanding.
TEST_F(ReadCdKnownDisc, PreparedRereadReplacesInPlaceAndCloses) {
    ArchiveRegister(settings()).writeOptionEnabled(kNextDiscOption, true);
    window().prepareReread(registered().at(0), *m_drives.drive('D'));
    open();
    EXPECT_EQ(window().Edit1->text(), "Treiber");
    EXPECT_TRUE(window().Edit1->isReadOnly());
    click(window().BitBtn1);
    ASSERT_TRUE(window().saveMode());
    click(window().BitBtn1);
    EXPECT_TRUE(m_dialogs.boxes.empty());
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(readFile(m_program + "/TREIBER.qmv"),
              catalogueBytes({folder("D:\\"), file("neu.txt")}));
    EXPECT_EQ(registered().size(), 1u);
    // The next opening is an ordinary one.
    open();
    EXPECT_FALSE(window().Edit1->isReadOnly());
    EXPECT_FALSE(window().replacedEntry().has_value());
}

// Both switches are off at first, stored as they are clicked and read at the next opening; a
// refused write shows the error and leaves the switch as stored.
TEST_F(ReadCdKnownDisc, RowSwitchesAreStoredInTheRegister) {
    open();
    EXPECT_FALSE(window().CheckBox1->isChecked());
    EXPECT_FALSE(window().CheckBox2->isChecked());
    window().CheckBox1->click();
    window().CheckBox2->click();
    window().CheckBox2->click();
    const ArchiveRegister archive(settings());
    EXPECT_TRUE(archive.readOptionEnabled(kNextDiscOption));
    EXPECT_FALSE(archive.readOptionEnabled(kAutoReadOption));
    EXPECT_NE(readFile(settings()).find("[Options]\r\nNextDisc=1\r\nAutoRead=0\r\n"),
              std::string::npos);
    click(window().BitBtn2);
    window().CheckBox1->setChecked(false);
    open();
    EXPECT_TRUE(window().CheckBox1->isChecked());

    if (::geteuid() == 0) {
        return;  // root writes a read-only file all the same
    }
    ::chmod(m_program.c_str(), 0500);
    m_dialogs.boxAnswers.push_back(BoxButton::Ok);
    window().CheckBox2->click();
    ::chmod(m_program.c_str(), 0700);
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].icon, BoxIcon::Error);
    EXPECT_FALSE(window().CheckBox2->isChecked());
    EXPECT_FALSE(archive.readOptionEnabled(kAutoReadOption));
}

}  // namespace
}  // namespace korvanex::testing
