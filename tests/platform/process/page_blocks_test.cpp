/*
 * Checks that a large block is aligned, zeroed and writable, and compares the process's resident
 * size before filling, after filling and after freeing to see that its pages really go back to the
 * system.
 */
#include "platform/process/page_blocks.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace korvanex::testing {
namespace {

// The resident size of this process in bytes, from /proc/self/statm.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    // The first field is the total size and is read only to reach the second, the resident pages.
    statm >> pages >> resident;
    return resident * 4096;
}

TEST(PageBlocks, AreAlignedZeroedAndGiveTheirPagesBackWhenFreed) {
    constexpr std::size_t kBytes = 32 * kPageBlockAlignment;  // 64 MiB
    const std::size_t before = residentBytes();
    auto* block = static_cast<unsigned char*>(allocatePageBlock(kBytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kPageBlockAlignment, 0u);
    // Samples the first and last byte of each 4096-byte step instead of reading all 64 MiB.
    bool zeroed = true;
    for (std::size_t i = 0; i < kBytes; i += 4096)
        zeroed = zeroed && block[i] == 0 && block[i + 4095] == 0;
    EXPECT_TRUE(zeroed);
    std::memset(block, 0x5a, kBytes);  // every byte of the block is usable
    const std::size_t filled = residentBytes();
    // Half the block, 32 MiB, is the threshold here and after freeing, which leaves room for other
    // memory changes in the process.
    EXPECT_GE(filled, before + kBytes / 2) << "the block's pages were not touched";
    freePageBlock(block, kBytes);
    EXPECT_LE(residentBytes(), filled - kBytes / 2) << "freeing kept the pages";
}

}  // namespace
}  // namespace korvanex::testing
