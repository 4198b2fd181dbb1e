#include "catalogue/new_catalogue.h"
#include "catalogue/format.h"

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/text/failure_text.h"
#include "platform/text/system_error_text.h"
#include "support/catalogue_bytes.h"
#include "support/child_process.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using testing::fileExists;
using testing::FileSizeLimit;
using testing::readFile;
using testing::startChild;
using testing::TempDir;
using testing::waitChild;

const std::deque<std::string> kLines = {makeLine(kFolderLine, "D:\\"),
                                        makeLine(kFileLine, "a.txt")};

std::size_t entriesIn(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

// The errno that create() refuses the path with (the failure names the path), or 0.
int refusal(NewCatalogueFile& catalogue, const std::string& path) {
    try {
        catalogue.create(path);
    } catch (const CatalogueError& e) {
        EXPECT_EQ(e.kind(), FailureKind::CatalogueNotCreated);
        EXPECT_EQ(e.path(), path);
        return e.errorNumber();
    }
    return 0;
}

TEST(NewCatalogueFile, WritesTheLinesWhole) {
    TempDir dir;
    NewCatalogueFile catalogue;
    ASSERT_NO_THROW(catalogue.create(dir / "MYDISC.qmv"));
    catalogue.write(kLines);
    EXPECT_EQ(readFile(dir / "MYDISC.qmv"), catalogueBytes({folder("D:\\"), file("a.txt")}));

    // Lines beyond the write buffer arrive complete and in order.
    std::deque<std::string> lines;
    std::string expected;
    for (int i = 0; i < 60000; ++i) {
        lines.push_back(makeLine(kFileLine, "datei" + std::to_string(i) + ".txt"));
        expected += lines.back() + "\r\n";
    }
    NewCatalogueFile large;
    ASSERT_NO_THROW(large.create(dir / "GROSS.qmv"));
    large.write(lines);
    EXPECT_EQ(readFile(dir / "GROSS.qmv"), expected);
    EXPECT_EQ(entriesIn(dir.path()), 2u) << "no temporary file stays behind";
}

// An existing file is never written over, also when only the letter case differs, since
// every later open would find one of the two in place of the other.
TEST(NewCatalogueFile, RefusesAnExistingNameInAnyCase) {
    TempDir dir;
    dir.write("MyDisc.QMV", "alt");
    std::filesystem::create_symlink(dir / "nirgendwo", dir / "LINK.qmv");
    NewCatalogueFile catalogue;
    EXPECT_EQ(refusal(catalogue, dir / "MyDisc.QMV"), EEXIST);
    EXPECT_EQ(refusal(catalogue, dir / "mydisc.qmv"), EEXIST);
    EXPECT_EQ(refusal(catalogue, dir / "link.QMV"), EEXIST);
    EXPECT_EQ(refusal(catalogue, dir / "fehlt/x.qmv"), ENOENT);
    EXPECT_EQ(readFile(dir / "MyDisc.QMV"), "alt");
    EXPECT_FALSE(fileExists(dir / "mydisc.qmv"));
    // After refusals another name can still be taken.
    EXPECT_EQ(refusal(catalogue, dir / "neu.qmv"), 0);
    catalogue.write(kLines);
    EXPECT_TRUE(fileExists(dir / "neu.qmv"));
}

// A write that fails part way (here a file-size limit, as a full disk would) removes the
// cut-off file and reports the system's failure in German.
TEST(NewCatalogueFile, AFailedWriteRemovesTheFile) {
    TempDir dir;
    std::deque<std::string> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back(makeLine(kFileLine, std::string(100, 'a')));
    NewCatalogueFile catalogue;
    ASSERT_NO_THROW(catalogue.create(dir / "VOLL.qmv"));

    std::string message;
    {
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.armed());
        try {
            catalogue.write(lines);
        } catch (const CatalogueError& e) {
            message = failureText(e);
        }
    }

    EXPECT_EQ(message, systemErrorText(EFBIG));
    EXPECT_EQ(entriesIn(dir.path()), 0u);
}

// The catalogue takes its name only when it is whole: a program killed while writing (here by
// the signal of a file-size limit, as in a full disk's worst case) leaves nothing under the
// name, and the same name can be saved again; saving it clears the dead writer's copy away.
TEST(NewCatalogueFile, AKilledWriteLeavesNoCatalogue) {
    TempDir dir;
    const pid_t writer = startChild([&] {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit small{2000, 2000};
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::deque<std::string> lines;
        for (int i = 0; i < 1000; ++i)
            lines.push_back(makeLine(kFileLine, std::string(100, 'a')));
        NewCatalogueFile catalogue;
        if (refusal(catalogue, dir / "KILL.qmv") != 0)
            return 1;
        catalogue.write(lines);
        return 0;
    });
    EXPECT_EQ(waitChild(writer), -1) << "the writer was to die of SIGXFSZ";
    EXPECT_FALSE(fileExists(dir / "KILL.qmv"));
    NewCatalogueFile again;
    ASSERT_NO_THROW(again.create(dir / "KILL.qmv"));
    again.write(kLines);
    EXPECT_EQ(readFile(dir / "KILL.qmv").size(), 14u);
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "the killed writer's copy is cleared away";
}

TEST(NewCatalogueFile, NothingAppearsBeforeTheWriteAndAnUnwrittenFileLeavesNothing) {
    TempDir dir;
    {
        NewCatalogueFile catalogue;
        ASSERT_NO_THROW(catalogue.create(dir / "ABGEBROCHEN.qmv"));
        EXPECT_FALSE(fileExists(dir / "ABGEBROCHEN.qmv"));
    }
    EXPECT_EQ(entriesIn(dir.path()), 0u);
}

// A file that another program put under the name since create() is never replaced: the write
// fails and leaves that file as it is, and no copy behind.
TEST(NewCatalogueFile, AFileThatAppearedMeanwhileIsNotReplaced) {
    TempDir dir;
    for (const bool asLink : {false, true}) {
        const std::string name = asLink ? "LINK.qmv" : "ERSETZT.qmv";
        NewCatalogueFile catalogue;
        ASSERT_NO_THROW(catalogue.create(dir / name));
        if (asLink)
            std::filesystem::create_symlink(dir / "nirgendwo", dir / name);
        else
            dir.write(name, "fremd");
        std::string message;
        try {
            catalogue.write(kLines);
        } catch (const CatalogueError& e) {
            message = failureText(e);
        }
        EXPECT_EQ(message, systemErrorText(EEXIST)) << name;
        if (asLink)
            EXPECT_TRUE(std::filesystem::is_symlink(dir / name));
        else
            EXPECT_EQ(readFile(dir / name), "fremd");
    }
    EXPECT_EQ(entriesIn(dir.path()), 2u);
    EXPECT_FALSE(fileExists(dir / "nirgendwo"));
}

}  // namespace
}  // namespace korvanex::testing
