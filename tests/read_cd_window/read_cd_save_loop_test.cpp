#include <filesystem>

#include "read_cd_fixture.h"

namespace korvanex::testing {
namespace {

using testing::ReadCdTest;
using testing::readFile;

class ReadCdSaveLoopTest : public ReadCdTest {
protected:
    void SetUp() override {
        ReadCdTest::SetUp();
        setDiscs({{'D', "disc", "MyDisc"}});
        m_dir.write("disc/README.TXT", "r");
    }
    QString question(const std::string& file) const {
        return QStringLiteral("Eine Datei dieses Namens gibt es schon.\nDie Datei ") +
               QString::fromStdString(file) +
               QStringLiteral(
                   " konnte nicht erstellt werden. Unter anderem Dateinamen "
                   "abspeichern?");
    }
};

// File names match without regard to case: a catalogue whose name differs from the new one
// in letter case only is the same file, so it is kept and another name is asked for. A second
// file beside it would make the upper-cased register path name either of the two.
TEST_F(ReadCdSaveLoopTest, NameTakenInAnotherLetterCaseCountsAsExisting) {
    struct Row {
        const char* name;
        const char* present;  // in the program folder
        const char* chosen;   // in the dialog, or nullptr: the description's name
        const char* asked;
    };
    const Row rows[] = {
        {"description", "mydisc.QMV", nullptr, "MYDISC.qmv"},
        {"dialog", "Other.qmv", "OTHER", "OTHER.qmv"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& entry : std::filesystem::directory_iterator(m_program)) {
            std::filesystem::remove_all(entry.path());
        }
        const std::string present = m_dir.write(std::string("prog/") + row.present, "alt");
        if (row.chosen != nullptr) {
            m_dir.write("prog/MYDISC.qmv", "alt");
        }
        open();
        click(window().BitBtn1);
        ASSERT_TRUE(window().saveMode());
        m_dialogs.boxes.clear();
        if (row.chosen != nullptr) {
            m_dialogs.boxAnswers = {BoxButton::Yes, BoxButton::Cancel};
            m_dialogs.saveAnswers = {QString::fromStdString(m_program + "/" + row.chosen)};
        } else {
            m_dialogs.boxAnswers = {BoxButton::Cancel};
        }
        click(window().BitBtn1);

        ASSERT_FALSE(m_dialogs.boxes.empty());
        EXPECT_EQ(m_dialogs.boxes.back().text, question(m_program + "/" + row.asked));
        EXPECT_FALSE(std::filesystem::exists(m_program + "/" + row.asked)) << "no second file";
        EXPECT_EQ(readFile(present), "alt");
        EXPECT_TRUE(registered().empty());
        EXPECT_TRUE(window().saveMode());
        click(window().BitBtn2);
    }
}

}  // namespace
}  // namespace korvanex::testing
