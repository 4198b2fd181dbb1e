#include <QFileDialog>
#include <QTimer>

#include "read_cd_fixture.h"

namespace korvanex::testing {
namespace {

using testing::ReadCdTest;

class ReadCdKeysTest : public ReadCdTest {
protected:
    void SetUp() override {
        ReadCdTest::SetUp();
        setDiscs({{'D', "disc", "MyDisc"}});
        m_dir.write("disc/README.TXT", "r");
    }
    void pressEnterInDescription() {
        window().Edit1->setFocus();
        QTest::keyClick(window().Edit1, Qt::Key_Return);
    }
};

// Only the OK look is the default button; in read mode Enter starts no scan.
TEST_F(ReadCdKeysTest, EnterScansNothingInReadMode) {
    TArchiveCD& w = window();
    struct Row {
        const char* opening;
        bool saveFirst;
    };
    for (const Row row : {Row{"first opening", false}, Row{"after a close in save mode", true}}) {
        SCOPED_TRACE(row.opening);
        if (row.saveFirst) {
            open();
            click(w.BitBtn1);
            ASSERT_TRUE(w.saveMode());
            click(w.BitBtn2);
            ASSERT_FALSE(w.isVisible());
        }
        open();
        EXPECT_FALSE(w.BitBtn1->isDefault());
        pressEnterInDescription();
        EXPECT_TRUE(w.scanState().lines.empty()) << "Enter started a scan";
        EXPECT_FALSE(w.saveMode());
        // Tabbing across the buttons leaves no default button behind.
        w.BitBtn1->setFocus();
        w.BitBtn2->setFocus();
        w.Edit1->setFocus();
        EXPECT_FALSE(w.BitBtn1->isDefault());
        EXPECT_FALSE(w.BitBtn2->isDefault());
        // Enter on a focused button presses that button: here the cancel button closes.
        w.BitBtn2->setFocus();
        QTest::keyClick(w.BitBtn2, Qt::Key_Return);
        EXPECT_FALSE(w.isVisible());
    }
}

}  // namespace
}  // namespace korvanex::testing
