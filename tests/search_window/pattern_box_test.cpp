/*
 * Checks that the search box uses the typed text unchanged when its history holds a similar
 * pattern. Each case first searches for the earlier pattern to put it in the list, then types the
 * new one with key events and starts by Enter or by the button. The pattern used, the hits and the
 * new list entry must all match the typed text.
 */
#include "search_window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <ostream>

namespace korvanex::testing {
namespace {

// What the user typed must be what is searched, also when an earlier pattern of the history
// starts like it or differs from it only in letter case.
struct PatternRow {
    const char* name;
    const char* earlier;  // searched before, so it stands in the drop-down list
    const char* typed;
    bool startByEnter;  // else the focus moves to the list first, then the button is clicked
    std::vector<std::vector<std::string>> hits;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PatternRow; without it a failing case would be printed as raw bytes.
void PrintTo(const PatternRow& row, std::ostream* os) {
    *os << row.name;
}

const std::vector<std::string> kDisc{folder("D:\\"), file("readme.txt")};

class PatternBox : public SearchWindowTest, public ::testing::WithParamInterface<PatternRow> {
protected:
    // Turns each result row into plain strings, in the order file name, archive, folder, to
    // compare with the expected hits.
    std::vector<std::vector<std::string>> hits() const {
        std::vector<std::vector<std::string>> out;
        for (const std::vector<QString>& row : resultRows())
            out.push_back({row[0].toStdString(), row[1].toStdString(), row[2].toStdString()});
        return out;
    }
};

TEST_P(PatternBox, SearchesTheTextAsTyped) {
    const PatternRow& row = GetParam();
    registerCatalogues({"Eins"}, kDisc);
    TSearchForm& w = openWindow();
    w.ComboBox1->setEditText(QString::fromUtf8(row.earlier));
    w.BitBtn1Click();
    w.BitBtn3Click();
    ASSERT_EQ(w.ComboBox1->count(), 1);

    // The box is emptied in code but filled by key events, because automatic completion reacts to
    // typing and not to setEditText().
    w.ComboBox1->setEditText(QString());
    w.ComboBox1->setFocus();
    QTest::keyClicks(w.ComboBox1->lineEdit(), QString::fromUtf8(row.typed));
    EXPECT_EQ(w.ComboBox1->currentText().toStdString(), row.typed);
    if (row.startByEnter)
        QTest::keyClick(w.ComboBox1->lineEdit(), Qt::Key_Return);
    else {
        // setFocus() gives real keyboard focus only in an active window, and this case depends on
        // the box losing it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.isActiveWindow(); }, 1000));
        w.ListBox1->setFocus();
        w.BitBtn1->click();
    }

    EXPECT_EQ(w.searchPattern(), row.typed);
    EXPECT_EQ(hits(), row.hits);
    // The typed pattern becomes a second entry behind the earlier one, even if the two differ only
    // in case.
    EXPECT_EQ(w.ComboBox1->itemText(1).toStdString(), row.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatternBox,
    ::testing::Values(PatternRow{"PrefixOfAnEarlierPatternIsNotFilledUp",
                                 "rz.dat",
                                 "r",
                                 true,
                                 {{"readme.txt", "Eins", "D:\\"}}},
                      PatternRow{"PrefixStaysWhenTheFocusLeavesTheBox",
                                 "rz.dat",
                                 "r",
                                 false,
                                 {{"readme.txt", "Eins", "D:\\"}}},
                      PatternRow{"CapitalsAreNotTurnedIntoAnEarlierLowerCasePattern",
                                 "readme.txt",
                                 "README.TXT",
                                 false,
                                 {}}),
    [](const ::testing::TestParamInfo<PatternRow>& info) { return info.param.name; });

}  // namespace
}  // namespace korvanex::testing
