#include "catalogue/new_catalogue.h"

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace korvanex {
namespace {

using testing::fileExists;
using testing::FileSizeLimit;
using testing::readFile;
using testing::TempDir;

const std::deque<std::string> kLines = {MakeLine(kFolderLine, "D:\\"),
                                        MakeLine(kFileLine, "a.txt")};

TEST(NewCatalogueFile, WritesTheLinesWhole) {
    TempDir dir;
    NewCatalogueFile catalogue;
    ASSERT_EQ(catalogue.create(dir / "MYDISC.qmv"), 0);
    catalogue.write(kLines);
    EXPECT_EQ(readFile(dir / "MYDISC.qmv"),
              "\x02"
              "D:\\\r\n\x01"
              "a.txt\r\n");
}

// An existing file is never written over, also when only the letter case differs, since
// every later open would find one of the two in place of the other.
TEST(NewCatalogueFile, RefusesAnExistingNameInAnyCase) {
    TempDir dir;
    dir.write("MyDisc.QMV", "alt");
    std::filesystem::create_symlink(dir / "nirgendwo", dir / "LINK.qmv");
    NewCatalogueFile catalogue;
    EXPECT_EQ(catalogue.create(dir / "MyDisc.QMV"), EEXIST);
    EXPECT_EQ(catalogue.create(dir / "mydisc.qmv"), EEXIST);
    EXPECT_EQ(catalogue.create(dir / "link.QMV"), EEXIST);
    EXPECT_EQ(catalogue.create(dir / "fehlt/x.qmv"), ENOENT);
    EXPECT_EQ(readFile(dir / "MyDisc.QMV"), "alt");
    EXPECT_FALSE(fileExists(dir / "mydisc.qmv"));
    // After refusals another name can still be taken.
    EXPECT_EQ(catalogue.create(dir / "neu.qmv"), 0);
    catalogue.write(kLines);
    EXPECT_TRUE(fileExists(dir / "neu.qmv"));
}

// A write that fails part way (here a file-size limit, as a full disk would) removes the
// cut-off file and reports the system's failure in German.
TEST(NewCatalogueFile, AFailedWriteRemovesTheFile) {
    TempDir dir;
    std::deque<std::string> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back(MakeLine(kFileLine, std::string(100, 'a')));
    NewCatalogueFile catalogue;
    ASSERT_EQ(catalogue.create(dir / "VOLL.qmv"), 0);

    std::string message;
    {
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.armed());
        try {
            catalogue.write(lines);
        } catch (const CatalogueError& e) {
            message = e.what();
        }
    }

    EXPECT_EQ(message, SystemErrorText(EFBIG));
    EXPECT_FALSE(fileExists(dir / "VOLL.qmv"));
}

TEST(NewCatalogueFile, AFileCreatedButNeverWrittenIsRemoved) {
    TempDir dir;
    {
        NewCatalogueFile catalogue;
        ASSERT_EQ(catalogue.create(dir / "ABGEBROCHEN.qmv"), 0);
        EXPECT_TRUE(fileExists(dir / "ABGEBROCHEN.qmv"));
    }
    EXPECT_FALSE(fileExists(dir / "ABGEBROCHEN.qmv"));
    {
        // What someone else put in its place meanwhile is not this object's to remove.
        NewCatalogueFile catalogue;
        ASSERT_EQ(catalogue.create(dir / "ERSETZT.qmv"), 0);
        std::filesystem::remove(dir / "ERSETZT.qmv");
        dir.write("ERSETZT.qmv", "fremd");
    }
    EXPECT_EQ(readFile(dir / "ERSETZT.qmv"), "fremd");
}

}  // namespace
}  // namespace korvanex
