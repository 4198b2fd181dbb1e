// The wizard after its error boxes: a box takes the activation while it is shown, and without
// a window manager nothing hands it back when the box goes. The wizard takes it back itself,
// so that its mnemonics (Alt+W, Alt+Z, Alt+A) work again instead of typing letters into the
// folder field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <functional>

#include "setup/folder_controls.h"
#include "wizard_fixture.h"

namespace korvanex::testing {
namespace {

struct BoxCase {
    const char* name;
    const char* text;  // how the box's text begins
    std::function<void(TForm2&, const std::string&)>
        onFolderPage;  // in folder  // what the user does there
};

std::ostream& operator<<(std::ostream& out, const BoxCase& c) {
    return out << c.name;
}

// Started in the temporary folder itself rather than a folder below it.
class WizardFocusTest : public testing::WizardTestBase<::testing::TestWithParam<BoxCase>> {
protected:
    WizardFocusTest() : WizardTestBase("") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WizardTestBase::SetUp());
        dir.write("Datei", "a file where a folder should be");
        drives.list = {{'C', DriveType::Fixed, "/", "", ""}, {'E', DriveType::CdRom, "", "", ""}};
        // A real box takes the activation, and without a window manager nothing gives it
        // back when the box closes: here it stays with another window.
        boxes.whileBoxShown = [this] {
            elsewhere.show();
            elsewhere.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        };
    }

    QWidget elsewhere;
};

TEST_P(WizardFocusTest, TheWizardIsActiveAgainAfterTheBox) {
    backdrop = new TForm1(keyboard);
    wizard = new TForm2(*backdrop);
    wizard->show();
    wizard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(wizard->Button3, Qt::LeftButton);
    ASSERT_TRUE(wizard->Panel5->isVisible());

    GetParam().onFolderPage(*wizard, dir.path());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(GetParam().text))
        << boxes.boxes[0].text.toStdString();

    // Activation arrives through the event loop.
    QDeadlineTimer deadline(2000);
    while (!wizard->isActiveWindow() && !deadline.hasExpired())
        QTest::qWait(10);
    ASSERT_TRUE(wizard->isActiveWindow());
    // Alt+Z presses the back button again rather than typing into the field.
    const QString typed = wizard->Edit1->text();
    QTest::keyClick(wizard->Edit1, Qt::Key_Z, Qt::AltModifier);
    // A mnemonic presses its button with a short animation.
    QTest::qWait(300);
    EXPECT_TRUE(wizard->Panel4->isVisible());
    EXPECT_EQ(wizard->Edit1->text(), typed);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, WizardFocusTest,
    ::testing::Values(BoxCase{"FolderNotCreated", "Das Verzeichnis konnte nicht erstellt werden!",
                              [](TForm2& w, const std::string& folder) {
                                  w.Edit1->setFocus();
                                  w.Edit1->setText(
                                      QString::fromStdString(folder + "/Datei/Korvanex"));
                                  QTest::mouseClick(w.Button3, Qt::LeftButton);
                              }},
                      BoxCase{"DriveNotReady", "Das Laufwerk E: ist nicht bereit!",
                              [](TForm2& w, const std::string&) {
                                  w.DriveComboBox1->setCurrentIndex(1);
                                  emit w.DriveComboBox1->activated(1);
                              }},
                      BoxCase{"FolderNotEntered", "Das Verzeichnis /",
                              [](TForm2& w, const std::string&) {
                                  // A subfolder that went away after the list was filled.
                                  DirectoryListBox* list = w.DirectoryListBox1;
                                  auto* gone = new QListWidgetItem(QStringLiteral("  weg"), list);
                                  const QString path = list->directory() + QStringLiteral("/weg");
                                  gone->setData(Qt::UserRole, path);
                                  emit list->itemActivated(gone);
                              }}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvanex::testing
