#include "fixture.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "platform/ui/application.h"

namespace korvanex::uitest {
namespace {

const std::vector<Line> kDisc{{0x02, "D:\\"}, {0x01, "a.txt"}, {0x01, "b.txt"}};

class WindowRules : public SearchWindowTest {
protected:
    QPoint itemCentre(int i) const {
        return form->ListBox1->visualItemRect(form->ListBox1->item(i)).center();
    }
};

// Mouse gestures on the catalogue list, starting with nothing marked: a click toggles the
// one item under the pointer, whatever the modifiers or the way the pointer went.
struct Gesture {
    const char* name;
    std::function<void(QWidget* viewport, QPoint first, QPoint last)> run;
    std::vector<int> marked;
};

TEST_F(WindowRules, MouseGesturesMarkNoRangeOfEntries) {
    const std::vector<Gesture> gestures{
        {"drag from the first to the third",
         [](QWidget* vp, QPoint first, QPoint last) {
             QTest::mousePress(vp, Qt::LeftButton, {}, first);
             QMouseEvent move(QEvent::MouseMove, last, vp->mapToGlobal(last), Qt::NoButton,
                              Qt::LeftButton, {});
             QApplication::sendEvent(vp, &move);
             QTest::mouseRelease(vp, Qt::LeftButton, {}, last);
         },
         {0}},
        {"click, then shift-click",
         [](QWidget* vp, QPoint first, QPoint last) {
             QTest::mouseClick(vp, Qt::LeftButton, {}, first);
             QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, last);
         },
         {0, 2}},
        {"click, then ctrl-click",
         [](QWidget* vp, QPoint first, QPoint last) {
             QTest::mouseClick(vp, Qt::LeftButton, {}, first);
             QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, last);
         },
         {0, 2}},
    };
    registerCatalogues({"Eins", "Zwei", "Drei"}, kDisc);
    TSearchForm& w = openWindow();
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        mark({});
        g.run(w.ListBox1->viewport(), itemCentre(0), itemCentre(2));
        EXPECT_EQ(markedIndices(), g.marked);
        EXPECT_TRUE(w.BitBtn1->isEnabled());
    }
}

TEST_F(WindowRules, CountShowsOverPartsWithoutAHintUntilTheCollapse) {
    registerCatalogues({"Eins"}, kDisc);
    TSearchForm& w = openWindow();
    w.BitBtn1Click();
    Application::instance()->updateHintFor(w.BitBtn2);
    EXPECT_EQ(w.statusText(1), "Neue CD-Struktur Einlesen");
    Application::instance()->updateHintFor(w.ListView1);
    EXPECT_EQ(w.statusText(1), "2 Datei(en) gefunden");
    w.BitBtn3Click();
    Application::instance()->updateHintFor(w.ListView1);
    EXPECT_EQ(w.statusText(1), "");
}

TEST_F(WindowRules, AFileAddedTwiceIsRegisteredTwiceUnderNewNumbers) {
    registerCatalogues({"Eins"}, kDisc);
    TSearchForm& w = openWindow();
    const QString file = QString::fromStdString(m_folder + "/Disc.qmv");
    dialogs.openAnswers.push_back(file);
    dialogs.openAnswers.push_back(file);
    w.Test2->trigger();
    w.Test2->trigger();
    EXPECT_EQ(itemTexts(), (QStringList{"Eins", "Disc", "Disc"}));
    EXPECT_EQ(w.entryNumbers(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(w.catalogPaths()[1], w.catalogPaths()[2]);
}

}  // namespace
}  // namespace korvanex::uitest
