/*
 * Drives the search window's catalogue list and checks it against CDArchiv.ini, the register it is
 * loaded from. A test writes the register, opens the window, acts through menu actions, handlers
 * or mouse events, then compares item texts, marks and often the raw bytes of the file. The list
 * is read as the window opens, so a test that rewrites the file later raises the reload flag and
 * activates the window, or uses an action that reloads by itself. A reload marks every item, which
 * is why marks are often cleared or narrowed first. Dialog answers are queued before the action
 * that asks.
 */
#include "search_window_fixture.h"

#include "platform/fs/data_folder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace korvanex::testing {
namespace {

// Content for the registered catalogues; the tests here look at the list and its files, not at
// what a catalogue holds.
const std::vector<std::string> kSmallDisc{folder("D:\\"), file("readme.txt")};

class CatalogueList : public SearchWindowTest {};

TEST_F(CatalogueList, LoadsEveryListedEntryMarkedInRegisterOrder) {
    // Entry 2 has a path but an empty description, which counts as deleted, so it is skipped. The
    // jump from 3 to 123 shows that numbers need not be consecutive.
    writeIni({"[CDNames]", "CDName1=Alpha", "CDName2=", "CDName3=Gamma", "CDName123=Omega",
              "[CDArchives]", "CDArchive1=/a.qmv", "CDArchive2=/b.qmv", "CDArchive3=/c.qmv",
              "CDArchive123=P"});
    TSearchForm& w = openWindow();
    EXPECT_EQ(itemTexts(), (QStringList{"Alpha", "Gamma", "Omega"}));
    EXPECT_EQ(markedIndices(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(w.catalogPaths(), (std::vector<std::string>{"/a.qmv", "/c.qmv", "P"}));
    // A list position is not a register number: position 1 holds entry 3 here, so anything written
    // back must go through these numbers.
    EXPECT_EQ(w.entryNumbers(), (std::vector<std::string>{"1", "3", "123"}));
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    // Loading as the window opens leaves the flag down, so the next activation keeps the user's
    // marks.
    EXPECT_FALSE(w.reloadFlag());
}

TEST_F(CatalogueList, EmptyOrMissingRegisterGivesEmptyListAndDisabledSearch) {
    TSearchForm& w = openWindow();
    EXPECT_EQ(w.ListBox1->count(), 0);
    EXPECT_FALSE(w.BitBtn1->isEnabled());
}

TEST_F(CatalogueList, DescriptionsInWindows1252ShowTheirUmlauts) {
    // Both encodings stand in one file: f6 and df are ö and ß in Windows-1252, while c3 bc is ü in
    // UTF-8. The first literal is split before its "e" because a hex escape swallows all hex
    // digits that follow, and \xdfe would be one escape. The archive section is empty, yet both
    // entries are listed: a missing path does not drop an entry.
    writeIni({"[CDNames]",
              "CDName1=Gr\xf6\xdf"
              "e Fotos",
              "CDName2=M\xc3\xbcll", "[CDArchives]"});
    openWindow();
    EXPECT_EQ(itemTexts(),
              (QStringList{QString::fromUtf8("Größe Fotos"), QString::fromUtf8("Müll")}));
}

TEST_F(CatalogueList, MoreThan255EntriesAreAllListed) {
    std::vector<std::string> ini{"[CDNames]"};
    // Numbering starts at 1 and has no holes, so entry n sits at position n - 1 and "Disc 300" is
    // item 299.
    for (int i = 1; i <= 300; ++i)
        ini.push_back("CDName" + std::to_string(i) + "=Disc " + std::to_string(i));
    writeIni(ini);
    TSearchForm& w = openWindow();
    ASSERT_EQ(w.ListBox1->count(), 300);
    EXPECT_EQ(w.ListBox1->item(299)->text(), "Disc 300");
    EXPECT_EQ(w.entryNumbers().back(), "300");
    EXPECT_EQ(markedIndices().size(), 300u);
}

TEST_F(CatalogueList, ActivationReloadsOnlyWhenTheFlagIsSet) {
    registerCatalogues({"Eins", "Zwei", "Drei"}, kSmallDisc);
    TSearchForm& w = openWindow();
    // Loading marks all three items, so a single mark is a state that a reload would visibly
    // destroy.
    mark({1});

    // A register change without the flag stays unseen, and the user's marks stay.
    registerCatalogues({"Eins", "Zwei", "Drei", "Vier"}, kSmallDisc);
    w.FormActivate();
    EXPECT_EQ(w.ListBox1->count(), 3);
    EXPECT_EQ(markedIndices(), (std::vector<int>{1}));

    // With the flag raised, the same activation reads the fourth entry, marks everything and
    // lowers the flag again.
    w.setReloadFlag();
    w.FormActivate();
    EXPECT_EQ(w.ListBox1->count(), 4);
    EXPECT_EQ(markedIndices(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(w.reloadFlag());
}

TEST_F(CatalogueList, ClicksToggleOneMarkAndTheSearchButtonFollows) {
    registerCatalogues({"Eins", "Zwei"}, kSmallDisc);
    TSearchForm& w = openWindow();
    // visualItemRect gives viewport coordinates, so the click must go to the viewport and not to
    // the list widget itself. It lands in the middle of the row, which shows that the whole row
    // toggles the mark.
    auto clickItem = [&](int i) {
        const QRect r = w.ListBox1->visualItemRect(w.ListBox1->item(i));
        QTest::mouseClick(w.ListBox1->viewport(), Qt::LeftButton, {}, r.center());
    };
    // Both items start marked. The first click leaves {1}, the second leaves nothing and disables
    // the search, and the third brings {1} and the button back.
    clickItem(0);
    EXPECT_EQ(markedIndices(), (std::vector<int>{1}));
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    clickItem(1);
    EXPECT_TRUE(markedIndices().empty());
    EXPECT_FALSE(w.BitBtn1->isEnabled());
    clickItem(1);
    EXPECT_EQ(markedIndices(), (std::vector<int>{1}));
    EXPECT_TRUE(w.BitBtn1->isEnabled());

    // The right button opens the menu and leaves the marks alone.
    const QRect r = w.ListBox1->visualItemRect(w.ListBox1->item(0));
    // Item 0 is unmarked at this point, so a toggle by the right button would show up as {0, 1}.
    QTest::mousePress(w.ListBox1->viewport(), Qt::RightButton, {}, r.center());
    QTest::mouseRelease(w.ListBox1->viewport(), Qt::RightButton, {}, r.center());
    EXPECT_EQ(markedIndices(), (std::vector<int>{1}));
}

TEST_F(CatalogueList, MarkAllAndUnmarkAllThroughBothMenus) {
    registerCatalogues({"Eins", "Zwei", "Drei"}, kSmallDisc);
    TSearchForm& w = openWindow();
    // The names ending in 1 and 2 are the same command in two menus; the test triggers all four
    // actions.
    w.AlleEintrgeabwhlen2->trigger();
    EXPECT_TRUE(markedIndices().empty());
    EXPECT_FALSE(w.BitBtn1->isEnabled());
    w.AlleEintrgemarkieren1->trigger();
    EXPECT_EQ(markedIndices(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    w.AlleEintrgeabwhlen1->trigger();
    w.AlleEintrgemarkieren2->trigger();
    EXPECT_EQ(markedIndices().size(), 3u);
}

TEST_F(CatalogueList, OnAnEmptyListUnmarkAllDisablesAndMarkAllChangesNothing) {
    TSearchForm& w = openWindow();
    // The button is switched on by hand because an empty list disables it. Only then can it be
    // seen that marking all leaves the state as it was, on or off, while unmarking all switches it
    // off.
    w.BitBtn1->setEnabled(true);
    w.AlleEintrgemarkieren1Click();
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    w.AlleEintrgeabwhlen1Click();
    EXPECT_FALSE(w.BitBtn1->isEnabled());
    w.AlleEintrgemarkieren1Click();
    EXPECT_FALSE(w.BitBtn1->isEnabled());
}

TEST_F(CatalogueList, MenuEnablingFollowsTheNumberOfMarks) {
    registerCatalogues({"Eins", "Zwei", "Drei"}, kSmallDisc);
    TSearchForm& w = openWindow();
    struct Row {
        std::vector<int> marked;
        bool deleteOn, renameOn;
    };
    // Deleting needs at least one mark, renaming exactly one: {0, 2} allows the delete but not the
    // rename. The commands for all items stay enabled whatever is marked.
    const Row rows[] = {
        {{}, false, false}, {{2}, true, true}, {{0, 2}, true, false}, {{0, 1, 2}, true, false}};
    for (const Row& row : rows) {
        mark(row.marked);
        // Each menu has its own handler, so both run before the entries of the two menus are
        // compared.
        w.PopupMenu1Popup();
        w.Archive1Click();
        // The rows have 0, 1, 2 and 3 marks, so the count alone tells which row failed.
        SCOPED_TRACE(row.marked.size());
        EXPECT_EQ(w.loeschen1->isEnabled(), row.deleteOn);
        EXPECT_EQ(w.Eintragumbenennen1->isEnabled(), row.renameOn);
        EXPECT_EQ(w.MarkierteEintrgelschen1->isEnabled(), row.deleteOn);
        EXPECT_EQ(w.Eintragumbenennen2->isEnabled(), row.renameOn);
        EXPECT_TRUE(w.AlleEintrgemarkieren1->isEnabled() && w.AlleEintrgeabwhlen1->isEnabled());
        EXPECT_TRUE(w.AlleEintrgemarkieren2->isEnabled() && w.AlleEintrgeabwhlen2->isEnabled());
    }
    // Opening the menus runs the rule by itself.
    mark({});
    // Enabled by hand against the rule, so finding it disabled afterwards proves that the menu's
    // signal reached the handler.
    w.loeschen1->setEnabled(true);
    emit w.PopupMenu1->aboutToShow();
    EXPECT_FALSE(w.loeschen1->isEnabled());
    w.MarkierteEintrgelschen1->setEnabled(true);
    emit w.Archive1->aboutToShow();
    EXPECT_FALSE(w.MarkierteEintrgelschen1->isEnabled());
}

TEST_F(CatalogueList, AddRegistersTheFileAfterTheHighestNumberAndShowsItLastAndMarked) {
    // Number 2 is free again but number 3 is the highest, so the new entry must become 4: a
    // deleted number is not reused.
    writeIni({"[CDNames]", "CDName1=Alpha", "CDName2=", "CDName3=Gamma", "[CDArchives]",
              "CDArchive1=/a.qmv", "CDArchive2=", "CDArchive3=/c.qmv"});
    TSearchForm& w = openWindow();
    // One mark only, so that three marks at the end show that the add reloaded the list.
    mark({0});
    dialogs.openAnswers.push_back(QString::fromStdString(m_folder + "/sub dir/Disc 7.qmv"));
    w.Test2->trigger();

    ASSERT_EQ(dialogs.openFilters.size(), 1u);
    EXPECT_EQ(dialogs.openFilters[0], "CD-Struktur Datei (*.QMV)|*.QMV");
    EXPECT_EQ(dialogs.openStarts[0], QString::fromStdString(dataFolder()))
        << "the dialog starts where the catalogues are";
    // Comparing the whole file pins the CRLF line ends, the untouched empty entry 2, and the place
    // of each new line at the end of its own section. The description is the file name without
    // folder and ending; the path keeps the case in which it was chosen.
    EXPECT_EQ(readFile("CDArchiv.ini"),
              "[CDNames]\r\nCDName1=Alpha\r\nCDName2=\r\nCDName3=Gamma\r\nCDName4=Disc 7\r\n"
              "[CDArchives]\r\nCDArchive1=/a.qmv\r\nCDArchive2=\r\nCDArchive3=/c.qmv\r\n"
              "CDArchive4=" +
                  m_folder + "/sub dir/Disc 7.qmv\r\n");
    EXPECT_EQ(itemTexts(), (QStringList{"Alpha", "Gamma", "Disc 7"}));
    EXPECT_EQ(markedIndices(), (std::vector<int>{0, 1, 2}));
}

TEST_F(CatalogueList, AddCancelledChangesNothing) {
    registerCatalogues({"Eins"}, kSmallDisc);
    const std::string before = readFile("CDArchiv.ini");
    TSearchForm& w = openWindow();
    // With no mark left, a reload would show as a marked item. No answer is queued for the dialog,
    // which counts as cancelling it.
    mark({});
    w.Test2Click();
    EXPECT_EQ(readFile("CDArchiv.ini"), before);
    EXPECT_TRUE(markedIndices().empty());
}

TEST_F(CatalogueList, AddWithAnUnreadableNumberShowsTheErrorBoxAndWritesNothing) {
    // Finding the highest number means reading the part after "CDName" as an integer, and "X" is
    // none. The add has to stop there, before it touches the file.
    writeIni({"[CDNames]", "CDName1=Alpha", "CDNameX=Hand", "[CDArchives]", "CDArchive1=/a.qmv"});
    const std::string before = readFile("CDArchiv.ini");
    TSearchForm& w = openWindow();
    dialogs.openAnswers.push_back("/tmp/neu.qmv");
    w.Test2->trigger();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Korvanex 1.0");
    EXPECT_EQ(dialogs.boxes[0].text, QString::fromUtf8("'X' ist kein gültiger Integerwert."));
    EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(readFile("CDArchiv.ini"), before);
    // The failure ends in the error box and the window stays open.
    EXPECT_TRUE(w.isVisible());
}

// What the register would not give back as chosen is refused with the error box, before
// anything is written: a file name of blanks alone (its description would read back empty,
// that is deleted) or a path with a blank at its end.
TEST_F(CatalogueList, AddRefusesWhatTheRegisterCannotHold) {
    const std::string trailing = m_folder + "/trail.qmv ";
    const std::pair<std::string, QString> cases[] = {
        {m_folder + "/ .qmv", QStringLiteral("Die Beschreibung darf nicht leer sein.")},
        {trailing, QString::fromStdString("Der Pfad \"" + trailing +
                                          "\" lässt sich nicht unverändert im Register "
                                          "speichern (Leerzeichen am Anfang oder Ende oder ein "
                                          "Zeilenumbruch).")},
    };
    registerCatalogues({"Eins"}, kSmallDisc);
    const std::string before = readFile("CDArchiv.ini");
    TSearchForm& w = openWindow();
    for (const auto& [chosen, message] : cases) {
        SCOPED_TRACE(chosen);
        // The recorder keeps its boxes between rounds; without clearing them the second case would
        // count two and compare the message of the first.
        dialogs.boxes.clear();
        dialogs.openAnswers.push_back(QString::fromStdString(chosen));
        w.Test2->trigger();
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].text, message);
        EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Error);
        EXPECT_EQ(readFile("CDArchiv.ini"), before);
        EXPECT_EQ(itemTexts(), (QStringList{"Eins"}));
    }
}

// A folder in place of the settings file is reported once as the window opens, not read as
// an empty register, and closing the box (which activates the window again) asks nothing more.
TEST_F(CatalogueList, SettingsFileThatIsAFolderIsReportedOnce) {
    // A folder under the file's own name exists but cannot be read as a file, which sets this case
    // apart from a missing register.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("CDArchiv.ini"))));
    TSearchForm& w = openWindow();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text,
              QString::fromStdString("Kann " + path("CDArchiv.ini") +
                                     " nicht lesen: keine gewöhnliche Datei."));
    // Repeats the activation that closing the box brings. sendEvent delivers it before returning,
    // so the count can be checked on the next line.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(itemTexts().isEmpty());
    EXPECT_FALSE(w.BitBtn1->isEnabled());
}

// Five registered catalogues with their files on disk, two of them marked, and the window already
// open. A test that writes another register must therefore reload before it acts.
class DeleteEntries : public SearchWindowTest {
protected:
    void SetUp() override {
        SearchWindowTest::SetUp();
        registerCatalogues({"A", "B", "C", "D", "E"}, kSmallDisc);
        openWindow();
        // Positions 1 and 3 are B and D, which are register numbers 2 and 4.
        mark({1, 3});
    }
    const QString kAsk = QStringLiteral("Einträge wirklich entfernen ?");
    // Yes deletes the files too, No clears just the entries, and Cancel or closing the box
    // abandons the whole delete.
    const QString kAskFiles =
        QStringLiteral("Sollen auch die verknüpften QMV Dateien gelöscht werden ?");
};

TEST_F(DeleteEntries, YesYesRemovesFilesAndEntriesAndKeepsTheOtherNumbers) {
    dialogs.boxAnswers = {BoxButton::Yes, BoxButton::Yes};
    form->MarkierteEintrgelschen1->trigger();

    // Two boxes mean two questions and no error report. The assertion is fatal because the lines
    // below index into the list.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].caption, QString::fromUtf8("Bestätigen"));
    EXPECT_EQ(dialogs.boxes[0].text, kAsk);
    EXPECT_EQ(dialogs.boxes[0].buttons, (QList<BoxButton>{BoxButton::Yes, BoxButton::No}));
    EXPECT_EQ(dialogs.boxes[1].text, kAskFiles);
    EXPECT_EQ(dialogs.boxes[1].buttons,
              (QList<BoxButton>{BoxButton::Yes, BoxButton::No, BoxButton::Cancel}));
    EXPECT_FALSE(exists("B.qmv"));
    EXPECT_FALSE(exists("D.qmv"));
    EXPECT_TRUE(exists("A.qmv") && exists("C.qmv") && exists("E.qmv"));
    const std::string ini = readFile("CDArchiv.ini");
    // A deleted entry keeps its keys with empty values, so no other entry is renumbered: E moves
    // from position 4 to position 2 but is still entry 5.
    EXPECT_NE(ini.find("CDName2=\r\n"), std::string::npos);
    EXPECT_NE(ini.find("CDName4=\r\n"), std::string::npos);
    EXPECT_NE(ini.find("CDArchive2=\r\n"), std::string::npos);
    EXPECT_NE(ini.find("CDArchive4=\r\n"), std::string::npos);
    EXPECT_NE(ini.find("CDName5=E\r\n"), std::string::npos);
    EXPECT_EQ(itemTexts(), (QStringList{"A", "C", "E"}));
    EXPECT_EQ(form->entryNumbers(), (std::vector<std::string>{"1", "3", "5"}));
    EXPECT_EQ(markedIndices(), (std::vector<int>{0, 1, 2}));
}

TEST_F(DeleteEntries, YesNoClearsEntriesButKeepsTheFiles) {
    dialogs.boxAnswers = {BoxButton::Yes, BoxButton::No};
    form->loeschen1Click();
    EXPECT_TRUE(exists("B.qmv") && exists("D.qmv"));
    EXPECT_EQ(itemTexts(), (QStringList{"A", "C", "E"}));
}

TEST_F(DeleteEntries, NoOrAbbrechenOrClosingChangesNothing) {
    const std::string before = readFile("CDArchiv.ini");
    // The three ways out: No to the first question, then Cancel or a closed box at the second.
    // None of them changes anything, so the same marked entries serve every round.
    const std::vector<std::deque<BoxButton>> answers{
        {BoxButton::No}, {BoxButton::Yes, BoxButton::Cancel}, {BoxButton::Yes, BoxButton::None}};
    for (const auto& script : answers) {
        dialogs.boxAnswers = script;
        form->loeschen1Click();
        EXPECT_EQ(readFile("CDArchiv.ini"), before);
        EXPECT_TRUE(exists("B.qmv") && exists("D.qmv"));
        EXPECT_EQ(markedIndices(), (std::vector<int>{1, 3}));
    }
}

TEST_F(DeleteEntries, AFileAlreadyGoneIsReportedAndItsEntryStillCleared) {
    // B's file disappears while its entry stays listed and marked.
    std::remove(path("B.qmv").c_str());
    dialogs.boxAnswers = {BoxButton::Yes, BoxButton::Yes};
    form->loeschen1Click();
    // The report follows the two questions, hence index 2. It names the description, not the path,
    // and the failure does not keep D's file from being deleted or either entry from being
    // cleared.
    ASSERT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_EQ(dialogs.boxes[2].caption, "Fehler");
    EXPECT_EQ(dialogs.boxes[2].text, QString::fromUtf8("Konnte B nicht löschen!"));
    EXPECT_EQ(dialogs.boxes[2].icon, BoxIcon::Error);
    EXPECT_FALSE(exists("D.qmv"));
    EXPECT_EQ(itemTexts(), (QStringList{"A", "C", "E"}));
}

// A hand-written key that a delete cannot blank: the other marked entries go all the same,
// the list shows what the file holds, and the box says which entry stayed.
TEST_F(DeleteEntries, AnEntryTheRegisterCannotClearIsReportedAndTheOthersGo) {
    // "Disk__" is six characters long like "CDName", and the box below calls the entry 07, the
    // part after them. It has no path but is listed all the same.
    writeIni({"[CDNames]", "CDName1=A", "Disk__07=Hand", "CDName3=C", "[CDArchives]",
              "CDArchive1=/a.qmv", "CDArchive3=/c.qmv"});
    form->setReloadFlag();
    form->FormActivate();
    mark({0, 1, 2});
    // No to the second question keeps reports about files out of the boxes, so the third box can
    // only be about the register.
    dialogs.boxAnswers = {BoxButton::Yes, BoxButton::No};
    form->loeschen1->trigger();
    ASSERT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_EQ(dialogs.boxes[2].text,
              QString::fromStdString("Eintrag 07 lässt sich in " + path("CDArchiv.ini") +
                                     " nicht entfernen: er bliebe im Register aufgeführt."));
    EXPECT_EQ(itemTexts(), (QStringList{"Hand"}));
    // No CDName07 line may appear: the attempt on the odd key leaves nothing behind, and the key
    // keeps its value and place.
    EXPECT_EQ(readFile("CDArchiv.ini"),
              "[CDNames]\r\nCDName1=\r\nDisk__07=Hand\r\nCDName3=\r\n[CDArchives]\r\n"
              "CDArchive1=\r\nCDArchive3=\r\n");
}

TEST_F(DeleteEntries, FilesAreFoundWithoutRegardToCase) {
    // Saved catalogue paths are stored upper-cased.
    writeIni({"[CDNames]", "CDName1=A", "[CDArchives]", "CDArchive1=" + m_folder + "/A.QMV"});
    // The window was opened with the five entries of SetUp. The reload also marks the single new
    // item, so no mark call is needed.
    form->setReloadFlag();
    form->FormActivate();
    dialogs.boxAnswers = {BoxButton::Yes, BoxButton::Yes};
    form->loeschen1Click();
    EXPECT_FALSE(exists("A.qmv"));
    EXPECT_EQ(dialogs.boxes.size(), 2u);
}

TEST_F(CatalogueList, RenameWritesTheDescriptionAndUnmarksTheItemInPlace) {
    registerCatalogues({"Eins", "Zwei", "Drei"}, kSmallDisc);
    TSearchForm& w = openWindow();
    mark({1});
    dialogs.inputAnswers.push_back(QString::fromUtf8("Urlaub 1998 ä"));
    w.Eintragumbenennen2->trigger();

    EXPECT_EQ(dialogs.inputTitles, (std::vector<QString>{"Umbenennen"}));
    EXPECT_EQ(dialogs.inputPrompts, (std::vector<QString>{"Neue Archiv-Beschreibung : "}));
    // The description goes into the file as UTF-8: ä is written as c3 a4.
    EXPECT_NE(readFile("CDArchiv.ini").find("CDName2=Urlaub 1998 \xc3\xa4\r\n"), std::string::npos);
    EXPECT_EQ(itemTexts(), (QStringList{"Eins", QString::fromUtf8("Urlaub 1998 ä"), "Drei"}));
    EXPECT_TRUE(markedIndices().empty());
    // Unlike a click that removes the last mark, a rename leaves the button enabled although
    // nothing is marked any more.
    EXPECT_TRUE(w.BitBtn1->isEnabled()) << "the search button keeps its state";
    EXPECT_FALSE(w.reloadFlag());
}

TEST_F(CatalogueList, RenameCancelledChangesNothing) {
    registerCatalogues({"Eins", "Zwei"}, kSmallDisc);
    const std::string before = readFile("CDArchiv.ini");
    TSearchForm& w = openWindow();
    mark({0});
    w.Eintragumbenennen1Click();
    EXPECT_EQ(readFile("CDArchiv.ini"), before);
    EXPECT_EQ(itemTexts(), (QStringList{"Eins", "Zwei"}));
    EXPECT_EQ(markedIndices(), (std::vector<int>{0}));
}

TEST_F(CatalogueList, RenameToEmptyShowsEmptyUntilTheNextReloadDropsIt) {
    registerCatalogues({"Eins", "Zwei"}, kSmallDisc);
    TSearchForm& w = openWindow();
    mark({0});
    // A queued empty text is an answer, unlike an empty queue, which means cancelled.
    dialogs.inputAnswers.push_back(QString());
    w.Eintragumbenennen1Click();
    EXPECT_EQ(itemTexts(), (QStringList{"", "Zwei"}));
    w.setReloadFlag();
    w.FormActivate();
    EXPECT_EQ(itemTexts(), (QStringList{"Zwei"}));
    // An empty description is how the register shows a deleted entry, so the reload drops the
    // item. The rename itself leaves the path of entry 1 in the file.
    EXPECT_NE(readFile("CDArchiv.ini").find("CDArchive1=" + path("Eins.qmv")), std::string::npos);
}

TEST_F(CatalogueList, ReadCdRunsTheLauncherThenReloadsAllMarked) {
    registerCatalogues({"Eins"}, kSmallDisc);
    TSearchForm& w = openWindow();
    mark({});
    bool launched = false;
    // The launcher changes the register as a disc read would. "Neu" can appear in the list only if
    // the reload comes after the launcher has returned.
    w.setReadCdLauncher([&] {
        launched = true;
        registerCatalogues({"Eins", "Neu"}, kSmallDisc);
    });
    w.BitBtn2->click();
    EXPECT_TRUE(launched);
    EXPECT_EQ(itemTexts(), (QStringList{"Eins", "Neu"}));
    EXPECT_EQ(markedIndices(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(w.BitBtn1->isEnabled());

    // Without a read-CD window the button just reloads.
    w.setReadCdLauncher(nullptr);
    // No reload flag is raised here: the button reloads on its own.
    registerCatalogues({"Eins", "Neu", "Dritte"}, kSmallDisc);
    w.BitBtn2Click();
    EXPECT_EQ(w.ListBox1->count(), 3);
}

TEST_F(CatalogueList, SchliessenClosesTheWindow) {
    TSearchForm& w = openWindow();
    w.Schlieen1->trigger();
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace korvanex::testing
