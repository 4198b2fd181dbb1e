/*
 * Checks reading and writing whole contents through descriptors, and replacing a file so that
 * readers see either the old or the new version. The descriptor tests use a pipe and two targets
 * that must fail, and look at errno. The replacement tests look at contents, mode and the number
 * of entries left in the folder, since a forgotten temporary file would show up there. Child
 * processes supply the second side of the pipe, a user without root's rights, and two competing
 * writers.
 */
#include "platform/fs/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

// Counts what lies directly in the folder. The iterator leaves out "." and "..", so a folder with
// one file gives 1.
std::size_t entriesIn(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

TEST(WriteAllReadAll, LargeContentsMakeTheRoundTripThroughAPipe) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // One mebibyte of a pattern that repeats after 256 bytes, so a lost or doubled piece shows up
    // as a difference and not just as a wrong length.
    std::string bytes(1 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    // A pipe takes far less than this at once: the writer must go on after short writes.
    const pid_t writer = startChild([&] {
        ::close(pipeFds[0]);
        return writeAll(pipeFds[1], bytes) ? 0 : 1;
    });
    ::close(pipeFds[1]);
    // The parent has closed its own copy of the write end by now. While any copy stays open, the
    // read never meets the end of the file and would hang. The text already in the string shows
    // that readAll() appends.
    std::string read = "kept:";
    EXPECT_TRUE(readAll(pipeFds[0], read));
    ::close(pipeFds[0]);
    // The child is waited for after the reading. The other way round, it would block on the full
    // pipe while the parent waited for it.
    EXPECT_EQ(waitChild(writer), 0);
    EXPECT_EQ(read, "kept:" + bytes);
}

TEST(WriteAllReadAll, FailuresReportErrno) {
    // Every write to /dev/full fails with ENOSPC. A folder can be opened for reading, but reading
    // from it as a file gives EISDIR.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_FALSE(writeAll(fd, "x"));
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
    const int folder = ::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string out;
    EXPECT_FALSE(readAll(folder, out));
    EXPECT_EQ(errno, EISDIR);
    ::close(folder);
}

TEST(ReplaceFileAtomically, NewFileTakesTheModeAnOldFileKeepsItsOwn) {
    TempDir dir;
    const std::string target = dir / "menu.desktop";
    ASSERT_TRUE(replaceFileAtomically(target, "eins", 0640));
    EXPECT_EQ(readFile(target), "eins");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // The mode is changed by hand to one that differs from the first call's 0640. The second call
    // names no mode, so 0600 afterwards must come from the old file.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    ASSERT_TRUE(replaceFileAtomically(target, "zwei"));
    EXPECT_EQ(readFile(target), "zwei");
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "no temporary file stays behind";
}

TEST(ReplaceFileAtomically, AFailureLeavesTheTargetAndNoTemporaryFile) {
    TempDir dir("korvanex-file-io", 0777);
    const std::string target = dir / "CDArchiv.ini";
    writeFile(target, "alt");
    // A folder in the way of the rename, and a folder nobody may write to.
    const std::string blocked = dir.mkdir("blocked");
    dir.write("blocked/inside", "x");
    // A file cannot be renamed onto a folder, so this fails at the last step, when the new
    // contents are already written. The two entries are CDArchiv.ini and "blocked".
    EXPECT_FALSE(replaceFileAtomically(blocked, "neu"));
    EXPECT_EQ(entriesIn(dir.path()), 2u);

    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    // Root may write despite the mode 0555, so the attempt runs as another user. The child returns
    // 1 if the replacement succeeds, and 0 is the expected refusal.
    const int result =
        runUnprivileged([&] { return replaceFileAtomically(target, "neu") ? 1 : 0; });
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile(target), "alt");
    EXPECT_EQ(entriesIn(dir.path()), 2u);
}

// Two installers writing the same menu file at once: each replacement must succeed and leave
// one writer's contents whole, never a mix, a cut-off file or a stray temporary file.
TEST(ReplaceFileAtomically, TwoProcessesReplacingOneFileNeverMixOrFail) {
    TempDir dir;
    const std::string target = dir / "korvanex.menu";
    // The two contents differ in letter and in length, so both a mixture and a cut-off file match
    // neither.
    const std::string contents[2] = {std::string(100000, 'a'), std::string(50000, 'b')};
    std::vector<pid_t> writers;
    for (const std::string& mine : contents) {
        writers.push_back(startChild([&] {
            for (int i = 0; i < 100; ++i) {
                if (!replaceFileAtomically(target, mine))
                    return 1;
                // The other process may have replaced the file since the call above, so either
                // version is right here. Exit code 1 means a failed replacement, 2 a damaged file.
                const std::string now = readFile(target);
                if (now != contents[0] && now != contents[1])
                    return 2;
            }
            return 0;
        }));
    }
    for (const pid_t writer : writers)
        EXPECT_EQ(waitChild(writer), 0);
    const std::string last = readFile(target);
    EXPECT_TRUE(last == contents[0] || last == contents[1]);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

}  // namespace
}  // namespace korvanex::testing
