// The wizard's pages as the user reads them: every heading and text on its page, the order in
// which Tab visits the three buttons, and a licence file that cannot be read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include <unistd.h>

#include <string>
#include <vector>

#include "wizard_fixture.h"

namespace korvanex::testing {
namespace {

// A wizard started in an empty folder of its own, installing into another.
class WizardPagesTest : public testing::WizardFixture {
protected:
    // A fatal assertion in the base SetUp only leaves that function. The wrapper makes this one
    // stop too, so that no test goes on with a folder that was not entered.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testing::WizardFixture::SetUp());
        drives.list = {{'C', DriveType::Fixed, "/", "", ""}};
    }
};

// Every text a page shows, in no particular order: labels, check boxes, group box titles.
QStringList textsOn(const QWidget* page) {
    // findChildren goes down through all levels, so texts inside a group box count for the page as
    // well. Visibility is not asked for, which lets a page be read while another one is showing.
    QStringList texts;
    for (const QWidget* child : page->findChildren<QWidget*>()) {
        // A label without text is left out, so one that is filled only later needs no entry in the
        // table. Check boxes and group boxes are added even when their text is empty.
        if (const auto* label = qobject_cast<const QLabel*>(child);
            label && !label->text().isEmpty())
            texts << label->text();
        else if (const auto* box = qobject_cast<const QCheckBox*>(child))
            texts << box->text();
        else if (const auto* group = qobject_cast<const QGroupBox*>(child))
            texts << group->title();
    }
    // Children come in the order of the widget tree. The caller sorts its expected list the same
    // way, so only the set of texts and their number matter.
    texts.sort();
    return texts;
}

// The panel is the object name that findChild looks up. The heading stands apart from the other
// texts because its font is checked too.
struct PageTexts {
    const char* panel;
    const char* heading;
    std::vector<const char*> others;
};

// Both lists are compared whole and character for character: a text missing here fails the test
// just as a missing label does, and the space at the end of "Installationsverzeichnis : " counts.
const std::vector<PageTexts> kPages = {
    {"Panel1",
     "Wilkommen!",
     {"Willkommen beim der Installation von Korvanex 1.5. Das Setup wird Korvanex 1.5 auf ihrem "
      "PC installieren.",
      "Es wird empfohlen, vor der Installation alle anderen aktiven Programme zu beenden. Drücken "
      "sie Strg+Esc um zu anderen Programmen zu wechseln. Speichern sie wichtige Daten und beenden "
      "sie dann jedes Programm.",
      "Drücken Sie auf Weiter, wenn Sie soweit sind."}},
    {"Panel3",
     "Lizenzvereinbarung",
     {"Bitte lesen Sie die folgende Lizenzvereinbarung aufmerksam. Wenn Sie die Bedingungen "
      "akzeptieren, bestätigen Sie dies durch drücken der Weiter Taste."}},
    {"Panel4",
     "Optionen",
     {"Passen Sie die Installation der Software individuell an, indem Sie Installations-Optionen "
      "aktivieren oder deaktivieren.",
      "Programmgruppe im Startmenü einrichten"}},
    {"Panel5",
     "Installationsverzeichnis",
     {"Wählen Sie das Verzeichnis, in das die Software installiert werden soll."}},
    {"Panel6",
     "Installation Starten",
     {"Überprüfen Sie die unten aufgelisteten Einstellungen. Wenn alles korrekt ist, drücken Sie "
      "auf Weiter, um die Software zu installieren.",
      "Einstellungen", "Installationsverzeichnis : ", "Programmgruppe einrichten"}},
    {"Panel7",
     "Installiere ...",
     {"Die Software wird nun auf Ihrem PC installiert - Bitte haben Sie einen Augenblick "
      "geduld ...",
      "Programmdateien ...", "Verknüpfungen ..."}},
    {"Panel8",
     "Installation abgeschlossen!",
     {"Danke, daß Sie sich für eines unserer Produkte entschieden haben.",
      "Die Software wurde auf Ihrem Computer installiert. Es wird empfohlen, das System neu zu "
      "starten."}},
};

TEST_F(WizardPagesTest, EveryPageShowsItsHeadingAndTextsVerbatim) {
    // One wizard serves all seven rows without a click, since hidden pages are found by name as
    // well.
    createWizard();
    for (const PageTexts& row : kPages) {
        SCOPED_TRACE(row.panel);
        const auto* page = wizard->findChild<QWidget*>(row.panel);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->geometry(), QRect(8, 8, 425, 262));

        QStringList expected{QString::fromUtf8(row.heading)};
        for (const char* text : row.others)
            expected << QString::fromUtf8(text);
        expected.sort();
        EXPECT_EQ(textsOn(page), expected);

        // The heading is the one bold text at 10 points (13 pixels).
        const QLabel* heading = nullptr;
        // If two labels carried the heading, the last would win here, but the comparison above
        // would already have reported the extra text.
        for (const QLabel* label : page->findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8(row.heading))
                heading = label;
        ASSERT_NE(heading, nullptr);
        EXPECT_TRUE(heading->font().bold());
        // At 96 dpi 10 points are 10 * 96 / 72 = 13.3 pixels. pixelSize() gives -1 for a font set
        // in points, so the size has to be set in pixels.
        EXPECT_EQ(heading->font().pixelSize(), 13);
    }
}

TEST_F(WizardPagesTest, TabVisitsNextThenBackThenCancel) {
    createWizard();
    wizard->activateWindow();
    // No window manager answers the activation request on the offscreen platform, so the active
    // window is set directly. The events that follow have to be processed before the focus is
    // read.
    QApplication::setActiveWindow(wizard);
    QApplication::processEvents();
    // On the welcome page nothing else takes the focus, so the next button has it.
    EXPECT_EQ(QApplication::focusWidget(), wizard->Button3);

    std::vector<QWidget*> buttons;
    QWidget* widget = wizard->Button3;
    // The focus chain is a ring through the widgets of the window, so the walk ends where it
    // began. The test comes after the body because it would already be false at the start; widgets
    // other than the three buttons are passed over.
    do {
        if (widget == wizard->Button1 || widget == wizard->Button2 || widget == wizard->Button3)
            buttons.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != wizard->Button3);
    EXPECT_EQ(buttons, (std::vector<QWidget*>{wizard->Button3, wizard->Button2, wizard->Button1}));
    for (QPushButton* button : {wizard->Button2, wizard->Button3, wizard->Button1}) {
        EXPECT_EQ(button->y(), 277);
        EXPECT_EQ(button->size(), QSize(73, 25));
    }
    // With a width of 73, the back button reaches to 192 + 73 = 265 and overlaps the next button
    // by one pixel. The next button ends at 337, which leaves 23 pixels before the cancel button.
    EXPECT_EQ(wizard->Button2->x(), 192);
    EXPECT_EQ(wizard->Button3->x(), 264);
    EXPECT_EQ(wizard->Button1->x(), 360);
}

TEST_F(WizardPagesTest, ALicenceThatCannotBeReadLeavesTheBuiltInLines) {
    // A folder of that name opens like a file, and reading it fails.
    dir.mkdir("start/lizenz.txt");
    // The folder has to exist before this call, because the licence text is already in place when
    // the wizard has been built. The outcome is the same as with no licence at all: built-in lines
    // and no error box.
    createWizard();
    EXPECT_EQ(wizard->Memo1->toPlainText(),
              "NUTZUNGSBEDINGUNGEN\n\nKonnte die Datei \"Lizenz.txt\" nicht finden! Bitte \n"
              "besorgen Sie sich eine neue, vollständige \nInstallationsversion!");
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace korvanex::testing
