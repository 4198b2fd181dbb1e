#pragma once

// What the wizard tests share: a drive table of their choosing, scripted boxes, a fake
// keyboard, and a wizard started in a temporary folder of its own that installs below
// another ("Programme").
#include <gtest/gtest.h>

#include <QPointer>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "fake_keyboard.h"
#include "platform/drives/drive_table.h"
#include "platform/ui/dialogs.h"
#include "setup/backdrop.h"
#include "setup/wizard.h"
#include "setup_fixture.h"
#include "support/scripted_dialogs.h"

namespace korvanex::testing {

// A drive table that answers with whatever list the test put in.
class FakeDrives : public DriveTable {
public:
    std::vector<Drive> drives() override { return list; }
    std::vector<Drive> list;
};

// The fixture for ::testing::Test or ::testing::TestWithParam<T> (pass it as Base). SetUp
// enters the start folder, sets the program files folder and hands the drive table and the
// boxes to the program; TearDown deletes the windows and takes all of that back.
template <class Base>
class WizardTestBase : public Base {
protected:
    // `startFolder` is made below the temporary folder and entered; empty enters the
    // temporary folder itself.
    explicit WizardTestBase(std::string startFolder = "start")
        : m_startFolder(std::move(startFolder)) {}

    void SetUp() override {
        ASSERT_NE(::getcwd(savedCwd, sizeof savedCwd), nullptr);
        start = m_startFolder.empty() ? dir.path() : dir.mkdir(m_startFolder);
        ASSERT_EQ(::chdir(start.c_str()), 0);
        programFiles = dir.mkdir("Programme");
        setProgramFilesDirForTesting(programFiles);
        setDriveTable(&drives);
        setDialogs(&boxes);
    }

    void TearDown() override {
        deleteWindows();
        setDialogs(nullptr);
        setDriveTable(nullptr);
        setProgramFilesDirForTesting(std::nullopt);
        ASSERT_EQ(::chdir(savedCwd), 0);
    }

    void createWizard() {
        backdrop = new TForm1(keyboard);
        wizard = new TForm2(*backdrop);
        wizard->show();
    }

    // Deletes the wizard and the backdrop that are still there.
    void deleteWindows() {
        delete wizard.data();
        delete backdrop.data();
    }

    char savedCwd[4096];
    TempFolder dir;
    std::string start, programFiles;
    FakeDrives drives;
    ScriptedDialogs boxes{ScriptedDialogs::Unscripted::Default};
    FakeKeyboard keyboard;
    QPointer<TForm1> backdrop;
    QPointer<TForm2> wizard;

private:
    std::string m_startFolder;
};

using WizardFixture = WizardTestBase<::testing::Test>;

}  // namespace korvanex::testing
