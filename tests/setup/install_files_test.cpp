// Expanding and copying the installation files, and creating the target folder chain, on
// real files in temporary folders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/install/lz_expand.h"
#include "setup/install_files.h"
#include "setup_fixtures.h"

namespace korvanex {
namespace {

using testing::TempFolder;

struct CountingDisplay : ProgressDisplay {
    int max = 100, pos = -1;
    int maximum() const override { return max; }
    void setMaximum(int m) override { max = m; }
    int position() const override { return pos; }
    void setPosition(int p) override { pos = p; }
};

// LZCopy from one named file into another; the result as LZCopy gave it.
std::int32_t lzCopyFile(const std::string& source, const std::string& target) {
    const int in = ::open(source.c_str(), O_RDONLY);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::int32_t result = LZCopy(in, out);
    ::close(in);
    ::close(out);
    return result;
}

struct ExpandRow {
    const char* name;
    std::string contents;
};

// Names the row in test listings and failure messages.
void PrintTo(const ExpandRow& row, std::ostream* os) {
    *os << row.name;
}

class LzExpandTest : public ::testing::TestWithParam<ExpandRow> {};

TEST_P(LzExpandTest, MscompressOutputExpandsToTheOriginal) {
    TempFolder dir;
    const std::string original = dir.write("file.bin", GetParam().contents);
    ASSERT_TRUE(testing::mscompress(original, dir / "file.bi_"));
    EXPECT_EQ(lzCopyFile(dir / "file.bi_", dir / "out.bin"),
              static_cast<std::int32_t>(GetParam().contents.size()));
    EXPECT_EQ(testing::readFile(dir / "out.bin"), GetParam().contents);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, LzExpandTest,
    // mscompress 0.4 writes a wrong body for inputs below 16 bytes, so the smallest row is 16.
    ::testing::Values(ExpandRow{"Sixteen", "Hinweise Zeile\r\n"},
                      ExpandRow{"Text", std::string(3000, 'a') + "Hinweise zu Korvanex\r\n"},
                      ExpandRow{"MixedBinary", testing::sampleBytes(200000, 7)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LzCopyTest, FilesWithoutTheSignatureAreCopiedUnchanged) {
    TempFolder dir;
    const std::string almost = std::string("SZDD\x88\xf0\x27", 7) + "not quite";
    for (const std::string& contents :
         {std::string(), std::string("SZ"), almost, testing::sampleBytes(70000, 3)}) {
        dir.write("plain", contents);
        EXPECT_EQ(lzCopyFile(dir / "plain", dir / "copy"),
                  static_cast<std::int32_t>(contents.size()));
        EXPECT_EQ(testing::readFile(dir / "copy"), contents);
    }
}

TEST(LzCopyTest, DamagedCompressedSourcesFailAndLeaveAPartialTarget) {
    TempFolder dir;
    const std::string contents = testing::sampleBytes(50000, 11);
    ASSERT_TRUE(testing::mscompress(dir.write("f.bin", contents), dir / "good"));
    const std::string good = testing::readFile(dir / "good");

    // The body cut in half: libmspack itself accepts that; the length check must not.
    dir.write("truncated", good.substr(0, good.size() / 2));
    EXPECT_LT(lzCopyFile(dir / "truncated", dir / "out1"), 0);
    const std::string partial = testing::readFile(dir / "out1");
    EXPECT_LT(partial.size(), contents.size());
    EXPECT_EQ(partial, contents.substr(0, partial.size()));

    // An unknown compression mode in the header.
    std::string badMode = good;
    badMode[8] = 'B';
    dir.write("badmode", badMode);
    EXPECT_LT(lzCopyFile(dir / "badmode", dir / "out2"), 0);

    // A header that announces more than the body holds.
    std::string longer = good;
    longer[10] = static_cast<char>(longer[10] + 1);
    dir.write("longer", longer);
    EXPECT_LT(lzCopyFile(dir / "longer", dir / "out3"), 0);
}

TEST(LzCopyTest, ATargetThatRefusesBytesFails) {
    TempFolder dir;
    const std::string contents = testing::sampleBytes(300000, 2);
    ASSERT_TRUE(testing::mscompress(dir.write("f.bin", contents), dir / "f.bi_"));
    for (const std::string& source : {dir / "f.bi_", dir / "f.bin"}) {
        const int in = ::open(source.c_str(), O_RDONLY);
        const int full = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        EXPECT_EQ(LZCopy(in, full), kLzErrorWrite) << source;
        ::close(full);
        ::close(in);
    }
}

TEST(LzCopyTest, ClosedOrReadOnlyDescriptorsFail) {
    TempFolder dir;
    dir.write("a", "abc");
    const int in = ::open((dir / "a").c_str(), O_RDONLY);
    EXPECT_LT(LZCopy(-1, in), 0);
    EXPECT_LT(LZCopy(in, -1), 0);
    EXPECT_LT(LZCopy(in, in), 0);  // read-only target
    ::close(in);
}

// An installer folder holding the three payload files.
class InstallFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = dir.mkdir("cd") + "/";
        target = dir.mkdir("target") + "/";
        program = "#!/bin/sh\necho Korvanex\n" + testing::sampleBytes(30000, 5);
        notes = "Hinweise zu Korvanex\r\n";
        licence = "LIZENZVEREINBARUNG\r\n";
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
    EXPECT_EQ(bar.max, 98);
    EXPECT_EQ(bar.pos, 98);
    EXPECT_EQ(testing::readFile(target + "Korvanex.exe"), program);
    EXPECT_EQ(testing::readFile(target + "Hinweise.txt"), notes);
    EXPECT_EQ(testing::readFile(target + "Lizenz.txt"), licence);
    EXPECT_EQ(::access((target + "Korvanex.exe").c_str(), X_OK), 0);
    EXPECT_NE(::access((target + "Hinweise.txt").c_str(), X_OK), 0);

    // A second run over the same target replaces the files.
    dir.write("target/Lizenz.txt", "old and much longer than the licence text itself");
    EXPECT_TRUE(installFiles(bar, source, target));
    EXPECT_EQ(testing::readFile(target + "Lizenz.txt"), licence);
}

TEST_F(InstallFilesTest, SourceNamesAreFoundWithoutRegardToCase) {
    ASSERT_EQ(std::rename((source + "Lizenz.txt").c_str(), (source + "LIZENZ.TXT").c_str()), 0);
    EXPECT_TRUE(installFiles(bar, source, target));
    EXPECT_EQ(testing::readFile(target + "Lizenz.txt"), licence);
}

TEST_F(InstallFilesTest, AMissingNotesFileFailsOnlyItsRow) {
    ASSERT_EQ(::unlink((source + "Hinweise.tx_").c_str()), 0);
    EXPECT_FALSE(installFiles(bar, source, target));
    EXPECT_EQ(bar.max, 98);
    EXPECT_EQ(bar.pos, 96);
    EXPECT_EQ(testing::readFile(target + "Korvanex.exe"), program);
    EXPECT_FALSE(testing::exists(target + "Hinweise.txt"));
    EXPECT_EQ(testing::readFile(target + "Lizenz.txt"), licence);
}

TEST_F(InstallFilesTest, ADamagedProgramFailsItsRowAndLeavesThePartialFile) {
    const std::string good = testing::readFile(source + "Korvanex.ex_");
    dir.write("cd/Korvanex.ex_", good.substr(0, good.size() / 3));
    EXPECT_FALSE(installFiles(bar, source, target));
    EXPECT_EQ(bar.pos, 4);
    const std::string partial = testing::readFile(target + "Korvanex.exe");
    EXPECT_TRUE(testing::exists(target + "Korvanex.exe"));
    EXPECT_LT(partial.size(), program.size());
    EXPECT_EQ(testing::readFile(target + "Hinweise.txt"), notes);
}

TEST_F(InstallFilesTest, AWriteProtectedTargetFailsOnlyItsRow) {
    dir.write("target/Hinweise.txt", "alt");
    testing::giveToUnprivileged(target);
    ASSERT_EQ(::chmod((target + "Hinweise.txt").c_str(), 0444), 0);
    const int result = testing::runUnprivileged([&] {
        CountingDisplay display;
        const bool ok = installFiles(display, source, target);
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

TEST_P(ResolveFolderTextTest, RelativeTextsLieBelowTheDriveRoot) {
    EXPECT_EQ(resolveFolderText(GetParam().text, GetParam().driveRoot), GetParam().resolved);
}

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
    for (const std::string suffix : {"", "/"}) {
        EXPECT_TRUE(createFolderChain(dir / "Programme/Korvanex" + suffix, "/")) << suffix;
        EXPECT_TRUE(testing::isFolder(dir / "Programme/Korvanex"));
    }
    EXPECT_TRUE(createFolderChain(dir / "a/b/c/X", "/"));
    EXPECT_TRUE(testing::isFolder(dir / "a/b/c/X"));
    EXPECT_TRUE(createFolderChain("/", "/"));
}

TEST_F(CreateFolderChainTest, RelativeTextsAreCreatedBelowTheDriveRoot) {
    const std::string root = dir.mkdir("cdrom");
    EXPECT_TRUE(createFolderChain("Tools/Korvanex", root));
    EXPECT_TRUE(testing::isFolder(root + "/Tools/Korvanex"));
    EXPECT_FALSE(createFolderChain("Tools/Korvanex", ""));
}

TEST_F(CreateFolderChainTest, AFileAsLastLevelPassesAsAMiddleLevelFails) {
    dir.write("last", "a file");
    EXPECT_TRUE(createFolderChain(dir / "last", "/"));

    dir.write("p/middle", "a file");
    EXPECT_FALSE(createFolderChain(dir / "p/middle/Korvanex", "/"));
    EXPECT_TRUE(testing::isFolder(dir / "p"));
}

TEST_F(CreateFolderChainTest, AFolderThatCannotBeWrittenFailsAtItsLevel) {
    const std::string locked = dir.mkdir("locked");
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    const std::string text = locked + "/Korvanex/Daten";
    const int result =
        testing::runUnprivileged([&] { return createFolderChain(text, "/") ? 1 : 0; });
    ASSERT_NE(result, -1) << "could not drop root's rights";
    EXPECT_EQ(result, 0);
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
    EXPECT_EQ(testing::readFile(target + "Korvanex.exe"), testing::readFile(KORVANEX_PROGRAM));
    EXPECT_EQ(::access((target + "Korvanex.exe").c_str(), X_OK), 0);
    EXPECT_EQ(testing::readFile(target + "Hinweise.txt"), testing::readFile(KORVANEX_NOTES));
    EXPECT_NE(testing::readFile(target + "Lizenz.txt").find("MIT-Lizenz"), std::string::npos);
}

}  // namespace
}  // namespace korvanex
