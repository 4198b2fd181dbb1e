#include "fixture.h"

#include "platform/ui/application.h"
#include "register/archive_register.h"
#include "search_window/about_box.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

#include <filesystem>

namespace korvanex::uitest {
namespace {

const std::vector<Line> kSmallDisc{{0x02, "D:\\"}, {0x01, "readme.txt"}};

class OptionsPage : public SearchWindowTest {};

TEST_F(OptionsPage, SoundsOffInTheRegisterShowsTheSwitchUpAndAClickTurnsThemOn) {
    registerCatalogues({"Eins"}, kSmallDisc, "[Sounds]\r\nEnabled=0");
    TSearchForm& w = openWindow();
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
    w.BitBtn1Click();
    EXPECT_EQ(sound.events, (std::vector<std::string>{"load", "open", "stop"}));
}

// Off, a switch is up with its glyph in colour as when on: a grey glyph reads as disabled.
TEST_F(OptionsPage, ASwitchThatIsOffKeepsItsColours) {
    TSearchForm& w = openWindow();
    for (QToolButton* button : {w.SpeedButton2, w.SpeedButton3}) {
        SCOPED_TRACE(button->objectName().toStdString());
        button->setChecked(false);
        ASSERT_TRUE(button->isEnabled());
        const QImage off =
            button->icon().pixmap(button->iconSize(), QIcon::Normal, QIcon::Off).toImage();
        const QImage on =
            button->icon().pixmap(button->iconSize(), QIcon::Normal, QIcon::On).toImage();
        int coloured = 0;
        for (int y = 0; y < off.height(); ++y)
            for (int x = 0; x < off.width(); ++x)
                coloured +=
                    QColor(off.pixel(x, y)).hsvSaturation() > 60 && qAlpha(off.pixel(x, y)) > 128;
        EXPECT_GT(coloured, 20);
        EXPECT_EQ(off, on);
    }
}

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
    ASSERT_TRUE(sounds.enabled());
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    ASSERT_TRUE(w.SpeedButton1->isChecked());

    w.SpeedButton1->click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Korvanex 1.0");
    EXPECT_EQ(dialogs.boxes[0].text,
              QString::fromStdString("Kann nicht nach " + path("CDArchiv.ini") + " schreiben."));
    EXPECT_TRUE(sounds.enabled());
    EXPECT_TRUE(w.SpeedButton1->isChecked());
    EXPECT_EQ(hintOf(w.Panel1), "Dialog-Sounds deaktivieren");
}

TEST_F(OptionsPage, ZipSwitchTogglesOnlyItsHintAndStartsOnEveryTime) {
    TSearchForm& w = openWindow();
    EXPECT_TRUE(w.searchInZip());
    EXPECT_EQ(hintOf(w.Panel2), "Dateisuche in Archiven deaktivieren");
    w.SpeedButton2->click();
    EXPECT_FALSE(w.searchInZip());
    EXPECT_EQ(hintOf(w.Panel2), "Dateisuche in Archiven aktivieren");
    w.SpeedButton2->click();
    EXPECT_EQ(hintOf(w.Panel2), "Dateisuche in Archiven deaktivieren");
    w.SpeedButton2->click();
    EXPECT_EQ(readFile("CDArchiv.ini"), "");

    form = std::make_unique<TSearchForm>(sounds, editor);
    EXPECT_TRUE(form->searchInZip());
}

TEST_F(OptionsPage, ArchivesSwitchStartsOffStoresEveryClickAndShowsTheRegister) {
    registerCatalogues({"Eins"}, kSmallDisc, "[Sounds]\r\nEnabled=0");
    TSearchForm& w = openWindow();
    EXPECT_EQ(w.Label7->text(), "Weitere Archive auslesen (7z, RAR, CAB, LZH, TAR, .zip)");
    EXPECT_FALSE(w.SpeedButton3->isChecked());
    EXPECT_EQ(hintOf(w.Panel3), "Weitere Archive auslesen");

    w.SpeedButton3->click();
    EXPECT_TRUE(w.SpeedButton3->isChecked());
    EXPECT_EQ(hintOf(w.Panel3), "Weitere Archive nicht mehr auslesen");
    const ArchiveRegister reg(path("CDArchiv.ini"));
    EXPECT_TRUE(reg.ReadOtherArchivesEnabled());
    EXPECT_FALSE(reg.ReadSoundsEnabled()) << "the sounds setting beside it stays";
    w.SpeedButton3->click();
    EXPECT_FALSE(reg.ReadOtherArchivesEnabled());

    // Another copy of the program switched it on: the page shows it when it is turned to.
    reg.WriteOtherArchivesEnabled(true);
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    EXPECT_TRUE(w.SpeedButton3->isChecked());
    form = std::make_unique<TSearchForm>(sounds, editor);
    EXPECT_TRUE(form->SpeedButton3->isChecked());
}

TEST_F(OptionsPage, RefusedArchivesWriteShowsTheErrorAndLeavesTheSwitchAsItWas) {
    // A link into a missing folder reads as no file and refuses every write, also for root.
    std::filesystem::create_symlink(path("fehlt/CDArchiv.ini"), path("CDArchiv.ini"));
    TSearchForm& w = openWindow();
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text,
              QString::fromStdString("Kann nicht nach " + path("CDArchiv.ini") + " schreiben."));
    EXPECT_FALSE(w.SpeedButton3->isChecked());
    EXPECT_EQ(hintOf(w.Panel3), "Weitere Archive auslesen");
}

TEST_F(OptionsPage, TheFirstTwoGroupsStayInPlaceAndTheThirdScrollsIntoView) {
    TSearchForm& w = openWindow();
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    QApplication::processEvents();
    const auto onPage = [&](QWidget* panel) {
        return QRect(panel->mapTo(w.TabSheet2, QPoint(0, 0)), panel->size());
    };
    EXPECT_EQ(onPage(w.Panel2), QRect(16, 8, 289, 65));
    EXPECT_EQ(onPage(w.Panel1), QRect(16, 80, 289, 65));
    QScrollBar* bar = w.ScrollBox1->verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    const QRect shown(QPoint(0, 0), w.ScrollBox1->viewport()->size());
    EXPECT_TRUE(shown.contains(
        QRect(w.Panel3->mapTo(w.ScrollBox1->viewport(), QPoint(0, 0)), w.Panel3->size())))
        << "viewport " << shown.height() << ", box " << w.OptionsBox1->height();
}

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

TEST_F(NotesAndAbout, NotesFileIsFoundWithoutRegardToCaseAndOpenedInTheEditor) {
    writeFile("Hinweise.TXT", "Hinweise\r\n");
    TSearchForm& w = openWindow();
    w.Hinweise1->trigger();
    EXPECT_EQ(editor.opened, (std::vector<QString>{QString::fromStdString(path("Hinweise.TXT"))}));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(NotesAndAbout, MissingNotesFileShowsTheInformationBox) {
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
    ASSERT_EQ(picture.size(), QSize(29, 33));
    ASSERT_EQ(logo.size(), QSize(188, 45));
    EXPECT_NE(picture.pixel(0, 0) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_NE(logo.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(picture.pixel(0, 0), logo.pixel(0, 0)) << "both show the button face";
    // Text lines are centred on the logo.
    ASSERT_FALSE(about.TextLines.isEmpty());
    for (const QLabel* line : about.TextLines)
        EXPECT_LE(std::abs(line->geometry().center().x() - about.Image4->geometry().center().x()),
                  1);
}

TEST_F(NotesAndAbout, InfoShowsTheBoxNotModalAndEveryActivationPlaysItsClip) {
    TSearchForm& w = openWindow();
    TAboutForm about(sounds);
    w.setAboutForm(&about);
    sound.events.clear();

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
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (w.searching() && !triedDuringRun) {
            triedDuringRun = true;
            QTest::mouseDClick(w.Image1, Qt::LeftButton);
        }
    });
    probe.start();
    w.BitBtn1Click();
    probe.stop();
    EXPECT_TRUE(triedDuringRun);
    EXPECT_FALSE(about.isVisible());

    QTest::mouseDClick(w.Image1, Qt::LeftButton);
    EXPECT_TRUE(about.isVisible());
}

}  // namespace
}  // namespace korvanex::uitest
