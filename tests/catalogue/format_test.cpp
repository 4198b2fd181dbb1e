#include "catalogue/format.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/file_size_limit.h"

namespace korvanex {
namespace {

using testing::FileSizeLimit;

using namespace std::string_literals;

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/korvanex-writer-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_folder;
};

TEST(MakeLine, ReplacesCrAndEofMarkOnly) {
    EXPECT_EQ(MakeLine(kFileLine, "readme.txt"), "\001readme.txt");
    EXPECT_EQ(MakeLine(kMemberLine, "a\rb\032c\nd"), "\004a_b_c\nd");
    EXPECT_EQ(MakeLine(kMemberLine, ""), "\004");
    EXPECT_EQ(MakeLine(kFolderLine, "D:\\\304NDERN\\"), "\002D:\\\304NDERN\\");
}

TEST(SystemErrorText, GermanTexts) {
    EXPECT_EQ(SystemErrorText(ENOSPC), "Kapazität der Diskette/Festplatte erschöpft");
    EXPECT_EQ(SystemErrorText(EACCES), "Zugriff verweigert");
    for (int error : {EROFS, EIO, ENOENT, EEXIST}) {
        EXPECT_NE(SystemErrorText(error), strerror(error)) << "no German text for " << error;
    }
}

TEST_F(WriterTest, WritesLinesWithCrLfInOrder) {
    const std::string path = m_folder + "/CD.qmv";
    CatalogueWriter writer;
    int error = -1;
    ASSERT_TRUE(writer.createNew(path, error));
    EXPECT_EQ(error, 0);
    writer.writeLinesAndClose({MakeLine(kFolderLine, "D:\\"), MakeLine(kFileLine, "a\r.txt"),
                               MakeLine(kZipLine, "p.zip"), MakeLine(kMemberLine, "")});
    EXPECT_EQ(contents(path), "\002D:\\\r\n\001a_.txt\r\n\003p.zip\r\n\004\r\n");
}

// Lines beyond the write buffer arrive complete and in order.
TEST_F(WriterTest, WritesLargeListWhole) {
    std::deque<std::string> lines;
    std::string expected;
    for (int i = 0; i < 60000; ++i) {
        lines.push_back(MakeLine(kFileLine, "datei" + std::to_string(i) + ".txt"));
        expected += lines.back() + "\r\n";
    }
    const std::string path = m_folder + "/GROSS.qmv";
    CatalogueWriter writer;
    int error = 0;
    ASSERT_TRUE(writer.createNew(path, error));
    writer.writeLinesAndClose(lines);
    EXPECT_EQ(contents(path), expected);
}

TEST_F(WriterTest, NeverWritesOverExistingFileOrLink) {
    const std::string path = m_folder + "/CD.qmv";
    std::ofstream(path) << "alt";
    CatalogueWriter writer;
    int error = 0;
    EXPECT_FALSE(writer.createNew(path, error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(contents(path), "alt");

    // A dangling link would otherwise create its target.
    const std::string link = m_folder + "/LINK.qmv";
    ASSERT_EQ(symlink((m_folder + "/ziel").c_str(), link.c_str()), 0);
    EXPECT_FALSE(writer.createNew(link, error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/ziel"));
}

TEST_F(WriterTest, MissingFolderGivesError) {
    CatalogueWriter writer;
    int error = 0;
    EXPECT_FALSE(writer.createNew(m_folder + "/fehlt/CD.qmv", error));
    EXPECT_EQ(error, ENOENT);
}

// A file-size limit makes the write fail part way: the failure is raised with its German text
// and what was written stays in the file.
TEST_F(WriterTest, WriteFailureThrowsAndKeepsWhatWasWritten) {
    const std::string path = m_folder + "/VOLL.qmv";
    CatalogueWriter writer;
    int error = 0;
    ASSERT_TRUE(writer.createNew(path, error));

    std::deque<std::string> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back(MakeLine(kFileLine, std::string(100, 'a')));

    std::string message;
    {
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.armed());
        try {
            writer.writeLinesAndClose(lines);
        } catch (const CatalogueError& e) {
            message = e.what();
        }
    }

    EXPECT_EQ(message, SystemErrorText(EFBIG));
    EXPECT_EQ(std::filesystem::file_size(path), 4096u);
}

}  // namespace
}  // namespace korvanex
