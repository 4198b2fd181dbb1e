/*
 * Checks the search window's behaviour through the shared fixture, and the format of its three
 * sound clips. The window tests first write the catalogue register, then open the window, and
 * after that call its handlers or send it mouse events. What they compare is what a user would
 * see: marked entries, status text, visible buttons and height. The register has to be written
 * before the window opens on it. The clip test needs no window and reads the files from the Qt
 * resources.
 */
#include "search_window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QtEndian>

#include "platform/ui/application.h"

namespace korvanex::testing {
namespace {

// One folder and two files; a search over it reports 2, so the folder itself is not counted.
const std::vector<std::string> kDisc{folder("D:\\"), file("a.txt"), file("b.txt")};

class WindowRules : public SearchWindowTest {
protected:
    // The point is in viewport coordinates, the same ones in which the gestures send their mouse
    // events.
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
             // A move has no button of its own but reports the left one as held, which is how a
             // list view recognises a drag.
             QMouseEvent move(QEvent::MouseMove, last, vp->mapToGlobal(last), Qt::NoButton,
                              Qt::LeftButton, {});
             QApplication::sendEvent(vp, &move);
             QTest::mouseRelease(vp, Qt::LeftButton, {}, last);
         },
         {0}},
        {"click, then shift-click",
         [](QWidget* vp, QPoint first, QPoint last) {
             QTest::mouseClick(vp, Qt::LeftButton, {}, first);
             // In a list with extended selection this would mark 0 to 2; the expected {0, 2}
             // leaves the middle entry out.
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
        // Clears what the previous gesture marked, as the expected lists count from an empty
        // state.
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
    // Stands for the pointer moving over the button, whose own hint covers the count for as long
    // as it is there.
    Application::instance()->updateHintFor(w.BitBtn2);
    EXPECT_EQ(w.statusText(1), "Neue CD-Struktur Einlesen");
    Application::instance()->updateHintFor(w.ListView1);
    EXPECT_EQ(w.statusText(1), "2 Datei(en) gefunden");
    // Collapsing the result part drops the count, so the same list that showed it before now
    // leaves the field empty.
    w.BitBtn3Click();
    Application::instance()->updateHintFor(w.ListView1);
    EXPECT_EQ(w.statusText(1), "");
}

TEST_F(WindowRules, AFileAddedTwiceIsRegisteredTwiceUnderNewNumbers) {
    registerCatalogues({"Eins"}, kDisc);
    TSearchForm& w = openWindow();
    const QString file = QString::fromStdString(m_folder + "/Disc.qmv");
    // One answer for each trigger below; the open dialog takes its file name from this queue.
    dialogs.openAnswers.push_back(file);
    dialogs.openAnswers.push_back(file);
    w.Test2->trigger();
    w.Test2->trigger();
    EXPECT_EQ(itemTexts(), (QStringList{"Eins", "Disc", "Disc"}));
    // Numbers go on from the highest in use, even though entries 2 and 3 point to one path.
    EXPECT_EQ(w.entryNumbers(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(w.catalogPaths()[1], w.catalogPaths()[2]);
}

TEST_F(WindowRules, ARunOverNothingMarkedOrAnEmptyListEndsWithCountZero) {
    for (bool emptyList : {false, true}) {
        SCOPED_TRACE(emptyList ? "empty list" : "nothing marked");
        if (emptyList)
            writeIni({});
        else
            registerCatalogues({"Eins", "Zwei"}, kDisc);
        // Closes the window of the previous round, so that the next one opens on the register just
        // written.
        form.reset();
        TSearchForm& w = openWindow();
        mark({});
        w.BitBtn1Click();
        // The run is already over when the click handler returns, so no waiting is needed here.
        EXPECT_FALSE(w.searching());
        EXPECT_EQ(w.statusText(1), "0 Datei(en) gefunden");
        EXPECT_TRUE(w.BitBtn3->isVisible());
        w.BitBtn3Click();
        EXPECT_EQ(w.height(), 266);
    }
}

// The three clips in the formats the players are known to take: RIFF WAVE, mono PCM.
TEST(DialogClips, AreMonoPcmWavesOfTheirRatesAndLengths) {
    struct Clip {
        const char* name;
        int bits;
        int rate;
        double seconds;
    };
    for (const Clip& c : {Clip{"sndOPEN", 16, 22050, 0.74}, Clip{"sndSTOP", 16, 22050, 0.53},
                          Clip{"sndABOUT", 8, 11025, 1.0}}) {
        SCOPED_TRACE(c.name);
        QFile file(QStringLiteral(":/search_window/%1.wav").arg(QLatin1String(c.name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header make 44. Shorter
        // files would send the fixed offsets below past the end.
        ASSERT_GE(bytes.size(), 44);
        auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
        auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
        EXPECT_EQ(bytes.left(4), "RIFF");
        EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(u16(20), 1u) << "PCM";
        EXPECT_EQ(u16(22), 1u) << "mono";
        EXPECT_EQ(u32(24), static_cast<quint32>(c.rate));
        EXPECT_EQ(u16(34), c.bits);
        // The data chunk follows the format chunk; its size gives the length.
        const int data = 20 + static_cast<int>(u32(16));
        ASSERT_EQ(bytes.mid(data, 4), "data");
        // For sndOPEN a second takes 22050 * 16 / 8 = 44100 bytes, so 0.74 s are about 32634 bytes
        // and the tolerance of 0.02 s is 882.
        const double seconds = u32(data + 4) / double(c.rate * c.bits / 8);
        EXPECT_NEAR(seconds, c.seconds, 0.02);
    }
}

}  // namespace
}  // namespace korvanex::testing
