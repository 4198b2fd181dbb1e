#include "search_window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace korvanex::testing {
namespace {

const std::vector<std::string> kDisc{folder("D:\\"), file("readme.txt"), file("setup.exe")};

// A search disables the focused pattern box; after the collapse the user types the next
// pattern straight away, so the focus must be back in the box.
TEST_F(SearchWindowTest, CollapseGivesTheFocusBackToThePatternBox) {
    registerCatalogues({"Eins"}, kDisc);
    TSearchForm& w = openWindow();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QLineEdit* box = w.ComboBox1->lineEdit();
    w.ComboBox1->setFocus();
    QTest::keyClicks(box, QStringLiteral("*.txt"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(w.BitBtn3->isVisible()) << "the search did not run";

    w.BitBtn3->click();
    ASSERT_TRUE(w.ComboBox1->isEnabled());
    EXPECT_TRUE(w.ComboBox1->hasFocus());

    // Typing now replaces nothing elsewhere and searches the new pattern.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    box->clear();
    QTest::keyClicks(target, QStringLiteral("*.exe"));
    QTest::keyClick(target, Qt::Key_Return);
    const std::vector<std::vector<QString>> rows = resultRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], QStringLiteral("setup.exe"));
}

// The read-CD window closes: the pattern typed next goes into the pattern box, not to the
// "CD Einlesen ..." button that was clicked.
TEST_F(SearchWindowTest, ClosingTheReadCdWindowGivesTheFocusBackToThePatternBox) {
    registerCatalogues({"Eins"}, kDisc);
    TSearchForm& w = openWindow();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    bool opened = false;
    w.setReadCdLauncher([&] {
        QDialog readCd(&w);
        auto* description = new QLineEdit(&readCd);
        QTimer::singleShot(0, &readCd, [&] {
            opened = readCd.isVisible();
            description->setFocus();
            readCd.reject();
        });
        readCd.exec();
    });
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(opened);
    w.activateWindow();  // as the window manager does when the dialog has gone
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_TRUE(w.ComboBox1->hasFocus());

    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClicks(target, QStringLiteral("*.exe"));
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("*.exe"));
}

}  // namespace
}  // namespace korvanex::testing
