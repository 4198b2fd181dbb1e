#include "read_cd_fixture.h"

namespace korvanex::testing {
namespace {

using testing::ReadCdTest;

// The scan disables the focused control; the focus must come back to it afterwards, or the
// next Enter goes to whatever Qt moved the focus on to (the cancel button, which discards).
class ReadCdFocusTest : public ReadCdTest {
protected:
    void SetUp() override {
        ReadCdTest::SetUp();
        setDiscs({{'D', "disc", "MyDisc"}});
        m_dir.write("disc/README.TXT", "r");
        open();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }

    // Enter as the keyboard delivers it: to the focused control, else to the window.
    void pressEnter() {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &window(), Qt::Key_Return);
    }
};

TEST_F(ReadCdFocusTest, EnterAfterAScanStartedByItsButtonSaves) {
    TArchiveCD& w = window();
    w.BitBtn1->setFocus();  // a click on the button focuses it
    QTest::keyClick(w.BitBtn1, Qt::Key_Space);
    ASSERT_TRUE(w.saveMode());
    EXPECT_EQ(QApplication::focusWidget(), w.BitBtn1);

    pressEnter();
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(registered().size(), 1u) << "Enter discarded the scan instead of saving it";
    EXPECT_EQ(registered()[0].Description, "MYDISC");
}

TEST_F(ReadCdFocusTest, FocusInTheDescriptionComesBackAfterTheScan) {
    TArchiveCD& w = window();
    w.Edit1->setFocus();
    w.BitBtn1->click();  // as its mnemonic presses it: the focus stays where it was
    ASSERT_TRUE(w.saveMode());
    EXPECT_EQ(QApplication::focusWidget(), w.Edit1);
}

}  // namespace
}  // namespace korvanex::testing
