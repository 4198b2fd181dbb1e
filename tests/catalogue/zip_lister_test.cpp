/*
 * Runs ListZipMembers over small archives and checks how the walk ends, which lines it leaves in
 * the scan state and what it reports to the host. Most archives are put together byte by byte and
 * written to a temporary folder; two come from the zip program. The fixture gives each test a new
 * state and a host built on it. One table drives the walks that run to their own end, a second one
 * those cancelled at a chosen event.
 */
#include "catalogue/zip_lister.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "catalogue/format.h"
#include "support/scan_fixture.h"

namespace korvanex::testing {
namespace {

// New members go to the front of the list, so the result holds an archive's last member first.
std::vector<std::string> linesOf(const ScanState& state) {
    return {state.lines.begin(), state.lines.end()};
}
std::string member(const std::string& text) {
    return line(kMemberLine, text);
}

class ZipListerTest : public ::testing::Test {
protected:
    ZipListerTest() { state.running = true; }

    // The walk gets two paths: the disc path, which is the one that error messages name, and the
    // real path in the temporary folder, from which the bytes are read.
    ZipWalkResult walk(const std::string& bytes, std::int32_t* listed = nullptr) {
        const std::string path = dir.write("ARCHIV.ZIP", bytes);
        return ListZipMembers("D:\\ARCHIV.ZIP", path, state, host, listed);
    }

    TempDir dir;
    ScanState state;
    // Built from `state`, so it has to stay declared after it: members are initialised in order of
    // declaration.
    FakeScanHost host{state};
};

struct WalkCase {
    const char* name;
    std::string bytes;
    ZipWalkResult result;
    std::vector<std::string> lines;  // front of the line list first
};
// GoogleTest finds this overload by the parameter's namespace and prints the case name instead of
// the archive's raw bytes.
void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

std::string operator*(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::vector<WalkCase> walkCases() {
    // The walk completes at a central header without comparing names, so this one tail also serves
    // archives whose members are not called A.TXT.
    const std::string tail = centralHeader("A.TXT") + endRecord();
    // 255 + 15 * 3 = 300 bytes. A name is cut after 256, which keeps the 255 L and the first O;
    // the other 44 bytes must still be skipped, or the header of B would not be found.
    const std::string longName = std::string("L") * 255 + std::string("ONG") * 15;  // 300 bytes
    // Zero sizes in the header (sizes in a descriptor after the data): the walk steps through
    // the data 4 bytes at a time and only finds what lies on that grid.
    const std::string descriptor =
        std::string("PK\x07\x08", 4) + le32(0x12345678) + le32(8) + le32(8);
    // The grid counts from the end of the header with the zero size. Data of 8 bytes and the 16 of
    // the descriptor make 24, a multiple of 4, so the next header is seen. With 5 bytes of data it
    // starts at 21 and is missed; "xyz" then moves the central header to 21 + 31 + 3 = 55, off the
    // grid too, and the walk runs to the end. A member is listed before its size is tested, which
    // is why failed walks can still leave lines.
    return {
        {"MembersFromFirstByte",
         localHeader("A.TXT", "hello") + localHeader("Sub/B.Bmp", "xy") + tail,
         ZipWalkResult::Completed,
         {member("sub/b.bmp"), member("a.txt")}},
        {"EndRecordOnlyFails", endRecord(), ZipWalkResult::Failed, {}},
        {"EmptyFileFails", "", ZipWalkResult::Failed, {}},
        {"HeaderAfter59999BytesFound",
         std::string(59999, 'x') + localHeader("A") + tail,
         ZipWalkResult::Completed,
         {member("a")}},
        {"HeaderAfter60000BytesFails",
         std::string(60000, 'x') + localHeader("A") + tail,
         ZipWalkResult::Failed,
         {}},
        {"SignatureRightAfterAnotherPNotFound",
         "P" + localHeader("A", "1234") + localHeader("B") + tail,
         ZipWalkResult::Completed,
         {member("b")}},
        {"LoneSignatureAfterPFails", "P" + localHeader("A") + tail, ZipWalkResult::Failed, {}},
        {"FolderMemberListed",
         localHeader("Docs/") + localHeader("Docs/ReadMe.TXT", "r") + tail,
         ZipWalkResult::Completed,
         {member("docs/readme.txt"), member("docs/")}},
        {"NameCutAtNul",
         localHeader(std::string("AB\0CD", 5)) + tail,
         ZipWalkResult::Completed,
         {member("ab")}},
        {"ExtraFieldSkipped",
         localHeader("A", "data", -1, "EXTRA") + localHeader("B") + tail,
         ZipWalkResult::Completed,
         {member("b"), member("a")}},
        {"OtherValuesPassedOver",
         localHeader("A", "dd") + "JUNK" + localHeader("B") + tail,
         ZipWalkResult::Completed,
         {member("b"), member("a")}},
        {"DescriptorOnGridFindsNext",
         localHeader("A", "", 0) + "abcdefgh" + descriptor + localHeader("B") + tail,
         ZipWalkResult::Completed,
         {member("b"), member("a")}},
        {"DescriptorCentralHeaderOnGridCompletes",
         localHeader("A", "", 0) + "abcdefgh" + tail,
         ZipWalkResult::Completed,
         {member("a")}},
        {"DescriptorOffGridRunsToEndAndFails",
         localHeader("A", "", 0) + "abcde" + descriptor + localHeader("B") + "xyz" + tail + "q",
         ZipWalkResult::Failed,
         {member("a")}},
        {"DataEndingWithin22LastBytesFails",
         localHeader("A", "1234") + std::string(21, '\0'),
         ZipWalkResult::Failed,
         {member("a")}},
        {"DataEndingExactly22BeforeEndCompletes",
         localHeader("A", "1234") + endRecord(),
         ZipWalkResult::Completed,
         {member("a")}},
        {"HugeSizeFailsBoundsTest",
         localHeader("A", "", 0x80000000LL) + tail,
         ZipWalkResult::Failed,
         {member("a")}},
        {"MaximalSizeFailsBoundsTest",
         localHeader("A", "", 0xFFFFFFFFLL) + tail,
         ZipWalkResult::Failed,
         {member("a")}},
        {"LongNameCutTo256",
         localHeader(longName) + localHeader("B") + tail,
         ZipWalkResult::Completed,
         {member("b"), member(std::string(255, 'l') + "o")}},
        {"TruncatedLongNameFails",
         localHeader(longName.substr(0, 280), "", 0, "", 300),
         ZipWalkResult::Failed,
         {}},
        {"TruncatedShortNameFails", localHeader("ABCDE", "", 0, "", 10), ZipWalkResult::Failed, {}},
        {"TruncatedHeaderFails",
         std::string("PK\x03\x04", 4) + std::string(25, '\0'),
         ZipWalkResult::Failed,
         {}},
        {"EndWhilePassingOverFails",
         localHeader("A") + std::string(30, 'z'),
         ZipWalkResult::Failed,
         {member("a")}},
    };
}

// ZipListerTest already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ZipWalkTest : public ZipListerTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(ZipWalkTest, EndsAsExpected) {
    const WalkCase& c = GetParam();
    // Starts at -1 so that a walk that never writes the count is noticed, even where no line is
    // expected.
    std::int32_t listed = -1;
    EXPECT_EQ(walk(c.bytes, &listed), c.result);
    EXPECT_EQ(linesOf(state), c.lines);
    EXPECT_EQ(listed, static_cast<std::int32_t>(c.lines.size()));
    EXPECT_EQ(state.foundFiles, static_cast<std::int32_t>(c.lines.size()));
    // A walk that fails on the archive's content stays silent; a message is due only when the file
    // cannot be opened.
    EXPECT_TRUE(host.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Archives, ZipWalkTest, ::testing::ValuesIn(walkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZipListerTest, CountsStatusAndEventsPerMember) {
    state.foundFiles = 5;  // members count on from what the scan found before
    // With "ab" in front, the search looks at offsets 0, 1 and 2 before it has the first header:
    // the three search events counted below.
    ASSERT_EQ(walk("ab" + localHeader("A") + localHeader("B") + endRecord()),
              ZipWalkResult::Completed);
    EXPECT_EQ(state.foundFiles, 7);
    EXPECT_EQ(host.statusLines,
              (std::vector<std::string>{"6 Datei(en) gefunden", "7 Datei(en) gefunden"}));
    // One event before each of the three search steps, one after each member.
    EXPECT_EQ(host.events, 3 + 2);
}

TEST_F(ZipListerTest, RealArchiveFromZipTool) {
    dir.write("src/A.TXT", "hello");
    dir.write("src/bilder/B.BMP", "bmpdata!");
    // Only files are named on the command line, so the archive has no entry for the folder bilder
    // itself.
    runIn(dir.path() + "/src", "zip -q -X ../REAL.ZIP A.TXT bilder/B.BMP");
    EXPECT_EQ(ListZipMembers("D:\\REAL.ZIP", dir.path() + "/REAL.ZIP", state, host),
              ZipWalkResult::Completed);
    EXPECT_EQ(linesOf(state), (std::vector<std::string>{member("bilder/b.bmp"), member("a.txt")}));
}

TEST_F(ZipListerTest, RealStreamedArchiveWithDescriptors) {
    // Written to a pipe, zip cannot go back to fill in the sizes: the headers hold zero sizes
    // and descriptors follow the data. Stored data of 8 bytes keeps the next header on the grid.
    dir.write("src/C.TXT", "abcdefgh");
    dir.write("src/D.TXT", "12345678");
    // -0 stores the data, so 8 bytes stay 8, and -fz- keeps ZIP64 entries out. The pipe to cat
    // matters: redirected straight to a file, the output would be seekable and zip could fill in
    // the sizes.
    runIn(dir.path() + "/src", "zip -q -X -0 -fz- - C.TXT D.TXT | cat > ../STREAM.ZIP");
    EXPECT_EQ(ListZipMembers("D:\\STREAM.ZIP", dir.path() + "/STREAM.ZIP", state, host),
              ZipWalkResult::Completed);
    EXPECT_EQ(linesOf(state), (std::vector<std::string>{member("d.txt"), member("c.txt")}));
}

TEST_F(ZipListerTest, UnopenableArchiveReportsDiscPath) {
    std::int32_t listed = -1;
    EXPECT_EQ(
        ListZipMembers("D:\\Daten\\FEHLT.ZIP", dir.path() + "/missing.zip", state, host, &listed),
        ZipWalkResult::Failed);
    // The message names the path on the disc, not the temporary one that was tried.
    EXPECT_EQ(host.errors,
              std::vector<std::string>{"Kann Datei D:\\Daten\\FEHLT.ZIP nicht öffnen"});
    EXPECT_EQ(listed, 0);
    EXPECT_TRUE(state.lines.empty());
}

// A FIFO or a link named like an archive is no archive: never opened, no message.
TEST_F(ZipListerTest, FifoOrLinkIsNoArchive) {
    // Opening a FIFO for reading blocks until a writer comes, so a walk that opened it would hang
    // here. The link points to the same FIFO and would hang as well if it were followed.
    const std::string fifo = dir.path() + "/PIPE.ZIP";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string link = dir.path() + "/LINK.ZIP";
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    EXPECT_EQ(ListZipMembers("D:\\PIPE.ZIP", fifo, state, host), ZipWalkResult::Failed);
    EXPECT_EQ(ListZipMembers("D:\\LINK.ZIP", link, state, host), ZipWalkResult::Failed);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(state.lines.empty());
}

struct CancelCase {
    const char* name;
    int cancelAtEvent;
    std::vector<std::string> linesLeft;
};
void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class ZipCancelTest : public ZipListerTest, public ::testing::WithParamInterface<CancelCase> {};

// 5000 bytes before the first header: events 1..5001 are search steps, 5002 and 5003 follow
// the two members.
TEST_P(ZipCancelTest, StopsWhereTheCancelWasHandled) {
    const CancelCase& c = GetParam();
    host.cancelAtEvent(c.cancelAtEvent, /*keepLines=*/true);
    const std::string bytes = std::string(5000, 'x') + localHeader("A") + localHeader("B") +
                              centralHeader("A") + endRecord();
    // Stopped also holds for a cancel after the last member, although the central header that
    // would complete the walk comes next.
    EXPECT_EQ(walk(bytes), ZipWalkResult::Stopped);
    // The count stands still at the cancel: the walk asks for no further event once one has been
    // answered that way.
    EXPECT_EQ(host.events, c.cancelAtEvent);
    EXPECT_EQ(linesOf(state), c.linesLeft);
    EXPECT_EQ(host.callsAfterCancel, 0);
}

// The points lie on both sides of each change. Event 5001 belongs to the search step at offset
// 5000, where the header of A starts, and leaves no line; event 5002 comes after A is listed, so
// its line is there.
INSTANTIATE_TEST_SUITE_P(
    Points, ZipCancelTest,
    ::testing::Values(CancelCase{"FirstSearchStep", 1, {}}, CancelCase{"DuringSearch", 2500, {}},
                      CancelCase{"LastSearchStep", 5001, {}},
                      CancelCase{"AfterFirstMember", 5002, {member("a")}},
                      CancelCase{"AfterLastMember", 5003, {member("b"), member("a")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvanex::testing
