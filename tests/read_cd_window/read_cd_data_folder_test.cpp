// Where a read CD is saved when the user may not write to the program folder, as after a
// package installation: the catalogue and the register go to the per-user folder.

#include <sys/stat.h>

#include <cstdlib>

#include "platform/fs/case_path.h"
#include "read_cd_fixture.h"
#include "support/child_process.h"

namespace korvanex::testing {
namespace {

using testing::ReadCdTest;

class ReadCdDataFolderTest : public ReadCdTest {
protected:
    void SetUp() override {
        ReadCdTest::SetUp();
        m_home = m_dir.mkdir("home");
        testing::giveToUnprivileged(m_home);
        ::chmod(m_dir.path().c_str(), 0755);
        if (const char* home = std::getenv("HOME"))
            m_savedHome = home;
        ::setenv("HOME", m_home.c_str(), 1);
        if (const char* xdg = std::getenv("XDG_DATA_HOME"))
            m_savedXdg = xdg;
        ::unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        ::setenv("HOME", m_savedHome.c_str(), 1);
        if (!m_savedXdg.empty())
            ::setenv("XDG_DATA_HOME", m_savedXdg.c_str(), 1);
        ReadCdTest::TearDown();
    }

    std::string m_home, m_savedHome, m_savedXdg;
};

TEST_F(ReadCdDataFolderTest, ReadOnlyProgramFolderSavesIntoThePerUserFolder) {
    setDiscs({{'D', "disc", "MyDisc"}});
    m_dir.write("disc/README.TXT", "r");
    ::chmod(m_program.c_str(), 0555);
    // As root the window runs as "nobody", for whom the program folder is read-only too.
    const int result = testing::runUnprivileged([this] {
        open();
        click(window().BitBtn1);
        if (!window().saveMode())
            return 1;
        click(window().BitBtn1);
        return window().isVisible() ? 2 : 0;
    });
    ::chmod(m_program.c_str(), 0755);
    EXPECT_EQ(result, 0) << "1: no save mode, 2: the save failed";

    const std::string folder = m_home + "/.local/share/Korvanex";
    const std::string catalogue = folder + "/MYDISC.qmv";
    EXPECT_EQ(testing::readFile(catalogue),
              catalogueBytes({testing::folder("D:\\"), testing::file("readme.txt")}));
    const std::vector<RegisterEntry> entries =
        ArchiveRegister(folder + "/CDArchiv.ini").LoadArchiveRegister();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Description, "MYDISC");
    EXPECT_EQ(resolvePathCase(entries[0].CatalogPath), catalogue);
    EXPECT_TRUE(std::filesystem::is_empty(m_program)) << "nothing written beside the program";
}

}  // namespace
}  // namespace korvanex::testing
