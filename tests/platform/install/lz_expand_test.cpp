/*
 * Checks LZCopy(), which expands a compressed file and copies any other file as it is. Compressed
 * input is made on the spot by mscompress from known contents, so the expanded result can be
 * compared byte for byte. A result of zero or more is the number of bytes written to the target, a
 * negative one is an error. The failure tests damage a good file in three ways, or pass
 * descriptors that cannot be read or written.
 */
#include "platform/install/lz_expand.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/compressed_files.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using TempFolder = testing::TempDir;

// LZCopy from one named file into another; the result as LZCopy gave it.
std::int32_t lzCopyFile(const std::string& source, const std::string& target) {
    // The descriptors are not checked here: a failed open gives -1, which LZCopy() answers with a
    // negative result.
    const int in = ::open(source.c_str(), O_RDONLY);
    // Truncating matters because a test may use one target name several times, and a shorter
    // result would otherwise keep the tail of the longer one before it.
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
    // The result counts the expanded bytes, not the size of the compressed file.
    EXPECT_EQ(lzCopyFile(dir / "file.bi_", dir / "out.bin"),
              static_cast<std::int32_t>(GetParam().contents.size()));
    EXPECT_EQ(testing::readFile(dir / "out.bin"), GetParam().contents);
}

// "Hinweise Zeile" with its line end is exactly 16 bytes. The last argument takes each test's name
// from the row, so row names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Contents, LzExpandTest,
    // mscompress 0.4 writes a wrong body for inputs below 16 bytes, so the smallest row is 16.
    ::testing::Values(ExpandRow{"Sixteen", "Hinweise Zeile\r\n"},
                      ExpandRow{"Text", std::string(3000, 'a') + "Hinweise zu Korvanex\r\n"},
                      ExpandRow{"MixedBinary", testing::sampleBytes(200000, 7)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LzCopyTest, FilesWithoutTheSignatureAreCopiedUnchanged) {
    TempFolder dir;
    // Has the first seven bytes of the eight-byte signature and then an "n", so a check that stops
    // early would try to expand it. The empty file in the list below shows that a result of 0 is a
    // success.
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
    // What was written before the failure stays in the target, and it must be a true beginning of
    // the original. Callers have to go by the result, not by whether a target exists.
    const std::string partial = testing::readFile(dir / "out1");
    EXPECT_LT(partial.size(), contents.size());
    EXPECT_EQ(partial, contents.substr(0, partial.size()));

    // An unknown compression mode in the header.
    std::string badMode = good;
    // The mode byte comes right after the eight-byte signature, at offset 8.
    badMode[8] = 'B';
    dir.write("badmode", badMode);
    EXPECT_LT(lzCopyFile(dir / "badmode", dir / "out2"), 0);

    // A header that announces more than the body holds.
    std::string longer = good;
    // The expanded length is stored from offset 10 with its lowest byte first. For 50000, which is
    // 0xC350, that byte goes from 0x50 to 0x51, and the header announces 50001 bytes.
    longer[10] = static_cast<char>(longer[10] + 1);
    dir.write("longer", longer);
    EXPECT_LT(lzCopyFile(dir / "longer", dir / "out3"), 0);
}

TEST(LzCopyTest, ATargetThatRefusesBytesFails) {
    TempFolder dir;
    const std::string contents = testing::sampleBytes(300000, 2);
    ASSERT_TRUE(testing::mscompress(dir.write("f.bin", contents), dir / "f.bi_"));
    // The first source is expanded and the second copied unchanged, so both ways of writing must
    // report the refused bytes, and with this particular error.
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

}  // namespace
}  // namespace korvanex::testing
