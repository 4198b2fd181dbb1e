/*
 * Drives whole searches through the window and checks rows, status line, sounds, message boxes and
 * button states. A search runs inside the click that starts it and lets events through on the way,
 * so the call returns only when the run is over. What happens in between is seen, or disturbed, by
 * a timer callback that fires during those passes. Results then stay open until BitBtn3 collapses
 * them, and several tests do that between two runs to get back to the starting state.
 */
#include "search_window_fixture.h"

#include "platform/text/ascii_case.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "platform/ui/application.h"

namespace korvanex::testing {
namespace {

// The worked example disc: root, an empty folder's subfolder and a folder with a ZIP.
const std::vector<std::string> kExampleDisc{
    folder("D:\\"),  file("setup.exe"),     file("readme.txt"), folder("D:\\LEER\\UNTER\\"),
    file("x.dat"),   folder("D:\\DATEN\\"), zip("paket.zip"),   member("bilder/b.bmp"),
    member("a.txt"), file("liesmich.txt")};

// Calls `probe` at every event-loop pass while the window searches.
class RunProbe {
public:
    // An interval of 0 fires whenever the event loop is let in. The connection ends with the
    // timer, so declare a probe after the variables its callback captures: it is then destroyed
    // before them.
    explicit RunProbe(std::function<void()> probe) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, probe);
        m_timer.start();
    }

private:
    QTimer m_timer;
};

class SearchRun : public SearchWindowTest {
protected:
    TSearchForm& openWithEveryPass() {
        TSearchForm& w = openWindow();
        // With no minimum time between passes even a tiny catalogue lets the probe in; with a
        // longer interval its status text could come and go unseen.
        w.setEventInterval(std::chrono::microseconds(0));
        return w;
    }
    // Every distinct text of status panel 1 seen while the run let events through.
    QStringList statusTexts;
    void recordStatus() {
        const QString text = form->statusText(1);
        // Compared with the last text only, so a text that returns after another one is recorded
        // again.
        if (statusTexts.isEmpty() || statusTexts.last() != text)
            statusTexts.append(text);
    }
};

TEST_F(SearchRun, SearchesTheMarkedCataloguesAndShowsTheCount) {
    registerCatalogues({"Eins", "Zwei", "Drei"}, kExampleDisc);
    TSearchForm& w = openWithEveryPass();
    // Entry 1 stays unmarked between two marked ones, so a run over a plain range of entries would
    // show up.
    mark({0, 2});
    w.ComboBox1->setEditText("*.txt");
    RunProbe probe([this] { recordStatus(); });
    w.BitBtn1->click();

    EXPECT_TRUE(statusTexts.contains("Durchsuche CD 'Eins' ..."));
    EXPECT_TRUE(statusTexts.contains("Durchsuche CD 'Drei' ..."));
    EXPECT_FALSE(statusTexts.contains("Durchsuche CD 'Zwei' ..."));
    // The catalogue cell is left blank and filled in per disc below. liesmich.txt follows the
    // ZIP's members on the disc, yet belongs to the folder again and not to the archive.
    const std::vector<std::vector<QString>> expectedPerDisc{{"readme.txt", "", "D:\\"},
                                                            {"a.txt", "", "D:\\DATEN\\paket.zip"},
                                                            {"liesmich.txt", "", "D:\\DATEN\\"}};
    std::vector<std::vector<QString>> expected;
    for (const char* disc : {"Eins", "Drei"}) {
        for (auto row : expectedPerDisc) {
            row[1] = disc;
            expected.push_back(row);
        }
    }
    EXPECT_EQ(resultRows(), expected);
    EXPECT_EQ(w.statusText(1), "6 Datei(en) gefunden");
    EXPECT_EQ(hintOf(&w), "6 Datei(en) gefunden");
    EXPECT_EQ(w.statusText(0), "v1.5");
    EXPECT_EQ(w.searchPattern(), "*.txt");

    // Results shown: the area is open, the run is over, the pages wait for the collapse.
    EXPECT_TRUE(w.ListView1->isVisible());
    EXPECT_TRUE(w.BitBtn3->isVisible());
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_FALSE(w.searching());
    // Both come back only when the results are collapsed.
    EXPECT_FALSE(w.BitBtn1->isEnabled());
    EXPECT_FALSE(w.PageControl1->isEnabled());
}

// Rows reach the list in batches while the run lets events through, and in the end every hit is
// there once, in the reader's order, also across the batches' edges and the catalogues.
TEST_F(SearchRun, RowsArriveInBatchesAndAllInReaderOrder) {
    std::vector<std::string> disc;
    std::vector<std::vector<QString>> perDisc;
    for (int i = 0; i < 3000; ++i) {
        const std::string folderPath = "D:\\ORDNER" + std::to_string(i / 700) + "\\";
        // A new folder starts at files 0, 700, 1400, 2100 and 2800, so folder changes fall at
        // places unrelated to the batches.
        if (i % 700 == 0)
            disc.push_back(folder(folderPath));
        const std::string name = "datei" + std::to_string(i) + (i % 3 ? ".txt" : ".dat");
        disc.push_back(file(name));
        // Every third name ends in .dat and is no hit, which leaves 2000 expected rows per disc.
        if (i % 3)
            perDisc.push_back(
                {QString::fromStdString(name), "", QString::fromStdString(folderPath)});
    }
    registerCatalogues({"Eins", "Zwei"}, disc);
    TSearchForm& w = openWindow();
    // A tiny interval makes the passes frequent without forcing one at every opportunity.
    w.setEventInterval(std::chrono::microseconds(1));
    std::vector<int> counts;
    RunProbe probe([&] {
        const int rows = w.ListView1->model()->rowCount();
        // Only changes are noted, so three entries mean that the list grew at least twice before
        // the run ended.
        if (w.searching() && (counts.empty() || counts.back() != rows))
            counts.push_back(rows);
    });
    w.ComboBox1->setEditText("*.txt");
    w.BitBtn1Click();

    std::vector<std::vector<QString>> expected;
    for (const char* description : {"Eins", "Zwei"}) {
        for (auto row : perDisc) {
            row[1] = description;
            expected.push_back(row);
        }
    }
    EXPECT_GE(counts.size(), 3u) << "rows shown while the run went on";
    EXPECT_EQ(resultRows(), expected);
    EXPECT_EQ(w.statusText(1), "4000 Datei(en) gefunden");
}

// The result list is one control in the tab order: Tab leaves it rather than moving between
// its cells; its captions are no buttons.
TEST_F(SearchRun, TabLeavesTheResultList) {
    registerCatalogues({"Eins"}, kExampleDisc);
    TSearchForm& w = openWindow();
    w.activateWindow();
    // Without an active window the list could not have the focus at all, and the check after Tab
    // would pass without proving anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.BitBtn1Click();
    w.ListView1->setFocus();
    w.ListView1->setCurrentIndex(w.ListView1->model()->index(0, 0));
    QTest::keyClick(w.ListView1, Qt::Key_Tab);
    EXPECT_FALSE(w.ListView1->hasFocus());
    // Tab moving between cells would have made column 1 current.
    EXPECT_EQ(w.ListView1->currentIndex().column(), 0);
}

TEST_F(SearchRun, PatternIsTakenAsTypedAndEmptyMeansStarDotStar) {
    registerCatalogues({"Eins"}, kExampleDisc);
    TSearchForm& w = openWindow();
    struct Row {
        const char* typed;
        std::string pattern;
        int hits;
    };
    // Case counts: README misses readme.txt, while readme finds it without any star. The empty
    // pattern becomes *.* and finds all seven files, members included.
    const Row rows[] = {{"README", "README", 0}, {"readme", "readme", 1}, {"", "*.*", 7}};
    for (const Row& row : rows) {
        w.ComboBox1->setEditText(row.typed);
        w.BitBtn1Click();
        EXPECT_EQ(w.searchPattern(), row.pattern);
        EXPECT_EQ(w.ListView1->model()->rowCount(), row.hits) << row.typed;
        w.BitBtn3Click();
    }
}

// Typed "café" finds the name a newer disc holds in UTF-8 and the one an older disc holds in
// Windows-1252; both are shown decoded.
TEST_F(SearchRun, TypedUmlautsFindNamesInBothEncodings) {
    // The same é is one byte in the first name and two in the second. cafe.txt is there to show
    // that a plain e does not match it.
    registerCatalogues({"Alt"}, {folder("D:\\"), file("caf\xE9_1252.txt"),
                                 file("caf\xC3\xA9_utf8.txt"), file("cafe.txt")});
    TSearchForm& w = openWindow();
    w.ComboBox1->setEditText(QStringLiteral("café"));
    w.BitBtn1Click();
    const std::vector<std::vector<QString>> rows = resultRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], QStringLiteral("café_1252.txt"));
    EXPECT_EQ(rows[1][0], QStringLiteral("café_utf8.txt"));
}

// A name the column cuts shows whole in the status line while the pointer rests on it; on a
// row shown whole the line shows the count again.
TEST_F(SearchRun, ACutNameShowsWholeInTheStatusLine) {
    const std::string longName = "ein_sehr_langer_dateiname_der_nicht_in_die_spalte_passt.txt";
    registerCatalogues({"Eins"}, {folder("D:\\"), file(longName), file("kurz.txt")});
    TSearchForm& w = openWindow();
    w.ComboBox1->setEditText("*.txt");
    w.BitBtn1Click();
    ASSERT_EQ(w.ListView1->model()->rowCount(), 2);
    QWidget* viewport = w.ListView1->viewport();
    // Sends the move straight to the viewport, so the real pointer plays no part. The centre of
    // the cell is given both in local and in global coordinates, as a real event would have it.
    auto rest = [&](int row) {
        const QPoint at = w.ListView1->visualRect(w.ListView1->model()->index(row, 0)).center();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(viewport->mapToGlobal(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        return w.statusText(1);
    };
    EXPECT_EQ(rest(0), QString::fromStdString(longName));
    // Asked after the long name was shown, so the count must have been put back and not merely
    // left standing.
    EXPECT_EQ(rest(1), QStringLiteral("2 Datei(en) gefunden"));
}

TEST_F(SearchRun, HistoryKeepsEveryNonEmptyPatternWithRepeats) {
    registerCatalogues({"Eins"}, kExampleDisc);
    TSearchForm& w = openWindow();
    for (const char* typed : {"*.txt", "", "*.txt", "a*"}) {
        w.ComboBox1->setEditText(typed);
        w.BitBtn1Click();
        w.BitBtn3Click();
    }
    QStringList history;
    for (int i = 0; i < w.ComboBox1->count(); ++i)
        history.append(w.ComboBox1->itemText(i));
    // Four runs leave three entries, oldest first: the empty one is left out and the repeated one
    // is not merged.
    EXPECT_EQ(history, (QStringList{"*.txt", "*.txt", "a*"}));
}

TEST_F(SearchRun, EscapeDuringTheFirstOfThreeStopsAfterTheCurrentLine) {
    std::vector<std::string> big{folder("D:\\")};
    for (int i = 0; i < 2000; ++i)
        big.push_back(file("datei" + std::to_string(i) + ".txt"));
    registerCatalogues({"Eins"}, big);
    // The other two do not exist: opening either would show a read error.
    writeIni({"[CDNames]", "CDName1=Eins", "CDName2=Zwei", "CDName3=Drei", "[CDArchives]",
              "CDArchive1=" + path("Eins.qmv"), "CDArchive2=" + path("fehlt2.qmv"),
              "CDArchive3=" + path("fehlt3.qmv")});
    TSearchForm& w = openWithEveryPass();
    bool pressed = false;
    int passes = 0;
    RunProbe probe([&] {
        recordStatus();
        // The passes count only while the search runs, and the key is sent once, on the fifth
        // pass. That is well inside the 2000 lines of the first catalogue.
        if (w.searching() && !pressed && ++passes == 5) {
            pressed = true;
            QTest::keyClick(&w, Qt::Key_Escape);
        }
    });
    w.BitBtn1Click();

    EXPECT_TRUE(pressed);
    EXPECT_TRUE(dialogs.boxes.empty()) << "no further catalogue was opened";
    EXPECT_FALSE(statusTexts.contains("Durchsuche CD 'Zwei' ..."));
    const int hits = w.ListView1->model()->rowCount();
    EXPECT_GE(hits, 1);
    // Fewer than 2000 hits show that the run stopped in mid-catalogue, and at least one that the
    // rows found before Escape are kept.
    EXPECT_LT(hits, 2000);
    EXPECT_EQ(w.statusText(1), QString::number(hits) + " Datei(en) gefunden");
    EXPECT_TRUE(w.BitBtn3->isVisible());
    EXPECT_FALSE(w.Timer1->isActive());
}

TEST_F(SearchRun, EscapeWithoutASearchSetsTheFlagAndTheNextRunClearsIt) {
    registerCatalogues({"Eins", "Zwei"}, kExampleDisc);
    TSearchForm& w = openWindow();
    QTest::keyClick(w.ComboBox1, Qt::Key_Escape);
    EXPECT_TRUE(w.stopFlag());
    // The run has to clear the flag at its start, or the earlier Escape would end it at once. Both
    // discs are searched in full: 2 times 7 files.
    w.BitBtn1Click();
    EXPECT_FALSE(w.stopFlag());
    EXPECT_EQ(w.ListView1->model()->rowCount(), 14);
}

TEST_F(SearchRun, EnterStartsOneSearchOnlyWhileTheSearchButtonIsEnabled) {
    registerCatalogues({"Eins"}, kExampleDisc);
    TSearchForm& w = openWindow();
    w.ComboBox1->setEditText("*.txt");
    QTest::keyClick(w.ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w.ListView1->model()->rowCount(), 3);
    // Every run with a pattern adds a history entry, so an Enter handled by both the edit field
    // and the button would leave two.
    EXPECT_EQ(w.ComboBox1->count(), 1) << "one Enter, one search";

    // Open results disable the search button as well. They are closed first, so that below it is
    // disabled for want of marked entries alone.
    w.BitBtn3Click();
    mark({});
    ASSERT_FALSE(w.BitBtn1->isEnabled());
    QTest::keyClick(w.ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w.ComboBox1->count(), 1);
    EXPECT_FALSE(w.ListView1->model()->rowCount());
}

TEST_F(SearchRun, CollapseClosesTheAreaAndGivesThePagesBack) {
    registerCatalogues({"Eins"}, kExampleDisc);
    TSearchForm& w = openWindow();
    w.BitBtn1Click();
    ASSERT_EQ(w.ListView1->model()->rowCount(), 7);
    w.BitBtn3->click();
    EXPECT_FALSE(w.BitBtn3->isVisible());
    EXPECT_EQ(w.height(), 266);
    // The maximum is held at the same 266, so the closed window cannot be pulled taller.
    EXPECT_EQ(w.maximumHeight(), 266);
    EXPECT_EQ(w.ListView1->model()->rowCount(), 0);
    EXPECT_TRUE(w.PageControl1->isEnabled());
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    EXPECT_EQ(w.statusText(1), "");
    EXPECT_EQ(hintOf(&w), "");
}

TEST_F(SearchRun, SoundsPlayOpenStopOpenWhenOnAndNothingWhenOff) {
    registerCatalogues({"Eins"}, kExampleDisc);
    TSearchForm& w = openWindow();
    // Loading belongs to opening the window; the later list shows it once although two searches
    // follow.
    EXPECT_EQ(sound.events, (std::vector<std::string>{"load"}));
    w.BitBtn1Click();
    // A run started while results are shown keeps the height and plays no opening sound.
    w.BitBtn1Click();
    w.BitBtn3Click();
    EXPECT_EQ(sound.events, (std::vector<std::string>{"load", "open", "stop", "stop", "open"}));
}

TEST_F(SearchRun, WithSoundsOffNothingIsLoadedOrPlayed) {
    registerCatalogues({"Eins"}, kExampleDisc, "[Sounds]\r\nEnabled=0");
    TSearchForm& w = openWindow();
    w.BitBtn1Click();
    w.BitBtn3Click();
    EXPECT_TRUE(sound.events.empty());
}

TEST_F(SearchRun, ZipSwitchDecidesWhetherMembersAreSearched) {
    registerCatalogues({"Eins"}, kExampleDisc);
    TSearchForm& w = openWindow();
    w.ComboBox1->setEditText("a.txt");
    w.BitBtn1Click();
    EXPECT_EQ(resultRows(),
              (std::vector<std::vector<QString>>{{"a.txt", "Eins", "D:\\DATEN\\paket.zip"}}));
    w.BitBtn3Click();
    // Switched while the results are closed; the same pattern then finds nothing, as a.txt exists
    // only inside the ZIP.
    w.SpeedButton2->click();
    EXPECT_FALSE(w.searchInZip());
    w.BitBtn1Click();
    EXPECT_TRUE(resultRows().empty());
}

TEST_F(SearchRun, AMissingCatalogueIsReportedAndTheNextOneStillSearched) {
    registerCatalogues({"Eins", "Zwei"}, kExampleDisc);
    // Only the file goes; its entry stays in the register, so the run still tries to open it.
    std::remove(path("Eins.qmv").c_str());
    TSearchForm& w = openWindow();
    w.ComboBox1->setEditText("readme.txt");
    w.BitBtn1Click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Fehler");
    EXPECT_EQ(dialogs.boxes[0].text,
              QString::fromStdString("Konnte " + path("Eins.qmv") + " nicht öffnen!"));
    EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(resultRows(), (std::vector<std::vector<QString>>{{"readme.txt", "Zwei", "D:\\"}}));
}

// A saved catalogue's path is held upper-cased; the box names its folders as they are on disc.
TEST_F(SearchRun, AMissingSavedCatalogueIsNamedAsTheFileSystemHasIt) {
    // No such file exists. toUpperAscii changes only ASCII letters, so the two bytes of ü stay as
    // they are, and the box can correct the folders but must keep the file's own name in capitals.
    writeIni({"[CDNames]", "CDName1=Sammlung", "[CDArchives]",
              "CDArchive1=" + toUpperAscii(path("Sammlung M\xc3\xbcller.qmv"))});
    TSearchForm& w = openWindow();
    w.ComboBox1->setEditText("*");
    w.BitBtn1Click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // The literal is split after \xb6 because a hex escape takes in all hex digits that follow,
    // and the f of ffnen is one.
    EXPECT_EQ(dialogs.boxes[0].text, QString::fromStdString("Konnte " + m_folder +
                                                            "/SAMMLUNG M\xc3\xbcLLER.QMV nicht "
                                                            "\xc3\xb6"
                                                            "ffnen!"));
}

TEST_F(SearchRun, CommandsDuringARunCannotDisturbIt) {
    std::vector<std::string> big{folder("D:\\")};
    for (int i = 0; i < 300; ++i)
        big.push_back(file("f" + std::to_string(i) + ".txt"));
    registerCatalogues({"Eins", "Zwei", "Drei"}, big);
    TSearchForm& w = openWithEveryPass();
    int step = 0;
    RunProbe probe([&] {
        if (!w.searching())
            return;
        // Counts passes within the run only; each command below is given once, at its own step.
        ++step;
        if (step == 2) {
            // Mark all would enable the search button: a second run must not start inside.
            w.AlleEintrgemarkieren2->trigger();
            EXPECT_FALSE(w.BitBtn1->isEnabled());
            // Calling the handler directly goes past the disabled button, so the handler itself
            // has to refuse while a search runs.
            w.BitBtn1Click();
        } else if (step == 3) {
            // Delete two entries and rename the last: the lists shrink under the run.
            mark({0, 1});
            // The second answer keeps the catalogue files, which the run still needs in order to
            // read Eins and Zwei.
            dialogs.boxAnswers = {BoxButton::Yes, BoxButton::No};
            w.loeschen1Click();
            // A failing ASSERT in here leaves only this callback, not the test.
            ASSERT_EQ(w.ListBox1->count(), 1);
            dialogs.inputAnswers.push_back("Umbenannt");
            w.Eintragumbenennen1Click();
        }
    });
    w.BitBtn1Click();

    // Guards the rest: with fewer passes the commands would never have been given and the checks
    // below would prove nothing.
    EXPECT_GE(step, 3);
    const auto rows = resultRows();
    // 300 hits from each of three discs, so rows 0, 300 and 899 fall in the first, second and
    // last. A nested run or a deleted entry would shift them.
    ASSERT_EQ(rows.size(), 900u);
    EXPECT_EQ(rows[0][1], "Eins");
    EXPECT_EQ(rows[300][1], "Zwei");
    EXPECT_EQ(rows[899][1], "Drei") << "descriptions as at the start of the run";
    EXPECT_EQ(w.statusText(1), "900 Datei(en) gefunden");
    EXPECT_FALSE(w.searching());
    // The list has the new name although the rows above still say Drei: the run works on
    // descriptions taken when it began.
    EXPECT_EQ(itemTexts(), (QStringList{"Umbenannt"}));
}

TEST_F(SearchRun, AnimationAlternatesTheTwoFrames) {
    registerCatalogues({"Eins"}, kExampleDisc);
    TSearchForm& w = openWindow();
    EXPECT_EQ(w.Timer1->interval(), 70);
    const QImage frame0 = w.Image1->pixmap().toImage();
    // The handler is called directly, so nothing depends on the 70 ms timer.
    w.Timer1Timer();
    const QImage afterFirst = w.Image1->pixmap().toImage();
    w.Timer1Timer();
    const QImage afterSecond = w.Image1->pixmap().toImage();
    EXPECT_EQ(afterFirst, frame0) << "the phase starts at 1: frame 0 first";
    EXPECT_NE(afterSecond, frame0);
    EXPECT_EQ(afterSecond.size(), QSize(34, 34));
    // Pure red is keyed out: none of it reaches the screen.
    for (const QImage& image : {afterFirst, afterSecond}) {
        for (int y = 0; y < image.height(); ++y) {
            // The mask drops the alpha byte, so red is found whatever its opacity.
            for (int x = 0; x < image.width(); ++x)
                ASSERT_NE(image.pixel(x, y) & 0xFFFFFF, 0xFF0000u) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace korvanex::testing
