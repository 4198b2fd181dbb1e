// Marking among a thousand catalogue list entries: by a pattern over the descriptions with the
// search's options, all, the other way round, and by typing the start of a description.

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstdio>

#include "search_window/options_menu.h"
#include "search_window_fixture.h"

namespace korvanex::testing {
namespace {

class EntryMarking : public SearchWindowTest {
protected:
    // "Urlaub 0000" ... "Urlaub 0499", then "Arbeit 0500" ... "Arbeit 0999".
    TSearchForm& openThousand() {
        std::vector<std::string> ini{"[CDNames]"};
        for (int i = 0; i < 1000; ++i) {
            char line[48];
            std::snprintf(line, sizeof line, "CDName%d=%s %04d", i + 1,
                          i < 500 ? "Urlaub" : "Arbeit", i);
            ini.emplace_back(line);
        }
        writeIni(ini);
        TSearchForm& w = openWindow();
        EXPECT_EQ(w.ListBox1->count(), 1000);
        return w;
    }
    // Runs "Einträge markieren..." with `pattern` typed into its box.
    void markByPattern(TSearchForm& w, const QString& pattern) {
        dialogs.inputAnswers.push_back(pattern);
        w.EintraegeMarkieren1->trigger();
    }
    static std::vector<int> range(int from, int to) {
        std::vector<int> indices;
        for (int i = from; i < to; ++i)
            indices.push_back(i);
        return indices;
    }
};

TEST_F(EntryMarking, PatternMarksExactlyTheMatchingDescriptions) {
    TSearchForm& w = openThousand();
    markByPattern(w, QStringLiteral("Urlaub*"));
    EXPECT_EQ(dialogs.inputTitles.back(), "Einträge markieren");
    EXPECT_EQ(markedIndices(), range(0, 500));
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    EXPECT_EQ(w.statusText(1), "500 von 1000 Einträgen markiert");

    // Letters as typed, unless the menu "Optionen" says otherwise.
    markByPattern(w, QStringLiteral("arbeit*"));
    EXPECT_TRUE(markedIndices().empty());
    EXPECT_FALSE(w.BitBtn1->isEnabled());
    w.optionsMenu()->IgnoreCase1->trigger();
    markByPattern(w, QStringLiteral("arbeit*"));
    EXPECT_EQ(markedIndices(), range(500, 1000));

    // Whole names: "*7" only where the description ends in 7.
    w.optionsMenu()->WholeName1->trigger();
    markByPattern(w, QStringLiteral("*7"));
    EXPECT_EQ(markedIndices().size(), 100u);
    EXPECT_EQ(markedIndices().front(), 7);

    // Cancelling the box changes nothing.
    dialogs.inputAnswers.push_back(std::nullopt);
    w.EintraegeMarkieren1->trigger();
    EXPECT_EQ(markedIndices().size(), 100u);
}

TEST_F(EntryMarking, InvertAndAllTurnEveryMark) {
    TSearchForm& w = openThousand();
    markByPattern(w, QStringLiteral("Arbeit 09??"));
    ASSERT_EQ(markedIndices(), range(900, 1000));
    w.MarkierungUmkehren1->trigger();
    EXPECT_EQ(markedIndices(), range(0, 900));
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    w.AlleEintrgemarkieren2->trigger();
    w.MarkierungUmkehren1->trigger();
    EXPECT_TRUE(markedIndices().empty());
    EXPECT_FALSE(w.BitBtn1->isEnabled());
    w.MarkierungUmkehren1->trigger();
    EXPECT_EQ(markedIndices().size(), 1000u);
    // The search covers just the marked entries: the enabling rule of the menu follows.
    mark({3});
    w.Archive1Click();
    EXPECT_TRUE(w.MarkierteEintrgelschen1->isEnabled());
}

TEST_F(EntryMarking, TypingJumpsToTheFirstEntryBeginningWithItAndKeepsTheMarks) {
    TSearchForm& w = openThousand();
    w.AlleEintrgeabwhlen2->trigger();
    w.ListBox1->setFocus();
    QTest::keyClicks(w.ListBox1, "arb");
    EXPECT_EQ(w.ListBox1->currentRow(), 500);
    QTest::keyClicks(w.ListBox1, "eit 07");
    EXPECT_EQ(w.ListBox1->currentRow(), 700);
    EXPECT_TRUE(markedIndices().empty()) << "typing marks nothing";
    // After a pause the typing starts anew.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(w.ListBox1, "u");
    EXPECT_EQ(w.ListBox1->currentRow(), 0);
    QTest::keyClicks(w.ListBox1, "x");  // "ux": no entry; the current one stays
    EXPECT_EQ(w.ListBox1->currentRow(), 0);
    // A blank inside the typing is part of it; one that starts it toggles the current mark.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(w.ListBox1, "arbeit 08");
    EXPECT_EQ(w.ListBox1->currentRow(), 800);
    EXPECT_TRUE(markedIndices().empty());
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClick(w.ListBox1, Qt::Key_Space);
    EXPECT_EQ(markedIndices(), std::vector<int>{800});
}

}  // namespace
}  // namespace korvanex::testing
