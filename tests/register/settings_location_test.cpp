#include "register/settings_location.h"

#include <gtest/gtest.h>

#include "platform/fs/program_folder.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

// The register is CDArchiv.ini beside the program; a copy that wrote it as cdarchiv.ini (or a
// file carried over from a system without letter case) is the same register.
TEST(SettingsLocation, TheRegisterBesideTheProgramIsFoundInAnyCase) {
    testing::TempDir dir;
    setProgramFolderForTesting(dir.path());
    EXPECT_EQ(dataFolder(), dir.path());
    EXPECT_EQ(settingsFilePath(), dir / "CDArchiv.ini") << "missing: named as written";
    dir.write("cdarchiv.INI", "[CDNames]\r\n");
    EXPECT_EQ(settingsFilePath(), dir / "cdarchiv.INI");
    dir.write("CDArchiv.ini", "[CDNames]\r\n");
    EXPECT_EQ(settingsFilePath(), dir / "CDArchiv.ini") << "the exact name wins";
    setProgramFolderForTesting("/");
    EXPECT_EQ(settingsFilePath(), "/CDArchiv.ini");
}

}  // namespace
}  // namespace korvanex::testing
