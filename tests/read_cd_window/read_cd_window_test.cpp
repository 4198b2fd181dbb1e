/*
 * Drives the window that scans a CD and stores its file list as a catalogue, from the choice of a
 * drive through scan, save and reopening. setDiscs() and the files written under m_dir stand in
 * for the drives, and m_dialogs answers message boxes and save dialogs from prepared lists.
 * BitBtn1 does both jobs: it scans in read mode and saves once saveMode() is true. A click returns
 * after the whole scan or save, questions included, so answers and timers have to be set up before
 * it. Results are read from the widgets, scanState(), the files in m_program and registered().
 */
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <filesystem>

#include "catalogue/format.h"
#include "platform/fs/case_path.h"
#include "platform/fs/data_folder.h"
#include "platform/text/ascii_case.h"
#include "platform/text/system_error_text.h"
#include "read_cd_fixture.h"
#include "read_cd_window/drive_combo_box.h"
#include "support/file_size_limit.h"
#include "support/fuse_mount.h"

namespace korvanex::testing {
namespace {

using testing::ReadCdTest;
using testing::readFile;

// This tail is the same for every cause, so the first line of the question alone tells the
// failures apart.
const QString kQuestionEnd =
    QStringLiteral(" konnte nicht erstellt werden. Unter anderem Dateinamen abspeichern?");
// The first line of the question: why the file could not be made.
const char kExists[] = "Eine Datei dieses Namens gibt es schon.";
const char kEmpty[] = "Die Beschreibung ist leer.";
// The umlauts are UTF-8 bytes in a plain char array, which is why question() decodes its reason
// with fromUtf8.
const char kSlash[] =
    "Die Beschreibung enthält einen Schrägstrich (/), der keinen Dateinamen ergibt.";

// Adds one standard disc, the catalogue bytes a save of it must give, and the wording of the
// question asked when a file cannot be made.
class ReadCdWindowTest : public ReadCdTest {
protected:
    // Drive D: with MyDisc: README.TXT in the root, DATEN/A.TXT below.
    void discWithFiles() {
        setDiscs({{'D', "disc", "MyDisc"}});
        m_dir.write("disc/README.TXT", "r");
        m_dir.write("disc/DATEN/A.TXT", "a");
    }
    // A folder line stands ahead of the files in that folder, and the root comes before DATEN. Two
    // of the four lines are files, which is where the "2 Datei(en) gefunden" in the tests comes
    // from.
    inline static const std::string kDiscLines =
        catalogueBytes({folder("D:\\"), file("readme.txt"), folder("D:\\DATEN\\"), file("a.txt")});

    // Scans the selected drive and expects save mode.
    void scanToSaveMode() {
        // The scan has ended when click() returns, so the mode can be checked at once. A failed
        // ASSERT leaves this helper but not the calling test, which then runs on in read mode.
        click(window().BitBtn1);
        ASSERT_TRUE(window().saveMode());
    }

    // Builds the expected box text as reason, line break, full path and fixed ending. The default
    // reason fits the case of a name already taken; other causes pass their own.
    QString question(const std::string& file, const char* reason = kExists) const {
        return QString::fromUtf8(reason) + QStringLiteral("\nDie Datei ") +
               QString::fromStdString(file) + kQuestionEnd;
    }
};

TEST_F(ReadCdWindowTest, CreationKeepsOnlyCdRomDrivesAndTakesTheFirstLabel) {
    setDiscs({{'D', "disc", "MyDisc"}, {'E', "", ""}});
    TArchiveCD& w = window();
    // E: has no disc but is still a CD-ROM drive, so it counts as well.
    EXPECT_EQ(w.DriveComboBox1->count(), 2);
    EXPECT_EQ(w.DriveComboBox1->text(), "D: [MYDISC]");
    EXPECT_EQ(w.Edit1->text(), "MYDISC");
    EXPECT_EQ(w.readButtonLook(), TArchiveCD::ReadButtonLook::Own);
    // The button becomes the default in save mode, so Enter in the description does not start a
    // scan before that.
    EXPECT_FALSE(w.BitBtn1->isDefault());
    EXPECT_EQ(w.BitBtn1->text(), "&CD Struktur einlesen");
    EXPECT_EQ(w.windowTitle(), "CD Einlesen");
    EXPECT_EQ(w.size(), QSize(571, 311));
    EXPECT_EQ(w.DriveComboBox1->TextCase(), TTextCase::tcUpperCase);
    EXPECT_FALSE(w.Image1->pixmap().isNull());
    EXPECT_FALSE(w.SpeedButton1->isChecked());

    // Tab order: description, tree, read button, cancel button, drive list.
    open();
    EXPECT_EQ(QApplication::focusWidget(), w.Edit1);
    std::vector<QWidget*> chain;
    // Qt's focus chain is a ring that never ends in null, so the loop stops by count, once four
    // widgets are found.
    for (QWidget* next = w.Edit1->nextInFocusChain(); chain.size() < 4;
         next = next->nextInFocusChain()) {
        // The chain also holds widgets that Tab passes over. TabFocus is one bit of the policy, so
        // the mask also accepts StrongFocus and WheelFocus, which include it.
        if (next->focusPolicy() & Qt::TabFocus) {
            chain.push_back(next);
        }
    }
    EXPECT_EQ(chain, (std::vector<QWidget*>{w.TreeView1, w.BitBtn1, w.BitBtn2, w.DriveComboBox1}));
}

TEST_F(ReadCdWindowTest, PickingADriveSelectsItAndProposesItsLabel) {
    setDiscs({{'D', "disc", "MyDisc"}, {'E', "data", "Data"}});
    m_dir.write("data/E.TXT", "e");
    open();
    TArchiveCD& w = window();
    ASSERT_EQ(w.DriveComboBox1->text(), "D: [MYDISC]");
    EXPECT_EQ(w.DriveComboBox1->CurrentDrive(), 'D') << "the shown drive is the current one";

    // One pick of E: selects it and proposes its label, replacing what was typed.
    w.Edit1->setText("Getippt");
    // A key press goes the way of a user's choice, so the list's own handling of a pick is tested
    // along with its result.
    QTest::keyClick(w.DriveComboBox1, Qt::Key_Down);
    EXPECT_EQ(w.DriveComboBox1->text(), "E: [DATA]");
    EXPECT_EQ(w.DriveComboBox1->CurrentDrive(), 'E');
    EXPECT_EQ(w.Edit1->text(), "DATA");

    // Picking E: once more changes nothing; back to D: proposes D:'s label.
    w.Edit1->setText("Meine Daten");
    w.DriveComboBox1->setCurrentIndex(1);
    // setCurrentIndex does not send activated, which Qt keeps for a choice by the user. The signal
    // is sent by hand to imitate picking the drive that is already selected.
    emit w.DriveComboBox1->activated(1);
    // The label is proposed when the drive changes, not on each pick, so typed text survives
    // choosing the same drive again.
    EXPECT_EQ(w.Edit1->text(), "Meine Daten");
    QTest::keyClick(w.DriveComboBox1, Qt::Key_Up);
    EXPECT_EQ(w.DriveComboBox1->text(), "D: [MYDISC]");
    EXPECT_EQ(w.Edit1->text(), "MYDISC");

    QTest::keyClick(w.DriveComboBox1, Qt::Key_Down);
    click(w.BitBtn1);
    ASSERT_FALSE(w.scanState().lines.empty());
    // The first line is the root of the scanned drive, so this proves that the scan follows the
    // list and not the first drive.
    EXPECT_EQ(w.scanState().lines.front(), folder("E:\\"));
}

// What a rebuild does to the chosen drive E: and the typed description, by what changed.
struct RebuildCase {
    // Also becomes the last part of the test's name, where GoogleTest accepts letters, digits and
    // underscores but no blanks.
    const char* name;
    // The drives in place when the device message arrives. The state before it is the same for all
    // rows: D: with MyDisc, and E: with Data chosen.
    std::vector<ReadCdTest::Disc> after;
    const char* shown;
    const char* description;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of RebuildCase.
// Without it a failure would print the row as raw bytes.
void PrintTo(const RebuildCase& row, std::ostream* out) {
    *out << row.name;
}

// TEST_P needs the parameter interface beside a fixture; deriving from both keeps the window
// helpers available.
class ReadCdRebuildTest : public ReadCdWindowTest,
                          public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(ReadCdRebuildTest, KeepsTheChosenDriveAndTypedTextUnlessItsMediumChanged) {
    setDiscs({{'D', "disc", "MyDisc"}, {'E', "data", "Data"}});
    open();
    TArchiveCD& w = window();
    QTest::keyClick(w.DriveComboBox1, Qt::Key_Down);
    ASSERT_EQ(w.DriveComboBox1->text(), "E: [DATA]");
    w.Edit1->setText("Meine Urlaubsfotos");

    // The drives change before the message goes out, because the rebuild it starts compares them
    // with what the list held. Rows that remove a disc send the arrival event too, so the result
    // must follow from the drives and not from the kind of event.
    setDiscs(GetParam().after);
    Application::instance()->dispatchMessage(kDeviceChangeMessage, kDeviceArrival);
    EXPECT_EQ(w.DriveComboBox1->text(), GetParam().shown);
    EXPECT_EQ(w.Edit1->text(), GetParam().description);
}

// The first four rows leave the medium in E: alone and keep the typed text; the last three change
// it or remove the drive, and the description follows the drive then shown. When D: goes, E: moves
// from index 1 to index 0 and must stay chosen, so a remembered index would not be enough.
INSTANTIATE_TEST_SUITE_P(
    Changes, ReadCdRebuildTest,
    ::testing::Values(
        RebuildCase{"ArrivalOnAnotherDrive",
                    {{'D', "disc", "MyDisc"}, {'E', "data", "Data"}, {'F', "f", "Fotos"}},
                    "E: [DATA]",
                    "Meine Urlaubsfotos"},
        RebuildCase{
            "RemovalOfAnEarlierDrive", {{'E', "data", "Data"}}, "E: [DATA]", "Meine Urlaubsfotos"},
        RebuildCase{"EjectOfAnotherDrive",
                    {{'D', "", ""}, {'E', "data", "Data"}},
                    "E: [DATA]",
                    "Meine Urlaubsfotos"},
        RebuildCase{"NothingChanged",
                    {{'D', "disc", "MyDisc"}, {'E', "data", "Data"}},
                    "E: [DATA]",
                    "Meine Urlaubsfotos"},
        RebuildCase{"OwnMediumExchanged",
                    {{'D', "disc", "MyDisc"}, {'E', "data2", "Neu"}},
                    "E: [NEU]",
                    "NEU"},
        RebuildCase{"OwnMediumEjected", {{'D', "disc", "MyDisc"}, {'E', "", ""}}, "E: []", ""},
        RebuildCase{"ChosenDriveGone", {{'D', "disc", "MyDisc"}}, "D: [MYDISC]", "MYDISC"}),
    [](const ::testing::TestParamInfo<RebuildCase>& info) { return std::string(info.param.name); });

TEST_F(ReadCdWindowTest, DiscWithFilesGoesToSaveModeAndEnterSaves) {
    discWithFiles();
    open();
    TArchiveCD& w = window();
    scanToSaveMode();
    EXPECT_EQ(w.BitBtn1->text(), "&Dateiliste speichern");
    EXPECT_EQ(hintOf(w.BitBtn1), "Archiviere CD Struktur");
    EXPECT_EQ(w.readButtonLook(), TArchiveCD::ReadButtonLook::Ok);
    EXPECT_EQ(w.BitBtn1->glyphName(), "ok");
    EXPECT_TRUE(w.BitBtn1->isDefault());
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    EXPECT_TRUE(w.Edit1->isEnabled());
    // The drive list is locked while a result waits to be saved, so the drive shown cannot be
    // switched away from the one that was read.
    EXPECT_FALSE(w.DriveComboBox1->isEnabled());
    EXPECT_FALSE(w.Panel3->isEnabled());
    EXPECT_FALSE(w.scanState().running);
    EXPECT_EQ(w.windowHint(), "2 Datei(en) gefunden");
    EXPECT_EQ(w.statusText(), "2 Datei(en) gefunden");
    // The tree holds the folders, expanded where they have subfolders.
    ASSERT_EQ(w.TreeView1->topLevelItemCount(), 1);
    // The root has no node of its own: its subfolders are the top level, and README.TXT does not
    // appear in the tree.
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->text(0), "DATEN");

    // Enter in the description field presses the default button.
    w.Edit1->setFocus();
    // This works because save mode made BitBtn1 the default button; the same key does nothing of
    // the kind in read mode.
    QTest::keyClick(w.Edit1, Qt::Key_Return);

    const std::string file = m_program + "/MYDISC.qmv";
    EXPECT_EQ(readFile(file), kDiscLines);
    const std::vector<RegisterEntry> entries = registered();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].NumberText, "1");
    EXPECT_EQ(entries[0].Description, "MYDISC");
    // The register holds the path in upper case while the file keeps its own spelling, so a plain
    // lookup would miss it on a file system that tells case apart. resolvePathCase has to lead
    // back to the real name.
    EXPECT_EQ(entries[0].CatalogPath, toUpperAscii(file));
    EXPECT_EQ(resolvePathCase(entries[0].CatalogPath), file) << "found again by its name";
    EXPECT_EQ(m_reloads, 1);

    // The save closed the window and reset it for the next opening.
    EXPECT_FALSE(w.isVisible());
    // The look has three states over the window's life: Own when created, Ok in save mode, Retry
    // after a save or a close.
    EXPECT_EQ(w.readButtonLook(), TArchiveCD::ReadButtonLook::Retry);
    EXPECT_EQ(w.BitBtn1->glyphName(), "retry");
    EXPECT_FALSE(w.BitBtn1->isDefault());
    EXPECT_FALSE(w.saveMode());
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
    // The found lines are dropped with the tree, so the next opening cannot save the previous
    // disc's list again.
    EXPECT_TRUE(w.scanState().lines.empty());
    EXPECT_EQ(w.scanState().foundFiles, 0);
    EXPECT_TRUE(w.DriveComboBox1->isEnabled());
    EXPECT_EQ(w.DriveComboBox1->hookEntries(), 0);
}

TEST_F(ReadCdWindowTest, SavingFillsTheLowestFreeEntryNumber) {
    discWithFiles();
    // Entries 1 and 3 are in use, while 2 has an empty name and path and so counts as free. The
    // new catalogue must take 2 and not 4.
    m_dir.write("prog/CDArchiv.ini",
                "[CDNames]\r\nCDName1=Alt\r\nCDName2=\r\nCDName3=Drei\r\n"
                "[CDArchives]\r\nCDArchive1=/A.QMV\r\nCDArchive2=\r\nCDArchive3=/C.QMV\r\n");
    open();
    scanToSaveMode();
    click(window().BitBtn1);
    const std::vector<RegisterEntry> entries = registered();
    // Three and not two: the gap is filled, and the entries around it stay as they were.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].NumberText, "2");
    EXPECT_EQ(entries[1].Description, "MYDISC");
}

TEST_F(ReadCdWindowTest, SavingRegistersTheIdentityOfTheDiscThatWasRead) {
    discWithFiles();
    // The list is copied, changed and set again, to give the last drive, which holds the disc, an
    // identifier besides its label.
    std::vector<Drive> drives = m_drives.drives();
    drives.back().uuid = "2026-12-24-10-19-28-00";
    m_drives.set(drives);
    open();
    scanToSaveMode();
    // Typing another description changes the entry's name, not the disc it stands for.
    window().Edit1->setText(QStringLiteral("Urlaub"));
    click(window().BitBtn1);
    const std::vector<RegisterEntry> entries = registered();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Description, "Urlaub");
    // The identity keeps the label as the disc spells it, MyDisc, although list and description
    // show it in upper case.
    EXPECT_EQ(entries[0].volume, (VolumeIdentity{"MyDisc", "2026-12-24-10-19-28-00"}));
}

TEST_F(ReadCdWindowTest, DiscWithFoldersButNoFileStaysInReadMode) {
    setDiscs({{'D', "disc", "Leer"}});
    m_dir.mkdir("disc/EINS/ZWEI");
    m_dir.mkdir("disc/DREI");
    open();
    TArchiveCD& w = window();
    click(w.BitBtn1);
    EXPECT_FALSE(w.saveMode());
    EXPECT_EQ(w.windowHint(), "");
    EXPECT_TRUE(w.Panel3->isEnabled());
    EXPECT_TRUE(w.DriveComboBox1->isEnabled());
    // Folder lines without any file are not worth a catalogue, so they are discarded, while the
    // tree still shows what was walked.
    EXPECT_TRUE(w.scanState().lines.empty());
    ASSERT_EQ(w.TreeView1->topLevelItemCount(), 2);
    // DREI comes first although EINS was created before it: the nodes are in alphabetical order.
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->text(0), "DREI");
    QTreeWidgetItem* eins = w.TreeView1->topLevelItem(1);
    EXPECT_EQ(eins->text(0), "EINS");
    EXPECT_TRUE(eins->isExpanded());
    // An expanded node shows the open folder, a collapsed one the closed folder.
    const QImage openImage = eins->icon(0).pixmap(16, 15).toImage();
    // ZWEI has no subfolder and so is not expanded; its icon serves as the sample of the closed
    // folder for both comparisons below.
    const QImage leafImage = eins->child(0)->icon(0).pixmap(16, 15).toImage();
    EXPECT_NE(openImage, leafImage);
    eins->setExpanded(false);
    EXPECT_EQ(eins->icon(0).pixmap(16, 15).toImage(), leafImage);

    // A further scan adds its nodes beside the first ones.
    click(w.BitBtn1);
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 4);
}

TEST_F(ReadCdWindowTest, CancelDuringTheWalkEmptiesEverything) {
    struct Row {
        const char* name;
        bool zip;
    };
    for (const Row row : {Row{"files", false}, Row{"archive", true}}) {
        SCOPED_TRACE(row.name);
        const std::string disc = std::string("disc_") + row.name;
        setDiscs({{'D', disc, "Viel"}});
        if (row.zip) {
            // Only an archive: the first pause for events comes inside its walk.
            for (int i = 0; i < 30; ++i) {
                // The members are made outside the disc's folder, so the disc holds the archive
                // and no loose files.
                m_dir.write("members/M" + std::to_string(i) + ".TXT", "m");
            }
            // The -j switch stores the members without their folders, and -q keeps zip from
            // writing into the test's output.
            std::vector<std::string> zip = {"zip", "-q", "-j", m_dir / (disc + "/PAKET.ZIP")};
            for (int i = 0; i < 30; ++i) {
                zip.push_back(m_dir / ("members/M" + std::to_string(i) + ".TXT"));
            }
            ASSERT_EQ(testing::runProgram(zip), 0) << "zip fehlt";
        } else {
            for (int i = 0; i < 40; ++i) {
                m_dir.write(disc + "/SUB/F" + std::to_string(i) + ".TXT", "f");
            }
        }
        // Drops the window of the previous row, whose archive option and state would otherwise
        // carry over.
        m_window.reset();
        open();
        TArchiveCD& w = window();
        if (row.zip) {
            w.SpeedButton1->click();
            ASSERT_TRUE(w.SpeedButton1->isChecked());
        }
        // A copy is needed because cancelling empties the window's own list before the lines can
        // be checked.
        std::deque<std::string> linesAtCancel;
        bool cancelled = false;
        // The scan runs inside click() and lets events through now and then. A zero timer set
        // beforehand therefore fires at the first such pause, in the middle of the walk.
        QTimer::singleShot(0, &w, [&] {
            linesAtCancel = w.scanState().lines;
            EXPECT_TRUE(w.scanState().running);
            EXPECT_FALSE(w.BitBtn1->isEnabled());
            EXPECT_FALSE(w.Edit1->isEnabled());
            EXPECT_FALSE(w.Panel3->isEnabled());
            // Cancel stays usable while the other controls are locked; during a scan it stops the
            // walk instead of closing the window.
            EXPECT_TRUE(w.BitBtn2->isEnabled());
            click(w.BitBtn2);
            cancelled = true;
        });
        click(w.BitBtn1);
        // Proves that the timer fired while the scan was running. Without this, a scan that did
        // not pause would skip the checks in the lambda unnoticed.
        ASSERT_TRUE(cancelled);
        if (row.zip) {
            for (const std::string& line : linesAtCancel) {
                // A folder or file line here would mean that the pause came outside the archive,
                // and the row would test the same thing as the first one.
                EXPECT_EQ(line[0], kMemberLine) << "cancelled inside the archive's walk";
            }
        }
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.saveMode());
        EXPECT_FALSE(w.scanState().running);
        EXPECT_TRUE(w.scanState().lines.empty());
        EXPECT_EQ(w.scanState().foundFiles, 0);
        EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
        EXPECT_TRUE(w.Panel3->isEnabled());
        EXPECT_TRUE(w.BitBtn1->isEnabled());
        EXPECT_TRUE(w.DriveComboBox1->isEnabled());
    }
}

TEST_F(ReadCdWindowTest, CloseBoxDuringTheScanClosesWhenTheScanHasReturned) {
    discWithFiles();
    open();
    TArchiveCD& w = window();
    bool stillOpen = false;
    QTimer::singleShot(0, &w, [&] {
        w.close();
        // Read straight after close(): the window must still be there, because the scan is on the
        // call stack and goes on using it.
        stillOpen = w.isVisible();
    });
    click(w.BitBtn1);
    EXPECT_TRUE(stillOpen);
    // The close asked for during the scan is carried out by the time click() returns, with no
    // second request.
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.scanState().lines.empty()) << "what was found is discarded";
    EXPECT_FALSE(w.saveMode());
    EXPECT_TRUE(registered().empty());
}

TEST_F(ReadCdWindowTest, ExistingFileIsNeverOverwrittenAndAnotherNameIsAsked) {
    discWithFiles();
    const std::string existing = m_dir.write("prog/MYDISC.qmv", "alt");
    struct Row {
        const char* chosen;
        const char* created;
    };
    // A chosen name without an extension gets .qmv, while one that has its own, such as NOTES.TXT,
    // is taken as it is.
    const Row rows[] = {{"OTHER", "OTHER.qmv"}, {"NOTES.TXT", "NOTES.TXT"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chosen);
        open();
        scanToSaveMode();
        // Clears the boxes of the previous row, so that the count below covers this save alone.
        m_dialogs.boxes.clear();
        m_dialogs.boxAnswers = {BoxButton::Yes};
        m_dialogs.saveAnswers = {QString::fromStdString(m_program + "/" + row.chosen)};
        click(window().BitBtn1);

        ASSERT_EQ(m_dialogs.boxes.size(), 1u);
        EXPECT_EQ(m_dialogs.boxes[0].caption, "Fehler");
        EXPECT_EQ(m_dialogs.boxes[0].text, question(existing));
        EXPECT_EQ(m_dialogs.boxes[0].icon, BoxIcon::Error);
        EXPECT_EQ(m_dialogs.boxes[0].buttons,
                  (QList<BoxButton>{BoxButton::Yes, BoxButton::Cancel}));
        EXPECT_EQ(m_dialogs.saveFilters.back(), "CD-Struktur Datei (*.QMV)|*.QMV");
        EXPECT_EQ(readFile(existing), "alt");
        const std::string created = m_program + "/" + row.created;
        EXPECT_EQ(readFile(created), kDiscLines);
        // The name chosen in the dialog names the file; the entry keeps the description, here
        // MYDISC for OTHER.qmv.
        EXPECT_EQ(registered().back().Description, "MYDISC");
        EXPECT_EQ(registered().back().CatalogPath, toUpperAscii(created));
        EXPECT_FALSE(window().isVisible());
    }
}

// Blanks alone read back empty from the register, so they fail as the empty description does.
TEST_F(ReadCdWindowTest, EmptyDescriptionFailsWhateverNameUntilOneIsTyped) {
    for (const char* typed : {"", "   "}) {
        SCOPED_TRACE(std::string("'") + typed + "'");
        // Empties the program folder, register included, so the second round does not find the
        // catalogue and entry saved by the first.
        for (const auto& entry : std::filesystem::directory_iterator(m_program))
            std::filesystem::remove_all(entry.path());
        m_window.reset();
        m_dialogs.boxes.clear();
        m_reloads = 0;
        discWithFiles();
        open();
        scanToSaveMode();
        window().Edit1->setText(QString::fromUtf8(typed));
        m_dialogs.boxAnswers = {BoxButton::Yes, BoxButton::Yes, BoxButton::Cancel};
        // The first dialog returns BACKUP and the second is cancelled, which std::nullopt stands
        // for. With the answers Yes, Yes, Cancel this gives three questions and two dialogs.
        m_dialogs.saveAnswers = {QString::fromStdString(m_program + "/BACKUP"), std::nullopt};
        click(window().BitBtn1);

        // The empty name, then the chosen one (with the extension), then the same after the
        // dialog was cancelled.
        const std::string fromDescription = m_program + "/" + typed + ".qmv";
        ASSERT_EQ(m_dialogs.boxes.size(), 3u);
        EXPECT_EQ(m_dialogs.boxes[0].text, question(fromDescription, kEmpty));
        // The file name is now usable, yet the question returns with the same reason: the
        // description is at fault, and no file name can make up for it.
        EXPECT_EQ(m_dialogs.boxes[1].text, question(m_program + "/BACKUP.qmv", kEmpty));
        EXPECT_EQ(m_dialogs.boxes[2].text, question(m_program + "/BACKUP.qmv", kEmpty));
        EXPECT_FALSE(std::filesystem::exists(m_program + "/BACKUP.qmv"));
        EXPECT_FALSE(std::filesystem::exists(fromDescription));
        EXPECT_TRUE(registered().empty());
        // Cancel ends the questions but keeps the scan, so the save below works without reading
        // the disc again.
        EXPECT_TRUE(window().saveMode());
        EXPECT_TRUE(window().isVisible());
        EXPECT_EQ(m_reloads, 0);

        window().Edit1->clear();
        QTest::keyClicks(window().Edit1, "Urlaub 2024");
        click(window().BitBtn1);
        EXPECT_EQ(readFile(m_program + "/Urlaub 2024.qmv"), kDiscLines);
        EXPECT_EQ(registered().at(0).Description, "Urlaub 2024");
    }
}

// A name the file system refuses (here: too long) gives the system's reason on the first line,
// and the dialog for another name starts in the data folder.
TEST_F(ReadCdWindowTest, TheSystemsReasonLeadsTheQuestionAndTheDialogStartsInTheDataFolder) {
    discWithFiles();
    open();
    scanToSaveMode();
    // With .qmv the name has 304 bytes, over the 255 that common Linux file systems allow, so
    // creating the file fails with ENAMETOOLONG.
    const std::string description(300, 'x');
    window().Edit1->setText(QString::fromStdString(description));
    m_dialogs.boxAnswers = {BoxButton::Yes, BoxButton::Cancel};
    m_dialogs.saveAnswers = {std::nullopt};
    click(window().BitBtn1);
    // The cancelled dialog leads back to the same question, so one dialog goes with two boxes, the
    // second of which is answered with Cancel.
    ASSERT_EQ(m_dialogs.boxes.size(), 2u);
    const QString reason = QString::fromStdString(systemErrorText(ENAMETOOLONG)) + ".";
    EXPECT_EQ(m_dialogs.boxes[0].text,
              question(m_program + "/" + description + ".qmv", reason.toUtf8().constData()));
    ASSERT_EQ(m_dialogs.saveStarts.size(), 1u);
    EXPECT_EQ(m_dialogs.saveStarts[0], QString::fromStdString(dataFolder()));
    EXPECT_TRUE(registered().empty());
    EXPECT_TRUE(window().saveMode());
}

TEST_F(ReadCdWindowTest, DescriptionWithSlashIsNoFileNameEvenWhereTheFolderExists) {
    discWithFiles();
    // With this folder present, Musik/Jazz.qmv could be created as a path. The refusal must
    // therefore come from a check of the description and not from the file system.
    m_dir.mkdir("prog/Musik");
    open();
    scanToSaveMode();
    window().Edit1->setText("Musik/Jazz");
    m_dialogs.boxAnswers = {BoxButton::Cancel};
    click(window().BitBtn1);
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].text, question(m_program + "/Musik/Jazz.qmv", kSlash));
    EXPECT_FALSE(std::filesystem::exists(m_program + "/Musik/Jazz.qmv"));
    EXPECT_TRUE(window().saveMode());

    // A name chosen in the dialog is taken; the description stays as typed.
    m_dialogs.boxAnswers = {BoxButton::Yes};
    // The full path from the dialog naturally contains slashes; the rule applies to names made
    // from the description.
    m_dialogs.saveAnswers = {QString::fromStdString(m_program + "/Jazz")};
    click(window().BitBtn1);
    EXPECT_TRUE(std::filesystem::exists(m_program + "/Jazz.qmv"));
    EXPECT_EQ(registered().at(0).Description, "Musik/Jazz");
}

TEST_F(ReadCdWindowTest, FailedWriteShowsTheSystemErrorRemovesTheFileAndRegistersNothing) {
    discWithFiles();
    open();
    scanToSaveMode();
    // A file-size limit makes the write fail after a few bytes, as a full disk would.
    {
        // The limit ends with this block. The second save below must be able to write all its
        // bytes.
        const testing::FileSizeLimit limit(8);
        // If the limit were not in force, the write would succeed and the test would fail further
        // down for a misleading reason.
        ASSERT_TRUE(limit.armed());
        m_dialogs.boxAnswers = {BoxButton::Ok};
        click(window().BitBtn1);
    }

    // One box with Ok and no question: the file could be created, so another name would not help,
    // and the save stops.
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].caption, "Korvanex 1.0");
    EXPECT_EQ(m_dialogs.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(m_dialogs.boxes[0].text.toStdString(), systemErrorText(EFBIG) + ".");
    EXPECT_TRUE(registered().empty());
    EXPECT_TRUE(window().saveMode());
    EXPECT_EQ(m_reloads, 0);
    // A cut-off catalogue would look complete to every later search.
    EXPECT_FALSE(std::filesystem::exists(m_program + "/MYDISC.qmv")) << "the cut-off file is gone";

    // So the next click saves under the same name, whole.
    click(window().BitBtn1);
    // Still the one box from before: had the cut-off file stayed, this click would have asked
    // about an existing name.
    EXPECT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(registered().size(), 1u);
    EXPECT_EQ(readFile(m_program + "/MYDISC.qmv"), kDiscLines);
}

TEST_F(ReadCdWindowTest, EjectingInSaveModeEmptiesTheDescription) {
    discWithFiles();
    open();
    scanToSaveMode();
    TArchiveCD& w = window();
    // D: remains as a drive with neither folder nor label, which is how an empty tray looks; the
    // drive itself is not removed.
    m_drives.set({{'C', DriveType::Fixed, "/", "", ""}, {'D', DriveType::CdRom, "", "", ""}});
    Application::instance()->dispatchMessage(kDeviceChangeMessage, kDeviceRemoval);
    EXPECT_EQ(w.DriveComboBox1->text(), "D: []");
    EXPECT_EQ(w.Edit1->text(), "");
    EXPECT_FALSE(w.DriveComboBox1->isEnabled()) << "a rebuild keeps the list disabled";
    EXPECT_TRUE(w.saveMode());

    m_dialogs.boxAnswers = {BoxButton::Cancel};
    click(w.BitBtn1);
    EXPECT_EQ(m_dialogs.boxes.size(), 1u);
    w.Edit1->setText("Gerettet");
    click(w.BitBtn1);
    // The lines were collected before the disc left, so the whole catalogue can be saved with the
    // drive empty.
    EXPECT_EQ(readFile(m_program + "/Gerettet.qmv"), kDiscLines);
}

TEST_F(ReadCdWindowTest, InsertingADiscWhileOpenReplacesTypedText) {
    // Starting without a disc makes the arrival a change of medium in the chosen drive, which is
    // what lets the label replace typed text.
    setDiscs({{'D', "", ""}});
    open();
    TArchiveCD& w = window();
    w.Edit1->setText("Getippt");
    setDiscs({{'D', "disc", "MyDisc"}});
    Application::instance()->dispatchMessage(kDeviceChangeMessage, kDeviceArrival);
    EXPECT_EQ(w.DriveComboBox1->text(), "D: [MYDISC]");
    EXPECT_EQ(w.Edit1->text(), "MYDISC");
}

TEST_F(ReadCdWindowTest, OpeningsLeaveNoHookBehindAndCloseKeepsDescriptionAndHint) {
    discWithFiles();
    TArchiveCD& w = window();
    EXPECT_EQ(w.DriveComboBox1->hookEntries(), 0);
    // Several rounds show a leftover: an entry not removed on closing would make the count after
    // the second opening 2 instead of 1.
    for (int opening = 0; opening < 3; ++opening) {
        open();
        EXPECT_EQ(w.DriveComboBox1->hookEntries(), 1);
        click(w.BitBtn2);  // closes outside a scan
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.DriveComboBox1->hookEntries(), 0);
    }

    // Scan, type a description, close in save mode.
    open();
    scanToSaveMode();
    w.Edit1->setText("Eigene");
    // Closing in save mode discards the scan without a question and registers nothing.
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(registered().empty());

    // While closed, messages do not touch the list; with the drives unchanged, the next
    // opening keeps list and description.
    Application::instance()->dispatchMessage(kDeviceChangeMessage, kDeviceArrival);
    open();
    EXPECT_EQ(w.DriveComboBox1->text(), "D: [MYDISC]");
    EXPECT_EQ(w.Edit1->text(), "Eigene");
    EXPECT_EQ(w.windowHint(), "2 Datei(en) gefunden") << "kept until the next scan ends";
    EXPECT_FALSE(w.saveMode());
    EXPECT_EQ(w.readButtonLook(), TArchiveCD::ReadButtonLook::Retry);
    EXPECT_EQ(hintOf(w.BitBtn1), "Einlesen der CD-Dateistruktur");
    EXPECT_TRUE(w.Panel3->isEnabled());
    EXPECT_TRUE(w.DriveComboBox1->isEnabled());

    // A disc exchanged while the window was closed shows when it opens again.
    click(w.BitBtn2);
    setDiscs({{'D', "disc2", "Andere"}});
    Application::instance()->dispatchMessage(kDeviceChangeMessage, kDeviceArrival);
    // The message was sent while the window had no hook, so the list still shows the old disc;
    // opening is what brings it up to date.
    EXPECT_EQ(w.DriveComboBox1->text(), "D: [MYDISC]");
    open();
    EXPECT_EQ(w.DriveComboBox1->text(), "D: [ANDERE]");
    EXPECT_EQ(w.Edit1->text(), "ANDERE");
}

TEST_F(ReadCdWindowTest, HintsGoToTheStatusBarWhileOpenAndBackOnClose) {
    discWithFiles();
    int mainHints = 0;
    // Counts the hints that reach the main window's handler, so the test can tell which of the two
    // windows received each one.
    window().setMainHintHandler([&] { ++mainHints; });
    Application* app = Application::instance();
    open();
    TArchiveCD& w = window();
    app->updateHintFor(w.BitBtn2);
    EXPECT_EQ(w.statusText(), "CD-Archivierung abbrechen");
    app->updateHintFor(w.Edit1);
    EXPECT_EQ(w.statusText(), "Beschreibung für die einzulesende CD");
    click(w.BitBtn1);
    app->updateHintFor(w.Label3);  // no hint of its own: the window's
    EXPECT_EQ(w.statusText(), "2 Datei(en) gefunden");
    app->updateHintFor(w.TreeView1);
    EXPECT_EQ(w.statusText(), "2 Datei(en) gefunden");
    EXPECT_EQ(mainHints, 0);

    // In save mode no scan is running, so this button closes the window, and hints go to the main
    // handler from here on.
    click(w.BitBtn2);
    app->updateHintFor(w.BitBtn1);
    EXPECT_EQ(mainHints, 1);
    EXPECT_EQ(w.statusText(), "2 Datei(en) gefunden") << "the status bar keeps its text";
}

TEST_F(ReadCdWindowTest, NoCdRomDriveShowsAnInformationAndNothingElse) {
    setDiscs({});
    open();
    TArchiveCD& w = window();
    EXPECT_EQ(w.DriveComboBox1->count(), 0);
    EXPECT_EQ(w.Edit1->text(), "");
    // Remembered before the click, to show that the scan was refused before it touched the status
    // bar.
    const QString status = w.statusText();
    m_dialogs.boxAnswers = {BoxButton::Ok};
    click(w.BitBtn1);
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].caption, "Information");
    EXPECT_EQ(m_dialogs.boxes[0].text, "Es wurde kein CD-ROM-Laufwerk gefunden.");
    EXPECT_EQ(m_dialogs.boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(w.statusText(), status);
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    EXPECT_TRUE(w.Panel3->isEnabled());
    EXPECT_FALSE(w.saveMode());
}

TEST_F(ReadCdWindowTest, BrokenArchiveEndsTheScanNormally) {
    setDiscs({{'D', "disc", "Kaputt"}});
    // The content starts with the signature of a ZIP entry and then breaks off. The blank after
    // \x04 also ends the escape, since the letters a and b that follow would count as hex digits.
    m_dir.write("disc/KAPUTT.ZIP", "PK\x03\x04 abgeschnitten");
    m_dir.write("disc/B.TXT", "b");
    open();
    TArchiveCD& w = window();
    // With the option on, the scan tries to open the archive, so the damage is really met.
    w.SpeedButton1->click();
    click(w.BitBtn1);
    EXPECT_TRUE(w.saveMode());
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    EXPECT_TRUE(w.Edit1->isEnabled());
    EXPECT_FALSE(w.scanState().running);
    // The archive that could not be read is listed as an ordinary file with no members, and the
    // walk goes on to the next file.
    EXPECT_EQ(w.scanState().lines,
              (std::deque<std::string>{folder("D:\\"), file("kaputt.zip"), file("b.txt")}));
}

TEST_F(ReadCdWindowTest, ArchivesSwitchInTheRegisterListsFurtherArchivesWithTheZipOption) {
    setDiscs({{'D', "disc", "Archive"}});
    m_dir.write("members/A.TXT", "a");
    // The -C switch makes tar store the member as plain A.TXT instead of under its folder path.
    ASSERT_EQ(testing::runProgram(
                  {"tar", "cf", m_dir / "disc/paket.tar", "-C", m_dir / "members", "A.TXT"}),
              0);
    // Writes to the register file in the program folder, so the switch reaches the window the way
    // a saved setting would.
    const ArchiveRegister reg(m_program + "/CDArchiv.ini");
    const std::deque<std::string> asFile = {folder("D:\\"), file("paket.tar")};
    const std::deque<std::string> listed = {folder("D:\\"), zip("paket.tar"), member("a.txt")};
    struct Row {
        const char* name;
        bool archives;
        bool zip;
        std::deque<std::string> lines;
    };
    // Both settings are needed: with either one off, the tar file stays a single file line. The
    // combination with both on gives an archive line followed by its member.
    const Row rows[] = {
        {"switch off", false, true, asFile},
        {"switch on, ZIP option off", true, false, asFile},
        {"switch on, ZIP option on", true, true, listed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the window is made and opened, so the setting is in place whenever it is
        // read.
        reg.writeOtherArchivesEnabled(row.archives);
        m_window.reset();  // a fresh window in read mode, its ZIP option off
        open();
        TArchiveCD& w = window();
        if (row.zip)
            w.SpeedButton1->click();
        click(w.BitBtn1);
        EXPECT_EQ(w.scanState().lines, row.lines);
        w.BitBtn2->click();
    }
}

TEST_F(ReadCdWindowTest, ResizeMovesPanelsTreeAndDriveList) {
    setDiscs({{'D', "disc", "MyDisc"}});
    struct Row {
        QSize size;
        int panelLeft, treeWidth, treeHeight, driveLeft;
    };
    // The panels and the tree take the full growth in width, the drive list half of it. From 571
    // to 1024 is 453, so 249 becomes 702 and 301 becomes 301 + 226 = 527. The tree's height grows
    // with the window's: 217 + 457 = 674 for a height of 768.
    const Row rows[] = {
        {{571, 311}, 249, 234, 217, 301},
        {{1024, 768}, 702, 687, 674, 527},
        {{572, 400}, 250, 235, 306, 301},  // half a pixel is dropped
        {{574, 311}, 252, 237, 217, 302},
    };
    // Qt holds back resize events for a hidden widget, so the window must be showing before the
    // sizes are tried.
    open();
    TArchiveCD& w = window();
    for (const Row& row : rows) {
        w.resize(row.size);
        // Lets pending layout and resize events run before the positions are read.
        QApplication::processEvents();
        EXPECT_EQ(w.Panel5->x(), row.panelLeft) << row.size.width();
        EXPECT_EQ(w.Panel3->x(), row.panelLeft);
        EXPECT_EQ(w.TreeView1->width(), row.treeWidth);
        EXPECT_EQ(w.TreeView1->height(), row.treeHeight);
        EXPECT_EQ(w.DriveComboBox1->x(), row.driveLeft);
        // The tops of both panels stay where they are, whatever the height.
        EXPECT_EQ(w.Panel5->y(), 8);
        EXPECT_EQ(w.Panel3->y(), 119);
    }
}

}  // namespace
}  // namespace korvanex::testing
