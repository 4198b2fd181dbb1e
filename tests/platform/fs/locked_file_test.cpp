/*
 * Checks locking a file for a change and reading a small file under a size limit. The lock test
 * plays two writers: the second waits on the first one's lock, and the first swaps the file by a
 * rename before letting go. The waiter then holds a lock on a file that no longer has the name,
 * and must learn this from the outcome instead of working on stale contents. The read test shows
 * which outcome belongs to which kind of path.
 */
#include "platform/fs/locked_file.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

TEST(LockedFile, WaitsForTheLockAndTellsWhenTheFileWasReplacedMeanwhile) {
    TempDir dir;
    const std::string path = dir.write("settings.ini", "old");
    // Held in an optional so that reset() can destroy it, and so release the lock, in the middle
    // of the test.
    std::optional<LockedFile> first(std::in_place);
    ASSERT_EQ(first->lock(path), LockedFile::Outcome::Locked);

    // The waiter is a thread of the same process, so the lock has to keep two LockedFile objects
    // apart and not just two processes.
    auto second = std::async(std::launch::async, [&] {
        LockedFile waiting;
        const LockedFile::Outcome outcome = waiting.lock(path);
        std::string bytes;
        if (outcome == LockedFile::Outcome::Locked)
            waiting.readAll(bytes, 100);
        return std::make_pair(outcome, bytes);
    });
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the second writer must wait for the first one's lock";

    // The first writer puts a new version in place by a rename, then lets go.
    const std::string copy = dir.write("settings.ini.copy", "new");
    ASSERT_EQ(std::rename(copy.c_str(), path.c_str()), 0);
    // The rename has to come before this. Released earlier, the waiter could lock the old file
    // while it still had its name and would report Locked.
    first.reset();
    EXPECT_EQ(second.get().first, LockedFile::Outcome::Replaced);

    // A new attempt opens the path afresh and so gets the new version, which is what a caller must
    // do after Replaced.
    LockedFile again;
    ASSERT_EQ(again.lock(path), LockedFile::Outcome::Locked);
    std::string bytes;
    ASSERT_TRUE(again.readAll(bytes, 100));
    EXPECT_EQ(bytes, "new");
}

TEST(ReadSmallFile, TellsMissingTooLargeAndReadApart) {
    TempDir dir;
    const std::string file = dir.write("a.ini", "0123456789");
    struct Case {
        std::string path;
        std::size_t limit;
        SmallFileRead expected;
    };
    // The limit is inclusive: ten bytes fit a limit of 10 and are too large for 9.
    const Case cases[] = {
        {file, 10, SmallFileRead::Read},
        {file, 9, SmallFileRead::TooLarge},
        {dir / "missing.ini", 10, SmallFileRead::Missing},
        {file + "/below.ini", 10, SmallFileRead::Missing},  // a file where a folder should be
        {dir.path(), 10, SmallFileRead::NotRegular},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(readSmallFile(c.path, out, c.limit), c.expected) << c.path << " " << c.limit;
        if (c.expected == SmallFileRead::Read) {
            EXPECT_EQ(out, "0123456789");
        }
    }
}

}  // namespace
}  // namespace korvanex::testing
