/*
 * Checks the file functions that take a path in any letter case: telling what a path is, removing
 * a file and changing the current folder. It also checks where programs get installed, which
 * depends on the user and on HOME. The current folder and HOME belong to the whole process, so the
 * tests that change them put them back at the end.
 */
#include "platform/fs/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

TEST(FileSystem, NamesAreFoundWithoutRegardToCase) {
    TempDir dir;
    dir.write("Ordner/Hinweise.txt");
    // The link's target does not exist. fileKind() follows the link and reports Missing, while
    // pathExists() asks about the link itself and says yes.
    std::filesystem::create_symlink("nirgendwo", dir / "Ordner/Link");
    ASSERT_EQ(::mkfifo((dir / "Pipe").c_str(), 0644), 0);

    struct Row {
        std::string path;
        FileKind kind;
        bool exists;
    };
    const Row rows[] = {
        {dir / "ordner/HINWEISE.TXT", FileKind::File, true},
        {dir / "ORDNER", FileKind::Folder, true},
        {dir / "pipe", FileKind::Other, true},
        {dir / "ordner/link", FileKind::Missing, true},  // a link that leads nowhere is there
        {dir / "ordner/fehlt.txt", FileKind::Missing, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(fileKind(row.path), row.kind) << row.path;
        EXPECT_EQ(pathExists(row.path), row.exists) << row.path;
    }

    EXPECT_TRUE(removeFile(dir / "ORDNER/hinweise.txt"));
    EXPECT_FALSE(fileExists(dir / "Ordner/Hinweise.txt"));
    // errno is cleared first, so the ENOENT below must come from this second removal.
    errno = 0;
    EXPECT_FALSE(removeFile(dir / "ordner/hinweise.txt"));
    EXPECT_EQ(errno, ENOENT);
}

TEST(FileSystem, CurrentFolderFollowsChangesInAnyCase) {
    TempDir dir;
    const std::string folder = dir.mkdir("Ziel");
    const std::string before = currentFolder();
    ASSERT_TRUE(setCurrentFolder(dir / "ZIEL"));
    EXPECT_EQ(currentFolder(), folder);
    // A failed change must leave the current folder where it was.
    EXPECT_FALSE(setCurrentFolder(dir / "fehlt"));
    EXPECT_EQ(currentFolder(), folder);
    ASSERT_TRUE(setCurrentFolder(before));
}

// Root installs below /opt, everyone else into the home folder, which $HOME names first.
TEST(FileSystem, ProgramFilesFolderIsOptForRootAndTheHomeFolderOtherwise) {
    const char* saved = std::getenv("HOME");
    // The value is copied because setenv() may invalidate the pointer that getenv() returned.
    const std::optional<std::string> home =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("HOME", "/home/anna", 1);
    EXPECT_EQ(homeFolder(), "/home/anna");
    EXPECT_EQ(programFilesFolder(), ::geteuid() == 0 ? "/opt" : "/home/anna");
    // Run as root, the line above covers "/opt" alone, and this call covers the other answer.
    const int asNobody =
        runUnprivileged([] { return programFilesFolder() == "/home/anna" ? 0 : 1; });
    EXPECT_EQ(asNobody, 0);
    if (home)
        ::setenv("HOME", home->c_str(), 1);
    else
        ::unsetenv("HOME");
}

}  // namespace
}  // namespace korvanex::testing
