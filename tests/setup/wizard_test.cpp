// The wizard on the offscreen platform: its pages, buttons, chaser calls and error boxes, with
// real files in temporary folders, a fake drive table, scripted boxes and a recording
// program-group service.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <unistd.h>

#include "platform/fs/program_folder.h"
#include "platform/install/dde_conversation.h"
#include "setup/folder_controls.h"
#include "wizard_fixture.h"

namespace korvanex::testing {
namespace {

// Stands in for the program manager: it accepts each connection and command and keeps the command
// texts in order, so a test can check what was sent. The service is registered by pointer and has
// to be unregistered before the fixture goes.
class RecordingProgman : public DdeService {
public:
    bool connect(const std::string&) override { return true; }
    bool execute(const std::string& command, bool) override {
        commands.push_back(command);
        return true;
    }
    void disconnect() override {}
    std::vector<std::string> commands;
};

// What the wizard shows at one moment.
struct PageState {
    // Names of all panels that are not hidden, joined with "+". If two pages showed at once this
    // would read "Panel1+Panel3" and match no expected state.
    std::string page;
    bool back, next;
    QString cancel;
    // Whether the backdrop's timer is running.
    bool chaser;
    bool operator==(const PageState&) const = default;
};

// Lets a failed comparison print the fields by name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const PageState& s) {
    return out << s.page << " back=" << s.back << " next=" << s.next
               << " cancel=" << s.cancel.toStdString() << " chaser=" << s.chaser;
}

// The ampersand marks the mnemonic and is part of what text() returns, so it belongs in the
// comparison.
const QString kAbbrechen = QStringLiteral("&Abbrechen");
const QString kBeenden = QStringLiteral("&Beenden");

class WizardTest : public testing::WizardFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testing::WizardFixture::SetUp());

        // The files to install lie apart from the start folder. That lets the tests tell the
        // licence shown, which comes from the start folder, from the one that is copied.
        source = dir.mkdir("cd");
        program = "#!/bin/sh\necho Korvanex\n";
        // Packed files carry an underscore as their last letter and are installed under the full
        // name: Korvanex.ex_ arrives as Korvanex.exe. The licence below lies there unpacked.
        ASSERT_TRUE(testing::mscompress(dir.write("stage/Korvanex.exe", program),
                                        source + "/Korvanex.ex_"));
        ASSERT_TRUE(testing::mscompress(dir.write("stage/Hinweise.txt", "Hinweise zu Korvanex\r\n"),
                                        source + "/Hinweise.tx_"));
        dir.write("cd/Lizenz.txt", "Lizenz\r\n");
        setProgramFolderForTesting(source);

        disc = dir.mkdir("disc");
        // One drive for each case: C is the root, D has a medium with a label, and E has no folder
        // and so counts as not ready.
        drives.list = {{'C', DriveType::Fixed, "/", "", ""},
                       {'D', DriveType::CdRom, disc, "Korvanex", ""},
                       {'E', DriveType::CdRom, "", "", ""}};
        registerDdeService("progman", &progman);
    }

    void TearDown() override {
        // The windows go first, while the service they may use is still registered. The base class
        // deletes them again, which does nothing because the QPointers are null by then.
        deleteWindows();
        registerDdeService("progman", nullptr);
        testing::WizardFixture::TearDown();
    }

    // The click is delivered at once, so the page has already changed when this returns. A
    // disabled button ignores it.
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void next() { click(wizard->Button3); }
    void back() { click(wizard->Button2); }

    PageState state() const {
        std::string page;
        for (const char* name :
             {"Panel1", "Panel3", "Panel4", "Panel5", "Panel6", "Panel7", "Panel8"}) {
            // isHidden() asks whether the panel itself was hidden, while isVisible() would also
            // depend on the windows around it.
            const auto* panel = wizard->findChild<QWidget*>(name);
            if (panel && !panel->isHidden())
                page += page.empty() ? name : std::string("+") + name;
        }
        // Reads through both window pointers, so it may be called only while the wizard and the
        // backdrop exist.
        return {page, wizard->Button2->isEnabled(), wizard->Button3->isEnabled(),
                wizard->Button1->text(), backdrop->Timer1->isActive()};
    }

    // LEDStart reads the table, LEDStop writes it; no tick can come in between here, since
    // no event loop runs. Two reads or two writes in a row would break the alternation.
    void expectChaserCallsAlternate() const {
        EXPECT_EQ(keyboard.log.find("RR"), std::string::npos) << keyboard.log;
        EXPECT_EQ(keyboard.log.find("WW"), std::string::npos) << keyboard.log;
    }

    // No event loop runs in these tests, and processEvents() leaves deferred deletes waiting.
    // Without this call a closed wizard would still be there when its pointer is checked.
    void deliverDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The folder installed from, the unpacked contents of the program for comparison, and the
    // folder behind drive D.
    std::string source, program, disc;
    RecordingProgman progman;
};

TEST_F(WizardTest, StartsOnTheWelcomePageWithTextsAndDefaults) {
    createWizard();
    EXPECT_EQ(wizard->windowTitle(), "Installation von Korvanex 1.5");
    EXPECT_EQ(wizard->size(), QSize(449, 334));
    EXPECT_EQ(wizard->Label2->text(),
              "Willkommen beim der Installation von Korvanex 1.5. Das Setup wird Korvanex 1.5 "
              "auf ihrem PC installieren.");
    EXPECT_EQ(wizard->Button1->text(), kAbbrechen);
    EXPECT_EQ(wizard->Button2->text(), "< &Zurück");
    EXPECT_EQ(wizard->Button3->text(), "&Weiter >");
    EXPECT_EQ(wizard->Edit1->text().toStdString(), programFiles + "/Korvanex");
    EXPECT_EQ(wizard->DirectoryListBox1->directory().toStdString(), programFiles);
    char cwd[4096];
    // Building the wizard moves the process out of the start folder into the folder the list
    // shows, so relative paths mean something else from here on.
    EXPECT_EQ(std::string(::getcwd(cwd, sizeof cwd)), programFiles);  // the list's folder
    EXPECT_EQ(wizard->DriveComboBox1->drive(), 'C');
    EXPECT_EQ(wizard->DriveComboBox1->count(), 3);
    // The label was given as "Korvanex" and is shown in capitals; a drive without a label keeps
    // the empty brackets.
    EXPECT_EQ(wizard->DriveComboBox1->itemText(1), "D: [KORVANEX]");
    EXPECT_EQ(wizard->DriveComboBox1->itemText(2), "E: []");
    EXPECT_TRUE(wizard->CheckBox2->isChecked());
    EXPECT_FALSE(wizard->GroupBox1->isEnabled());
    EXPECT_EQ(wizard->ProgressBar1->maximum(), 100);
    // No licence in the start folder: the built-in lines.
    EXPECT_EQ(wizard->Memo1->toPlainText(),
              "NUTZUNGSBEDINGUNGEN\n\nKonnte die Datei \"Lizenz.txt\" nicht finden! Bitte \n"
              "besorgen Sie sich eine neue, vollständige \nInstallationsversion!");
    EXPECT_TRUE(wizard->Memo1->isReadOnly());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(WizardTest, TheLicenceComesFromTheStartFolderWithoutRegardToCase) {
    dir.write("start/Lizenz.txt", "LIZENZ\r\nZeile mit Umlauten: äöü\r\n");
    dir.write("cd/lizenz.txt", "not this one");
    createWizard();
    // The line end after the last line adds no empty line to the text.
    EXPECT_EQ(wizard->Memo1->toPlainText(), "LIZENZ\nZeile mit Umlauten: äöü");
}

TEST_F(WizardTest, ADefaultFolderThatCannotBeEnteredFallsBackToTheDriveRoot) {
    setProgramFilesDirForTesting(dir / "fehlt");
    createWizard();
    // The missing folder is replaced by the root of drive C. The field then gets "/Korvanex" with
    // a single slash, although the folder already ends in one.
    EXPECT_EQ(wizard->DirectoryListBox1->directory(), "/");
    EXPECT_EQ(wizard->Edit1->text(), "/Korvanex");

    // The wizard was built on a reference to the backdrop, so it goes first. Both pointers become
    // null by themselves and can be filled again.
    delete wizard.data();
    delete backdrop.data();
    setProgramFilesDirForTesting("");  // no default folder at all: the root as well
    createWizard();
    EXPECT_EQ(wizard->Edit1->text(), "/Korvanex");
}

TEST_F(WizardTest, WalksAllSevenPagesWithButtonsAndChaser) {
    // Neither of the two levels exists yet, so leaving the folder page has to create both.
    const std::string target = dir / "Ziel/Korvanex";
    createWizard();
    // Each step starts from the state the one before it left, so their order matters. The chaser
    // rests on Panel5 alone. On Panel7 the back button is disabled, and the step that presses it
    // expects nothing to change.
    const std::vector<std::pair<std::function<void()>, PageState>> steps = {
        {[] {}, {"Panel1", false, true, kAbbrechen, true}},
        {[&] { next(); }, {"Panel3", true, true, kAbbrechen, true}},
        {[&] { next(); }, {"Panel4", true, true, kAbbrechen, true}},
        {[&] { next(); }, {"Panel5", true, true, kAbbrechen, false}},
        {[&] {
             // Entered once only. The second pass over the folder page leaves the field alone, so
             // the checks on the target below also show that the choice survives going back to the
             // first page.
             wizard->Edit1->setText(QString::fromStdString(target));
             next();
         },
         {"Panel6", true, true, kAbbrechen, true}},
        {[&] { back(); }, {"Panel5", true, true, kAbbrechen, false}},
        {[&] { back(); }, {"Panel4", true, true, kAbbrechen, true}},
        {[&] { back(); }, {"Panel3", true, true, kAbbrechen, true}},
        {[&] { back(); }, {"Panel1", false, true, kAbbrechen, true}},
        {[&] { next(); }, {"Panel3", true, true, kAbbrechen, true}},
        {[&] { next(); }, {"Panel4", true, true, kAbbrechen, true}},
        {[&] { next(); }, {"Panel5", true, true, kAbbrechen, false}},
        {[&] { next(); }, {"Panel6", true, true, kAbbrechen, true}},
        {[&] { next(); }, {"Panel7", false, true, kAbbrechen, true}},
        {[&] { back(); }, {"Panel7", false, true, kAbbrechen, true}},
        {[&] { next(); }, {"Panel8", false, false, kBeenden, true}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].first();
        // The index counts from zero: step 4 enters the folder and step 14 is the back press that
        // has no effect.
        EXPECT_EQ(state(), steps[i].second) << "step " << i;
    }
    expectChaserCallsAlternate();
    EXPECT_TRUE(boxes.boxes.empty());

    // The temporary path may be too long for the summary, so the expected text goes through the
    // same shortening.
    EXPECT_EQ(wizard->Label15->text().toStdString(),
              TForm2::summaryFolderText(QString::fromStdString(target)).toStdString());
    EXPECT_TRUE(wizard->CheckBox4->isChecked());
    EXPECT_EQ(testing::readFile(target + "/Korvanex.exe"), program);
    EXPECT_EQ(testing::readFile(target + "/Hinweise.txt"), "Hinweise zu Korvanex\r\n");
    EXPECT_EQ(testing::readFile(target + "/Lizenz.txt"), "Lizenz\r\n");
    EXPECT_EQ(wizard->ProgressBar1->value(), 98);
    // The copy replaces the maximum of 100 the bar started with, and the bar ends full.
    EXPECT_EQ(wizard->ProgressBar1->maximum(), 98);
    EXPECT_EQ(wizard->ProgressBar2->value(), 1);
    EXPECT_EQ(wizard->ProgressBar2->maximum(), 1);
    // Fatal, because the next line reads the third command and would run past the end of a shorter
    // list.
    ASSERT_EQ(progman.commands.size(), 4u);
    // The item names the program in lower case, although the file on disk is Korvanex.exe. A
    // target that already holds a file of the lower-case name gets the installed spelling instead.
    EXPECT_EQ(progman.commands[2], "[AddItem(" + target + "/korvanex.exe,Korvanex 1.5,,)]\r\n");

    click(wizard->Button1);
    deliverDeletes();
    EXPECT_TRUE(wizard.isNull());
    // The backdrop may be deleted or merely hidden; the null check has to come first so that the
    // call is not made on a null pointer.
    EXPECT_TRUE(backdrop.isNull() || !backdrop->isVisible());
}

TEST_F(WizardTest, AFolderThatCannotBeCreatedKeepsTheFolderPage) {
    // No folder can be made below a regular file, whatever rights the tests run with. Taking away
    // write permission would not stop root.
    dir.write("Datei", "a file where a folder should be");
    createWizard();
    next();
    next();
    next();
    wizard->Edit1->setText(QString::fromStdString(dir / "Datei/Korvanex"));
    next();
    EXPECT_EQ(state(), (PageState{"Panel5", true, true, kAbbrechen, false}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Fehler");
    EXPECT_EQ(boxes.boxes[0].text, "Das Verzeichnis konnte nicht erstellt werden!");
    EXPECT_EQ(boxes.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(boxes.boxes[0].buttons, QList<BoxButton>{BoxButton::Ok});

    // Another folder goes through.
    wizard->Edit1->setText(QString::fromStdString(dir / "Anders"));
    next();
    EXPECT_EQ(state(), (PageState{"Panel6", true, true, kAbbrechen, true}));
    // The folder is made on leaving the folder page, before any file is copied.
    EXPECT_TRUE(testing::isFolder(dir / "Anders"));
    expectChaserCallsAlternate();
}

TEST_F(WizardTest, AFailedCopyReportsAndEndsTheProgramKeepingWhatWasWritten) {
    // With one packed file gone the copy fails partway, after the pages before it have passed
    // normally.
    ASSERT_EQ(::unlink((source + "/Hinweise.tx_").c_str()), 0);
    createWizard();
    // Three presses lead from Panel1 over Panel3 and Panel4 to the folder page, Panel5.
    for (int i = 0; i < 3; ++i)
        next();
    wizard->Edit1->setText(QString::fromStdString(dir / "Ziel"));
    next();
    // This press starts the copy. The wizard closes itself after the error box, so from here on it
    // is only checked for being gone.
    next();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Fehler");
    EXPECT_EQ(boxes.boxes[0].text,
              "Bei der Installation sind Fehler aufgetreten!\nDie Installation wird abgebrochen.");
    // The group comes after the files, so a failed copy sends no command at all.
    EXPECT_TRUE(progman.commands.empty());
    deliverDeletes();
    EXPECT_TRUE(wizard.isNull());
    EXPECT_TRUE(backdrop.isNull() || !backdrop->isVisible());
    EXPECT_TRUE(testing::exists(dir / "Ziel/Korvanex.exe"));
    EXPECT_TRUE(testing::exists(dir / "Ziel/Lizenz.txt"));
    expectChaserCallsAlternate();
    // The chaser was running; closing gave the lights back.
    EXPECT_EQ(keyboard.log.back(), 'W');
}

// A target that already holds a lower-case korvanex.exe (a stray script): the menu item must
// start the program just installed, and the stray file stays as it was.
TEST_F(WizardTest, TheGroupStartsTheInstalledProgramBesideAStrayLowerCaseName) {
    // The contents differ from the installed program, so a mix-up of the two files would show.
    // Both can exist only where the file system tells upper from lower case.
    const std::string stray = "#!/bin/sh\necho alt\n";
    dir.write("Ziel/korvanex.exe", stray);
    createWizard();
    for (int i = 0; i < 3; ++i)
        next();
    wizard->Edit1->setText(QString::fromStdString(dir / "Ziel"));
    next();
    next();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(testing::readFile(dir / "Ziel/Korvanex.exe"), program);
    EXPECT_EQ(testing::readFile(dir / "Ziel/korvanex.exe"), stray);
    ASSERT_EQ(progman.commands.size(), 4u);
    // The slash operator binds tighter than plus, so the path is put together before the text
    // around it.
    EXPECT_EQ(progman.commands[2],
              "[AddItem(" + dir / "Ziel/Korvanex.exe" + ",Korvanex 1.5,,)]\r\n");
}

// The summary shows the rule's text whole and from its start, however wide the stand-in
// font draws it.
TEST_F(WizardTest, TheSummaryShowsTheFolderTextWhole) {
    createWizard();
    for (int i = 0; i < 3; ++i)
        next();
    // A short name, a wide one, a path with several levels and a narrow one. From 40 letters W the
    // summary keeps the last 33 behind three dots, which is the widest text the label has to hold.
    for (const std::string& last :
         {std::string("Korvanex"), std::string(40, 'W'),
          std::string("Meine Programme/Werkzeuge/Katalogisierung/Korvanex"),
          std::string(40, 'i')}) {
        SCOPED_TRACE(last);
        const QString folder = QString::fromStdString(dir / ("Ziele/" + last));
        wizard->Edit1->setText(folder);
        next();
        ASSERT_EQ(state().page, "Panel6");
        const QLabel* label = wizard->Label15;
        EXPECT_EQ(label->text(), TForm2::summaryFolderText(folder));
        EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
        // The width is measured with the label's own bold font. A text no wider than the label is
        // not clipped, and the next check keeps the label's right edge inside the group box.
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
        EXPECT_LE(label->x() + label->width(), wizard->GroupBox1->width());
        EXPECT_TRUE(label->font().bold());
        // Back to the folder page, where the next round enters its folder.
        back();
    }
}

TEST_F(WizardTest, AFailedGroupIsReportedAndTheInstallationGoesOn) {
    // Takes away the service that SetUp registered, so the group cannot be made.
    registerDdeService("progman", nullptr);
    createWizard();
    for (int i = 0; i < 3; ++i)
        next();
    wizard->Edit1->setText(QString::fromStdString(dir / "Ziel"));
    next();
    next();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Die Programmverknüpfung konnte nicht erstellt werden");
    EXPECT_EQ(state(), (PageState{"Panel7", false, true, kAbbrechen, true}));
    // The bar is filled in spite of the failure, and the next button still leads on to the last
    // page.
    EXPECT_EQ(wizard->ProgressBar2->value(), 1);
    next();
    EXPECT_EQ(state(), (PageState{"Panel8", false, false, kBeenden, true}));
}

TEST_F(WizardTest, WithoutTheGroupOptionNoGroupIsMadeAndTheBarIsStillFilled) {
    createWizard();
    next();
    next();
    // The option is checked at the start, so one click turns it off. This works only here, while
    // the page with the check box is showing.
    click(wizard->CheckBox2);
    EXPECT_FALSE(wizard->CheckBox2->isChecked());
    next();
    wizard->Edit1->setText(QString::fromStdString(dir / "Ziel"));
    next();
    // The summary repeats the option chosen two pages earlier.
    EXPECT_FALSE(wizard->CheckBox4->isChecked());
    next();
    EXPECT_TRUE(progman.commands.empty());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(wizard->ProgressBar2->value(), 1);
    EXPECT_EQ(wizard->ProgressBar2->maximum(), 1);
}

TEST_F(WizardTest, ARelativeFolderIsResolvedOnceBelowTheDriveBoxDrive) {
    createWizard();
    for (int i = 0; i < 3; ++i)
        next();
    // Choosing the drive also moves the folder list and rewrites the field, so the relative folder
    // has to be typed afterwards.
    ASSERT_TRUE(wizard->DriveComboBox1->chooseDrive('D'));
    EXPECT_EQ(wizard->DirectoryListBox1->directory().toStdString(), disc);
    EXPECT_EQ(wizard->Edit1->text().toStdString(), disc + "/Korvanex");
    wizard->Edit1->setText("Tools/Korvanex");
    next();
    // The field now holds the full path, so the copy that follows does not put the drive's folder
    // in front a second time.
    EXPECT_EQ(wizard->Edit1->text().toStdString(), disc + "/Tools/Korvanex");
    EXPECT_TRUE(testing::isFolder(disc + "/Tools/Korvanex"));
    next();
    EXPECT_TRUE(testing::exists(disc + "/Tools/Korvanex/Korvanex.exe"));
    // Neither the folder the wizard was started in nor the root of drive C may receive the files.
    EXPECT_FALSE(testing::exists(start + "/Tools"));
    EXPECT_FALSE(testing::exists("/Tools/Korvanex"));
}

TEST_F(WizardTest, ADriveWithoutMediumIsNotChosen) {
    createWizard();
    for (int i = 0; i < 3; ++i)
        next();
    const QString before = wizard->Edit1->text();
    wizard->DriveComboBox1->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which stands for a choice made by the user, so
    // the test emits it itself.
    emit wizard->DriveComboBox1->activated(2);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Das Laufwerk E: ist nicht bereit!");
    EXPECT_EQ(wizard->DriveComboBox1->drive(), 'C');
    // The box had already moved to index 2 and has to be put back to drive C.
    EXPECT_EQ(wizard->DriveComboBox1->currentIndex(), 0);
    EXPECT_EQ(wizard->Edit1->text(), before);
}

TEST_F(WizardTest, TheFolderListMovesAndTheFieldFollows) {
    // Made before the wizard, so that the list already contains it when it is first filled.
    dir.mkdir("Programme/Werkzeuge");
    createWizard();
    DirectoryListBox* list = wizard->DirectoryListBox1;
    // The chain from the root down to the current folder, then its subfolders.
    QListWidgetItem* sub = list->item(list->count() - 1);
    // Entries are indented with spaces, hence the trimming. Programme has just this one subfolder,
    // so it is the last entry.
    EXPECT_EQ(sub->text().trimmed(), "Werkzeuge");
    emit list->itemActivated(sub);
    EXPECT_EQ(list->directory().toStdString(), programFiles + "/Werkzeuge");
    EXPECT_EQ(wizard->Edit1->text().toStdString(), programFiles + "/Werkzeuge/Korvanex");
    char cwd[4096];
    EXPECT_EQ(std::string(::getcwd(cwd, sizeof cwd)), programFiles + "/Werkzeuge");
    // The first entry is the root of the chain. It is fetched from the list anew, since the move
    // has changed what the list shows.
    emit list->itemActivated(list->item(0));
    EXPECT_EQ(list->directory(), "/");
    EXPECT_EQ(wizard->Edit1->text(), "/Korvanex");
    // Typing in the field does not move the list.
    wizard->Edit1->setText("/anderswo");
    EXPECT_EQ(list->directory(), "/");
}

TEST(SummaryFolderTextTest, LongFoldersKeepTheirEnd) {
    const QString exactly35 = QString(35, 'a');
    // 36 characters are one too many: the b and the first two c make way for three dots, and the
    // remaining 33 c bring the result to 36 again. A text of 35 stays as it is.
    const QString thirtySix = "b" + QString(35, 'c');
    EXPECT_EQ(TForm2::summaryFolderText(exactly35), exactly35);
    EXPECT_EQ(TForm2::summaryFolderText(thirtySix), "..." + QString(33, 'c'));
    EXPECT_EQ(TForm2::summaryFolderText(thirtySix).size(), 36);
    EXPECT_EQ(TForm2::summaryFolderText("/opt/Korvanex"), "/opt/Korvanex");
}

TEST_F(WizardTest, CancelBeforeTheFolderPageWritesNothingLaterTheFolderStays) {
    createWizard();
    next();
    click(wizard->Button1);
    deliverDeletes();
    EXPECT_TRUE(wizard.isNull());
    EXPECT_FALSE(testing::exists(programFiles + "/Korvanex"));

    createWizard();
    // The fourth press leaves the folder page with the default folder and creates it. Cancelling
    // on the summary then leaves that folder behind without the program in it.
    for (int i = 0; i < 4; ++i)
        next();
    EXPECT_EQ(state().page, "Panel6");
    click(wizard->Button1);
    deliverDeletes();
    EXPECT_TRUE(wizard.isNull());
    EXPECT_TRUE(testing::isFolder(programFiles + "/Korvanex"));
    EXPECT_FALSE(testing::exists(programFiles + "/Korvanex/Korvanex.exe"));
}

TEST_F(WizardTest, ClosingOnTheFolderPageWritesNoLights) {
    createWizard();
    for (int i = 0; i < 3; ++i)
        next();
    // Entering this page has already stopped the chaser and written the lights back. Another write
    // on closing would make two in a row, so the log must stay exactly as it is.
    ASSERT_FALSE(backdrop->Timer1->isActive());
    const std::string before = keyboard.log;
    wizard->close();
    deliverDeletes();
    EXPECT_EQ(keyboard.log, before);
    EXPECT_TRUE(backdrop.isNull() || !backdrop->isVisible());
}

}  // namespace
}  // namespace korvanex::testing
