/*
 * Drives the search window through its real widgets and checks four outcomes: what the widgets
 * show, what CDArchiv.ini holds, which message boxes appear, and which sound or editor calls are
 * recorded. A test that needs catalogues, settings or an unwritable register usually prepares them
 * on disk before openWindow(), so that the window starts from that state. Settings are then
 * changed by clicks or menu triggers and read back from the file, from a separate ArchiveRegister
 * or from a second form. The recorded events and boxes are ordered lists, so the checks cover how
 * often something happened as well as whether it did.
 */
#include "search_window_fixture.h"

#include "platform/ui/application.h"
#include "register/archive_register.h"
#include "search_window/about_box.h"
#include "search_window/options_menu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

#include <filesystem>

namespace korvanex::testing {
namespace {

const std::vector<std::string> kSmallDisc{folder("D:\\"), file("readme.txt")};

class OptionsPage : public SearchWindowTest {};

// The hint of Panel1 is empty until the page is changed to TabSheet2, and the first click that
// turns sounds on also loads the clips.
TEST_F(OptionsPage, SoundsOffInTheRegisterShowsTheSwitchUpAndAClickTurnsThemOn) {
    registerCatalogues({"Eins"}, kSmallDisc, "[Sounds]\r\nEnabled=0");
    TSearchForm& w = openWindow();
    // Opening with Enabled=0 must not load any clips, so the single "load" expected further down
    // can come only from the click.
    EXPECT_TRUE(sound.events.empty());
    EXPECT_EQ(hintOf(w.Panel1), "");

    w.PageControl1->setCurrentWidget(w.TabSheet2);
    EXPECT_FALSE(w.SpeedButton1->isChecked());
    EXPECT_EQ(hintOf(w.Panel1), "Dialog-Sounds aktivieren");

    w.SpeedButton1->click();
    EXPECT_TRUE(w.SpeedButton1->isChecked());
    EXPECT_EQ(hintOf(w.Panel1), "Dialog-Sounds deaktivieren");
    EXPECT_NE(readFile("CDArchiv.ini").find("Enabled=1"), std::string::npos);
    EXPECT_EQ(sound.events, (std::vector<std::string>{"load"}));

    w.PageControl1->setCurrentWidget(w.TabSheet1);
    // A search run after sounds were switched on adds "open" and "stop" behind the earlier "load",
    // which shows that the click takes effect without a restart.
    w.BitBtn1Click();
    EXPECT_EQ(sound.events, (std::vector<std::string>{"load", "open", "stop"}));
}

// Off, a switch is up with its glyph in colour as when on: a grey glyph reads as disabled.
TEST_F(OptionsPage, ASwitchThatIsOffKeepsItsColours) {
    TSearchForm& w = openWindow();
    for (QToolButton* button : {w.SpeedButton2, w.SpeedButton1}) {
        SCOPED_TRACE(button->objectName().toStdString());
        button->setChecked(false);
        // Qt greys the icon of a disabled button, so the image checks mean something only for an
        // enabled one.
        ASSERT_TRUE(button->isEnabled());
        const QImage off =
            button->icon().pixmap(button->iconSize(), QIcon::Normal, QIcon::Off).toImage();
        const QImage on =
            button->icon().pixmap(button->iconSize(), QIcon::Normal, QIcon::On).toImage();
        // Counts pixels that are both clearly saturated (above 60 of 255) and more than half
        // opaque, so transparent background and grey shades add nothing. The count is needed
        // beside the comparison of the two images, which would also hold if both were grey.
        int coloured = 0;
        for (int y = 0; y < off.height(); ++y)
            for (int x = 0; x < off.width(); ++x)
                coloured +=
                    QColor(off.pixel(x, y)).hsvSaturation() > 60 && qAlpha(off.pixel(x, y)) > 128;
        EXPECT_GT(coloured, 20);
        EXPECT_EQ(off, on);
    }
}

// Turning sounds off changes the setting but keeps the clips in memory. The clicks go on, off, on,
// and the event list must still hold a single "load" after the third.
TEST_F(OptionsPage, SecondClickStoresOffAndKeepsTheLoadedClips) {
    registerCatalogues({"Eins"}, kSmallDisc, "[Sounds]\r\nEnabled=0");
    TSearchForm& w = openWindow();
    w.SpeedButton1->click();
    w.SpeedButton1->click();
    EXPECT_FALSE(w.SpeedButton1->isChecked());
    EXPECT_EQ(hintOf(w.Panel1), "Dialog-Sounds aktivieren");
    EXPECT_NE(readFile("CDArchiv.ini").find("Enabled=0"), std::string::npos);
    EXPECT_FALSE(sounds.enabled());
    EXPECT_TRUE(sound.clipsLoaded());
    w.SpeedButton1->click();
    EXPECT_EQ(sound.events, (std::vector<std::string>{"load"})) << "loaded once only";
}

// The switch is brought into line with the setting at the page change, not when the window opens.
// Doing so must not count as a click, or the default would be written to the register.
TEST_F(OptionsPage, SoundsOnPutsTheSwitchDownAtThePageChange) {
    registerCatalogues({"Eins"}, kSmallDisc);
    TSearchForm& w = openWindow();
    EXPECT_FALSE(w.SpeedButton1->isChecked()) << "up until the page changes";
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    EXPECT_TRUE(w.SpeedButton1->isChecked());
    EXPECT_EQ(hintOf(w.Panel1), "Dialog-Sounds deaktivieren");
    EXPECT_EQ(readFile("CDArchiv.ini").find("Enabled"), std::string::npos) << "nothing written";
}

TEST_F(OptionsPage, RefusedSoundsWriteShowsTheErrorAndLeavesTheSwitchAsItWas) {
    // A link into a missing folder reads as no file and refuses every write, also for root.
    std::filesystem::create_symlink(path("fehlt/CDArchiv.ini"), path("CDArchiv.ini"));
    TSearchForm& w = openWindow();
    // The unreadable register leaves sounds at their default, which is on. The click below
    // therefore tries to store off.
    ASSERT_TRUE(sounds.enabled());
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    ASSERT_TRUE(w.SpeedButton1->isChecked());

    w.SpeedButton1->click();
    // Fatal on purpose: the next lines index boxes[0], which must exist.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Korvanex 1.0");
    EXPECT_EQ(dialogs.boxes[0].text,
              QString::fromStdString("Kann nicht nach " + path("CDArchiv.ini") +
                                     " schreiben: Datei oder Ordner nicht gefunden."));
    // A click flips a checkable button before its handler can fail, so after the refused write the
    // button has to be set back. Setting, switch and hint must agree again on the old state.
    EXPECT_TRUE(sounds.enabled());
    EXPECT_TRUE(w.SpeedButton1->isChecked());
    EXPECT_EQ(hintOf(w.Panel1), "Dialog-Sounds deaktivieren");
}

// The zip switch lives in the window alone and is never stored, unlike the sounds switch.
TEST_F(OptionsPage, ZipSwitchTogglesOnlyItsHintAndStartsOnEveryTime) {
    TSearchForm& w = openWindow();
    EXPECT_TRUE(w.searchInZip());
    EXPECT_EQ(hintOf(w.Panel2), "Dateisuche in Archiven deaktivieren");
    w.SpeedButton2->click();
    EXPECT_FALSE(w.searchInZip());
    EXPECT_EQ(hintOf(w.Panel2), "Dateisuche in Archiven aktivieren");
    w.SpeedButton2->click();
    EXPECT_EQ(hintOf(w.Panel2), "Dateisuche in Archiven deaktivieren");
    // The third click leaves the switch off (on, off, on, off). Only from that state does the
    // check on the next form prove that nothing was carried over.
    w.SpeedButton2->click();
    EXPECT_EQ(readFile("CDArchiv.ini"), "");

    // The assignment destroys the form held until now, so the check goes through form and not
    // through w.
    form = std::make_unique<TSearchForm>(sounds, editor);
    EXPECT_TRUE(form->searchInZip());
}

// The page holds its two groups where they were drawn, with nothing to scroll.
TEST_F(OptionsPage, HoldsTheTwoSwitchesInPlaceWithoutAScrollBox) {
    TSearchForm& w = openWindow();
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    // Lets pending show and layout events run, so that the geometry read below is the final one.
    QApplication::processEvents();
    EXPECT_TRUE(w.TabSheet2->findChildren<QScrollArea*>().isEmpty());
    // geometry() is relative to the parent, so the rectangles below mean positions on the page
    // only if both panels are its direct children.
    EXPECT_EQ(w.Panel2->parentWidget(), w.TabSheet2);
    EXPECT_EQ(w.Panel1->parentWidget(), w.TabSheet2);
    EXPECT_EQ(w.Panel2->geometry(), QRect(16, 8, 289, 65));
    EXPECT_EQ(w.Panel1->geometry(), QRect(16, 80, 289, 65));
    EXPECT_EQ(w.TabSheet2->findChildren<QToolButton*>().size(), 2);
}

class OptionsMenuTest : public SearchWindowTest {};

// One row per checkable item, so that the tests below treat all of them alike: the key it is
// stored under, the member holding its action, and its menu text.
struct MenuItem {
    const char* key;
    // A pointer to member lets the table exist before any window does; a test binds it to a menu
    // with ->*, as in w.optionsMenu()->*m.item.
    QAction* OptionsMenu::*item;
    const char* text;
};
const MenuItem kMenuItems[] = {
    {"IgnoreCase", &OptionsMenu::IgnoreCase1, "Groß-/Kleinschreibung ignorieren"},
    {"WholeName", &OptionsMenu::WholeName1, "Platzhalter für den ganzen Namen"},
    {"FolderNames", &OptionsMenu::FolderNames1, "Auch Ordnernamen finden"},
    {"OtherArchives", &OptionsMenu::OtherArchives1,
     "Weitere Archive auslesen (7z, RAR, CAB, LZH, TAR, .zip)"},
};

TEST_F(OptionsMenuTest, StandsAfterArchiveWithItsItemsOff) {
    TSearchForm& w = openWindow();
    QStringList menus;
    for (QAction* a : w.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Datei", "&Archive", "&Optionen", "&?"}));
    for (const MenuItem& m : kMenuItems) {
        QAction* item = w.optionsMenu()->*m.item;
        EXPECT_EQ(item->text(), QString::fromUtf8(m.text));
        EXPECT_TRUE(item->isCheckable());
        EXPECT_FALSE(item->isChecked()) << m.key;
    }
    // The search sees the menu through these two calls, so they must agree with the unchecked
    // items.
    EXPECT_EQ(w.optionsMenu()->matchOptions(), MatchOptions{});
    EXPECT_FALSE(w.optionsMenu()->folderNames());
}

// Each click stores the item at once, beside what the register holds, and a new window reads
// it back.
TEST_F(OptionsMenuTest, EveryClickIsStoredAndReadAtTheNextStart) {
    registerCatalogues({"Eins"}, kSmallDisc, "[Sounds]\r\nEnabled=0");
    TSearchForm& w = openWindow();
    // Built once, before the clicks, yet expected to see each change: its reads have to go to the
    // file, not to values kept from construction.
    const ArchiveRegister reg(path("CDArchiv.ini"));
    for (const MenuItem& m : kMenuItems) {
        SCOPED_TRACE(m.key);
        QAction* item = w.optionsMenu()->*m.item;
        // Three triggers per item: on, then off, then on again. The last one leaves the item on
        // for the check with the new form.
        item->trigger();
        EXPECT_TRUE(item->isChecked());
        EXPECT_TRUE(reg.readOptionEnabled(m.key));
        item->trigger();
        EXPECT_FALSE(reg.readOptionEnabled(m.key));
        // Off is written out as a value, such as IgnoreCase=0, and not expressed by dropping the
        // key.
        EXPECT_NE(readFile("CDArchiv.ini").find(std::string(m.key) + "=0"), std::string::npos);
        item->trigger();
    }
    EXPECT_FALSE(reg.ReadSoundsEnabled()) << "the sounds setting beside them stays";
    EXPECT_EQ(reg.LoadArchiveRegister().size(), 1u);

    form = std::make_unique<TSearchForm>(sounds, editor);
    for (const MenuItem& m : kMenuItems)
        EXPECT_TRUE((form->optionsMenu()->*m.item)->isChecked()) << m.key;
    // Of the four items now on, folder names are asked for separately and do not show up in the
    // match options.
    EXPECT_EQ(form->optionsMenu()->matchOptions(),
              (MatchOptions{.ignoreCase = true, .wholeName = true}));
    EXPECT_TRUE(form->optionsMenu()->folderNames());
}

TEST_F(OptionsMenuTest, RefusedWriteShowsTheErrorAndPutsTheItemBack) {
    // A link into a missing folder reads as no file and refuses every write, also for root.
    std::filesystem::create_symlink(path("fehlt/CDArchiv.ini"), path("CDArchiv.ini"));
    TSearchForm& w = openWindow();
    for (const MenuItem& m : kMenuItems) {
        SCOPED_TRACE(m.key);
        // Emptied for each item, so that the count of one below belongs to this item alone.
        dialogs.boxes.clear();
        QAction* item = w.optionsMenu()->*m.item;
        item->trigger();
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].caption, "Korvanex 1.0");
        EXPECT_EQ(dialogs.boxes[0].text,
                  QString::fromStdString("Kann nicht nach " + path("CDArchiv.ini") +
                                         " schreiben: Datei oder Ordner nicht gefunden."));
        // trigger() has already checked the item when the write fails, so it must be unchecked
        // again, or the menu would show a setting that was not stored.
        EXPECT_FALSE(item->isChecked());
    }
    EXPECT_EQ(w.optionsMenu()->matchOptions(), MatchOptions{});
}

// The read-CD window reads the archives switch from the register, so the menu shows what is
// stored when it opens, also after another copy of the program changed it.
TEST_F(OptionsMenuTest, ArchivesItemShowsTheRegisterWhenTheMenuOpens) {
    TSearchForm& w = openWindow();
    // Writes past the open window, as a second copy of the program would. The item stays unchecked
    // until the menu is about to show.
    ArchiveRegister(path("CDArchiv.ini")).writeOtherArchivesEnabled(true);
    EXPECT_FALSE(w.optionsMenu()->OtherArchives1->isChecked());
    // Emitting the signal directly stands for opening the menu and avoids a popup that would wait
    // for input.
    emit w.optionsMenu()->Optionen1->aboutToShow();
    EXPECT_TRUE(w.optionsMenu()->OtherArchives1->isChecked());
}

// The hint shown for SpeedButton2 is the text of the panel around it. Label1 comes last on
// purpose: it follows a control with a hint, so the empty text proves that the old hint is
// cleared.
TEST_F(OptionsPage, PanelHintsShowInTheStatusLine) {
    TSearchForm& w = openWindow();
    Application::instance()->updateHintFor(w.SpeedButton2);
    EXPECT_EQ(w.statusText(1), "Dateisuche in Archiven deaktivieren");
    Application::instance()->updateHintFor(w.ComboBox1);
    EXPECT_EQ(w.statusText(1), "Suche nach Dateiname");
    Application::instance()->updateHintFor(w.BitBtn2);
    EXPECT_EQ(w.statusText(1), "Neue CD-Struktur Einlesen");
    Application::instance()->updateHintFor(w.Label1);
    EXPECT_EQ(w.statusText(1), "");
}

class NotesAndAbout : public SearchWindowTest {};

// The editor must get the name as spelled on disk, because on a file system that respects case
// another spelling would not open.
TEST_F(NotesAndAbout, NotesFileIsFoundWithoutRegardToCaseAndOpenedInTheEditor) {
    writeFile("Hinweise.TXT", "Hinweise\r\n");
    TSearchForm& w = openWindow();
    w.Hinweise1->trigger();
    EXPECT_EQ(editor.opened, (std::vector<QString>{QString::fromStdString(path("Hinweise.TXT"))}));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(NotesAndAbout, MissingNotesFileShowsTheInformationBox) {
    // Fatal if the folder cannot be made: with no entry at all the box would appear too, and the
    // test would say nothing about folders.
    ASSERT_EQ(::mkdir(path("hinweise.txt").c_str(), 0755), 0);  // a folder is no notes file
    TSearchForm& w = openWindow();
    w.Hinweise1Click();
    EXPECT_TRUE(editor.opened.empty());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Information");
    EXPECT_EQ(dialogs.boxes[0].text, "Die Datei hinweise.txt konnte nicht gefunden werden!");
    EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(dialogs.boxes[0].buttons, QList<BoxButton>{BoxButton::Ok});
}

TEST_F(NotesAndAbout, AboutBoxIsBuiltHiddenWithCaptionAndPictures) {
    TAboutForm about(sounds);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8("Über Korvanex v1.5"));
    EXPECT_EQ(about.size(), QSize(296, 159));
    EXPECT_EQ(about.Image2->geometry(), QRect(32, 40, 29, 33));
    EXPECT_EQ(about.Image4->geometry(), QRect(80, 16, 188, 45));
    EXPECT_EQ(about.BitBtn1->geometry(), QRect(96, 128, 105, 25));
    EXPECT_EQ(about.BitBtn1->text(), "OK");
    // Yellow and red are keyed out of the two pictures.
    const QImage picture = about.Image2->pixmap().toImage();
    const QImage logo = about.Image4->pixmap().toImage();
    // The sizes are checked first because reading pixel (0, 0) of an empty image is invalid.
    ASSERT_EQ(picture.size(), QSize(29, 33));
    ASSERT_EQ(logo.size(), QSize(188, 45));
    // The mask drops the alpha byte, so the comparison is on colour alone.
    EXPECT_NE(picture.pixel(0, 0) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_NE(logo.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(picture.pixel(0, 0), logo.pixel(0, 0)) << "both show the button face";
    // Text lines are centred on the logo.
    ASSERT_FALSE(about.textLines.isEmpty());
    // One pixel of difference is allowed because QRect::center() rounds to whole pixels: the logo
    // spans x 80 to 267, whose middle 173.5 becomes 173.
    for (const QLabel* line : about.textLines)
        EXPECT_LE(std::abs(line->geometry().center().x() - about.Image4->geometry().center().x()),
                  1);
}

TEST_F(NotesAndAbout, InfoShowsTheBoxNotModalAndEveryActivationPlaysItsClip) {
    TSearchForm& w = openWindow();
    TAboutForm about(sounds);
    w.setAboutForm(&about);
    // Drops whatever opening the window recorded, so the final list holds the clips of the about
    // box alone.
    sound.events.clear();

    // Two rounds show that the clip belongs to the activation and not to the first showing of the
    // box.
    for (int shown = 1; shown <= 2; ++shown) {
        w.Info->trigger();
        // Where the platform does not activate a shown window itself, do what a window
        // manager would.
        if (!QTest::qWaitFor([&] { return about.isActiveWindow(); }, 300))
            QApplication::setActiveWindow(&about);
        EXPECT_TRUE(about.isActiveWindow());
        EXPECT_TRUE(about.isVisible());
        EXPECT_FALSE(about.isModal());
        about.BitBtn1->click();
        EXPECT_FALSE(about.isVisible());
        // Delivers the events of hiding the box before the next round, so that showing it again
        // counts as a new activation.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(sound.events, (std::vector<std::string>{"about", "about"}));
}

TEST_F(NotesAndAbout, DoubleClickOnThePictureShowsTheBoxOnlyWhileNoSearchRuns) {
    registerCatalogues({"Eins"}, kSmallDisc);
    TSearchForm& w = openWindow();
    w.setEventInterval(std::chrono::microseconds(0));
    TAboutForm about(sounds);
    w.setAboutForm(&about);

    bool triedDuringRun = false;
    QTimer probe;
    // With interval 0 the probe fires whenever the event loop runs, so it gets its turn during the
    // search only if BitBtn1Click processes events.
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (w.searching() && !triedDuringRun) {
            // Set before the double click, so that events handled inside it cannot start a second
            // attempt.
            triedDuringRun = true;
            QTest::mouseDClick(w.Image1, Qt::LeftButton);
        }
    });
    probe.start();
    w.BitBtn1Click();
    probe.stop();
    // Guards the next check, which would also pass if no double click had been tried during the
    // search.
    EXPECT_TRUE(triedDuringRun);
    EXPECT_FALSE(about.isVisible());

    // The same gesture now works, so the earlier refusal was due to the running search.
    QTest::mouseDClick(w.Image1, Qt::LeftButton);
    EXPECT_TRUE(about.isVisible());
}

}  // namespace
}  // namespace korvanex::testing
