#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fs/data_folder.h"
#include "platform/fs/program_folder.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A program folder and a home folder of their own; HOME points at the latter.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        program = dir.mkdir("program");
        home = dir.mkdir("home");
        out = dir.mkdir("out");
        giveToUnprivileged(home);
        giveToUnprivileged(out);
        savedProgram = programFolder();
        setProgramFolderForTesting(program);
        ::setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override {
        setProgramFolderForTesting(savedProgram);
        restore("HOME", savedHome);
        restore("XDG_DATA_HOME", savedXdg);
    }

    // dataFolder() as a user who may not write to the program folder: the folder is
    // write-protected, and as root the call runs as "nobody".
    std::string dataFolderWithReadOnlyProgramFolder() {
        ::chmod(program.c_str(), 0555);
        const std::string answer = out + "/answer";
        const int result = runUnprivileged([&] {
            writeFile(answer, dataFolder());
            return 0;
        });
        ::chmod(program.c_str(), 0755);
        EXPECT_EQ(result, 0);
        return readFile(answer);
    }

    TempDir dir{"korvanex-data-folder", 0755};
    std::string program, home, out, savedProgram;
    const std::optional<std::string> savedHome = environment("HOME");
    const std::optional<std::string> savedXdg = environment("XDG_DATA_HOME");
};

TEST_F(DataFolderTest, WritableProgramFolderIsUsedInPlace) {
    dir.write("program/CDArchiv.ini", "[CDNames]\nCDName1=Alpha\n");
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    EXPECT_EQ(dataFolder(), program);
    // Nothing is made for a folder that is not used.
    EXPECT_FALSE(fileExists(home + "/data"));
    EXPECT_FALSE(fileExists(home + "/.local"));
}

TEST_F(DataFolderTest, ReadOnlyProgramFolderFallsBackToPerUserFolder) {
    struct Row {
        const char* name;
        std::optional<std::string> xdg;  // nullopt: unset
        std::string expected;            // below the home folder
        std::string firstCreated;        // the outermost folder that had to be made
    };
    const Row rows[] = {
        {"absolute XDG_DATA_HOME", home + "/data", "/data/Korvanex", "/data"},
        {"no XDG_DATA_HOME", std::nullopt, "/.local/share/Korvanex", "/.local"},
        {"empty XDG_DATA_HOME", "", "/.local/share/Korvanex", "/.local"},
        {"relative XDG_DATA_HOME", "data", "/.local/share/Korvanex", "/.local"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restore("XDG_DATA_HOME", row.xdg);
        const std::string expected = home + row.expected;
        EXPECT_EQ(userDataFolder(), expected);
        EXPECT_EQ(dataFolderWithReadOnlyProgramFolder(), expected);
        // Created at once with its parents, private to the user.
        EXPECT_TRUE(isFolder(expected));
        struct stat st {};
        ::stat(expected.c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // A second call finds it in place.
        EXPECT_EQ(dataFolderWithReadOnlyProgramFolder(), expected);
        std::filesystem::remove_all(home + row.firstCreated);
    }
}

TEST_F(DataFolderTest, PerUserFolderThatCannotBeMadeIsStillNamed) {
    ::unsetenv("XDG_DATA_HOME");
    ::chmod(home.c_str(), 0555);
    const std::string answer = dataFolderWithReadOnlyProgramFolder();
    ::chmod(home.c_str(), 0755);
    // The first write into it reports the failure with this path.
    EXPECT_EQ(answer, home + "/.local/share/Korvanex");
    EXPECT_FALSE(fileExists(home + "/.local"));
}

TEST(NotesFileTest, ProgramFolderFirstThenInstalledDataFolder) {
    // The package's own folder is the last resort; where it is installed it answers instead
    // of the missing file's name.
    const std::string system = "/usr/share/korvanex/hinweise.txt";
    struct Row {
        const char* name;
        std::vector<std::string> files;  // below the temporary root
        std::string expected;            // below the temporary root, or the system file
    };
    const Row rows[] = {
        {"program folder, other letter case",
         {"usr/bin/Hinweise.txt", "usr/share/korvanex/hinweise.txt"},
         "usr/bin/Hinweise.txt"},
        {"installed beside the program",
         {"usr/share/korvanex/HINWEISE.TXT"},
         "usr/share/korvanex/HINWEISE.TXT"},
        {"nowhere", {}, fileExists(system) ? system : "usr/bin/hinweise.txt"},
    };
    const std::string saved = programFolder();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TempDir root("korvanex-notes");
        root.mkdir("usr/bin");
        for (const std::string& file : row.files)
            root.write(file, "Hinweise");
        setProgramFolderForTesting(root / "usr/bin");
        const std::string expected =
            row.expected.front() == '/' ? row.expected : root / row.expected;
        EXPECT_EQ(notesFilePath(), expected);
    }
    setProgramFolderForTesting(saved);
}

}  // namespace
}  // namespace korvanex::testing
