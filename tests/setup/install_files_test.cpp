// Expanding and copying the installation files, and creating the target folder chain, on
// real files in temporary folders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "setup/install_files.h"
#include "setup_fixture.h"

namespace korvanex::testing {
namespace {

using testing::TempFolder;

// The starting values differ from every expected result: a maximum of 98 or a position of 0 can
// only come from installFiles.
struct CountingDisplay : ProgressDisplay {
    int max = 100, pos = -1;
    int maximum() const override { return max; }
    void setMaximum(int m) override { max = m; }
    int position() const override { return pos; }
    void setPosition(int p) override { pos = p; }
};

// An installer folder holding the three payload files.
class InstallFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Folder names carry their slash, since file names are appended to them directly.
        source = dir.mkdir("cd") + "/";
        target = dir.mkdir("target") + "/";
        program = "#!/bin/sh\necho Korvanex\n" + testing::sampleBytes(30000, 5);
        notes = "Hinweise zu Korvanex\r\n";
        licence = "LIZENZVEREINBARUNG\r\n";
        // The originals lie in "stage", outside the source folder, so the installer can find the
        // program and the notes in compressed form only. The licence goes in uncompressed, which
        // covers both ways of a row.
        ASSERT_TRUE(
            testing::mscompress(dir.write("stage/Korvanex.exe", program), source + "Korvanex.ex_"));
        ASSERT_TRUE(
            testing::mscompress(dir.write("stage/Hinweise.txt", notes), source + "Hinweise.tx_"));
        dir.write("cd/Lizenz.txt", licence);
    }

    TempFolder dir;
    std::string source, target, program, notes, licence;
    CountingDisplay bar;
};

TEST_F(InstallFilesTest, AllRowsExpandIntoTheTargetAndTheBarEndsFull) {
    EXPECT_TRUE(installFiles(bar, source, target));
    // The program's row counts 94, the notes and the licence 2 each: 94 + 2 + 2 = 98. The failing
    // cases below show the shares, with 4 left without the program and 96 without the notes.
    EXPECT_EQ(bar.max, 98);
    EXPECT_EQ(bar.pos, 98);
    EXPECT_EQ(testing::readFile(target + "Korvanex.exe"), program);
    EXPECT_EQ(testing::readFile(target + "Hinweise.txt"), notes);
    EXPECT_EQ(testing::readFile(target + "Lizenz.txt"), licence);
    // X_OK needs at least one execute bit on a regular file even for root, so this pair of checks
    // also tells the modes apart in a root shell.
    EXPECT_EQ(::access((target + "Korvanex.exe").c_str(), X_OK), 0);
    EXPECT_NE(::access((target + "Hinweise.txt").c_str(), X_OK), 0);

    // A second run over the same target replaces the files.
    dir.write("target/Lizenz.txt", "old and much longer than the licence text itself");
    EXPECT_TRUE(installFiles(bar, source, target));
    // The old text was the longer one; writing over it without cutting the file first would leave
    // its tail behind.
    EXPECT_EQ(testing::readFile(target + "Lizenz.txt"), licence);
}

TEST_F(InstallFilesTest, SourceNamesAreFoundWithoutRegardToCase) {
    // Matters on file systems that tell case apart, where "Lizenz.txt" no longer names this file.
    ASSERT_EQ(std::rename((source + "Lizenz.txt").c_str(), (source + "LIZENZ.TXT").c_str()), 0);
    EXPECT_TRUE(installFiles(bar, source, target));
    EXPECT_EQ(testing::readFile(target + "Lizenz.txt"), licence);
}

TEST_F(InstallFilesTest, AMissingNotesFileFailsOnlyItsRow) {
    ASSERT_EQ(::unlink((source + "Hinweise.tx_").c_str()), 0);
    EXPECT_FALSE(installFiles(bar, source, target));
    EXPECT_EQ(bar.max, 98);
    // 98 less the 2 of the notes. A failed row adds nothing to the bar, and the licence after it
    // is still copied.
    EXPECT_EQ(bar.pos, 96);
    EXPECT_EQ(testing::readFile(target + "Korvanex.exe"), program);
    EXPECT_FALSE(testing::exists(target + "Hinweise.txt"));
    EXPECT_EQ(testing::readFile(target + "Lizenz.txt"), licence);
}

TEST_F(InstallFilesTest, ADamagedProgramFailsItsRowAndLeavesThePartialFile) {
    const std::string good = testing::readFile(source + "Korvanex.ex_");
    // The first third keeps the start of the compressed file but ends in the middle of the data,
    // so expanding begins and then fails.
    dir.write("cd/Korvanex.ex_", good.substr(0, good.size() / 3));
    EXPECT_FALSE(installFiles(bar, source, target));
    // Only the notes and the licence have counted, 2 + 2.
    EXPECT_EQ(bar.pos, 4);
    const std::string partial = testing::readFile(target + "Korvanex.exe");
    EXPECT_TRUE(testing::exists(target + "Korvanex.exe"));
    EXPECT_LT(partial.size(), program.size());
    EXPECT_EQ(testing::readFile(target + "Hinweise.txt"), notes);
}

TEST_F(InstallFilesTest, AWriteProtectedTargetFailsOnlyItsRow) {
    dir.write("target/Hinweise.txt", "alt");
    // Root may write regardless of the mode bits, so the run needs an ordinary user. That user
    // gets the folder, so that only the mode of Hinweise.txt stands in the way.
    testing::giveToUnprivileged(target);
    ASSERT_EQ(::chmod((target + "Hinweise.txt").c_str(), 0444), 0);
    const int result = testing::runUnprivileged([&] {
        CountingDisplay display;
        const bool ok = installFiles(display, source, target);
        // Packs two answers into one number: bit 0 is the result, bit 1 says that the bar stood at
        // 96. The expected 2 is therefore false with the right position, and -1 remains free for
        // the helper's own failure.
        return (ok ? 1 : 0) | (display.pos == 96 ? 2 : 0);
    });
    ASSERT_NE(result, -1) << "could not drop root's rights";
    EXPECT_EQ(result, 2) << "expected a false result with the bar at 96";
    EXPECT_EQ(testing::readFile(target + "Hinweise.txt"), "alt");
    EXPECT_EQ(testing::readFile(target + "Korvanex.exe"), program);
    EXPECT_EQ(testing::readFile(target + "Lizenz.txt"), licence);
}

TEST_F(InstallFilesTest, AFileInPlaceOfTheTargetFolderFailsEveryRow) {
    dir.write("blocked", "a file");
    EXPECT_FALSE(installFiles(bar, source, dir / "blocked/"));
    EXPECT_EQ(bar.max, 98);
    // The bar was set to 0 at the start, as its initial -1 is gone, and no row moved it on.
    EXPECT_EQ(bar.pos, 0);
}

struct FolderTextRow {
    const char* name;
    std::string text;
    std::string driveRoot;
    std::string resolved;
};

// Names the row in test listings and failure messages.
void PrintTo(const FolderTextRow& row, std::ostream* os) {
    *os << row.name;
}

class ResolveFolderTextTest : public ::testing::TestWithParam<FolderTextRow> {};

// The function works on texts alone; the folders in the table need not exist.
TEST_P(ResolveFolderTextTest, RelativeTextsLieBelowTheDriveRoot) {
    EXPECT_EQ(resolveFolderText(GetParam().text, GetParam().driveRoot), GetParam().resolved);
}

// A drive root that already ends in a slash gets no second one. An empty root leaves the text
// relative, which createFolderChain then refuses.
INSTANTIATE_TEST_SUITE_P(
    Texts, ResolveFolderTextTest,
    ::testing::Values(
        FolderTextRow{"Absolute", "/opt/Korvanex", "/media/cd", "/opt/Korvanex"},
        FolderTextRow{"RelativeOnRootDrive", "Tools/Korvanex", "/", "/Tools/Korvanex"},
        FolderTextRow{"RelativeOnOtherDrive", "Tools", "/media/cd", "/media/cd/Tools"},
        FolderTextRow{"RootWithSlash", "Tools", "/mnt/usb/", "/mnt/usb/Tools"},
        FolderTextRow{"NoMedium", "Tools", "", "Tools"}),
    [](const auto& info) { return std::string(info.param.name); });

class CreateFolderChainTest : public ::testing::Test {
protected:
    TempFolder dir;
};

TEST_F(CreateFolderChainTest, ExistingLevelsPassAndMissingOnesAreCreated) {
    dir.mkdir("Programme");
    // The second round meets the folder made by the first, so it checks the trailing slash and an
    // existing last level at once.
    for (const std::string suffix : {"", "/"}) {
        EXPECT_TRUE(createFolderChain(dir / "Programme/Korvanex" + suffix, "/")) << suffix;
        EXPECT_TRUE(testing::isFolder(dir / "Programme/Korvanex"));
    }
    EXPECT_TRUE(createFolderChain(dir / "a/b/c/X", "/"));
    EXPECT_TRUE(testing::isFolder(dir / "a/b/c/X"));
    // The root alone has no level to create and counts as success.
    EXPECT_TRUE(createFolderChain("/", "/"));
}

TEST_F(CreateFolderChainTest, RelativeTextsAreCreatedBelowTheDriveRoot) {
    const std::string root = dir.mkdir("cdrom");
    EXPECT_TRUE(createFolderChain("Tools/Korvanex", root));
    EXPECT_TRUE(testing::isFolder(root + "/Tools/Korvanex"));
    // Without a drive root the chain is refused rather than created below the current working
    // folder.
    EXPECT_FALSE(createFolderChain("Tools/Korvanex", ""));
}

TEST_F(CreateFolderChainTest, AFileAsLastLevelPassesAsAMiddleLevelFails) {
    dir.write("last", "a file");
    // Something of that name already exists, and that is enough for the last level; the failure
    // comes later, when files are to be written into it.
    EXPECT_TRUE(createFolderChain(dir / "last", "/"));

    dir.write("p/middle", "a file");
    // Here another level must be created below the file, which the file system does not allow.
    EXPECT_FALSE(createFolderChain(dir / "p/middle/Korvanex", "/"));
    EXPECT_TRUE(testing::isFolder(dir / "p"));
}

TEST_F(CreateFolderChainTest, AFolderThatCannotBeWrittenFailsAtItsLevel) {
    const std::string locked = dir.mkdir("locked");
    // Mode 0555 still lets the folder be listed and entered, but nothing can be created in it.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    const std::string text = locked + "/Korvanex/Daten";
    const int result =
        testing::runUnprivileged([&] { return createFolderChain(text, "/") ? 1 : 0; });
    ASSERT_NE(result, -1) << "could not drop root's rights";
    EXPECT_EQ(result, 0);
    // The chain stops at the first level it cannot make, so "Daten" has no parent to lie in.
    EXPECT_FALSE(testing::exists(locked + "/Korvanex"));
}

// The payload the build puts beside the installer expands to the program and the notes. The
// build makes it before this test program, so a missing payload is a failure, not a skip.
TEST(PayloadTest, TheBuiltPayloadInstallsTheProgramAndTheNotes) {
    const std::string payload = std::string(KORVANEX_PAYLOAD_DIR) + "/";
    ASSERT_TRUE(testing::exists(payload + "Korvanex.ex_")) << "no program in the payload";
    TempFolder dir;
    const std::string target = dir.mkdir("Korvanex") + "/";
    CountingDisplay bar;
    EXPECT_TRUE(installFiles(bar, payload, target));
    EXPECT_EQ(bar.pos, 98);
    // Compared byte for byte with the program the build produced, so a fault in either compressing
    // or expanding would show.
    EXPECT_EQ(testing::readFile(target + "Korvanex.exe"), testing::readFile(KORVANEX_PROGRAM));
    EXPECT_EQ(::access((target + "Korvanex.exe").c_str(), X_OK), 0);
    EXPECT_EQ(testing::readFile(target + "Hinweise.txt"), testing::readFile(KORVANEX_NOTES));
    // The licence is checked by a phrase it must contain, not against a source file.
    EXPECT_NE(testing::readFile(target + "Lizenz.txt").find("MIT-Lizenz"), std::string::npos);
}

}  // namespace
}  // namespace korvanex::testing
