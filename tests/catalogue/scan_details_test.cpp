/*
 * Scans a small temporary disc and checks the records kept beside the catalogue lines: size, time,
 * flags and SHA-256. The fixture builds the disc anew for each test, and its scan() fills the
 * shared state, then matches records to lines by byte offset. Later steps reuse that state to
 * upset it on purpose, or to write the details out and read them back as a tree. The checksum pass
 * also runs on its own, over records added by hand.
 */
#include "catalogue/scan_details.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>

#include "catalogue/catalogue_tree.h"
#include "catalogue/checksum_pass.h"
#include "catalogue/scanner.h"
#include "platform/fs/posix_folder_enumerator.h"
#include "support/catalogue_bytes.h"
#include "support/scan_fixture.h"

namespace korvanex::testing {
namespace {

using testing::FakeScanHost;
using testing::runIn;
using testing::TempDir;
using testing::writeFile;

// Seconds since 1970 of a local date, as ZIP records it and the file system shows it.
std::int64_t localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts{};
    // tm counts years from 1900 and months from 0, so 1 May 2020 goes in as 120, 4, 1.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // A negative value lets mktime decide whether daylight saving applied; a fixed 0 would put
    // summer dates an hour off in zones that have it.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

void setTime(const std::string& path, std::int64_t seconds) {
    // The file clock may count from another epoch than the system clock, so the seconds pass
    // through from_sys and are not used as a file time directly.
    const auto since = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
    std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(since));
}

// Records hold nanoseconds, localTime gives seconds.
constexpr std::int64_t kNs = 1000000000;

class ScanDetailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        disc = dir.mkdir("disc");
        writeFile(disc + "/README.TXT", "lies mich");
        setTime(disc + "/README.TXT", localTime(2020, 5, 1, 12, 0, 0));
        // 3145735 bytes: the odd 7 make a read in power-of-two blocks end on a partial one.
        big = std::string(3 * 1024 * 1024 + 7, 'b');
        // One differing byte makes the position of the data matter to the checksum.
        big[12345] = 'x';
        // This write also brings DATEN into being, which the zip command below needs as its target
        // folder.
        dir.write("disc/DATEN/BIG.BIN", big);
        const std::string source = dir.mkdir("src");
        writeFile(source + "/A.TXT", "a");
        // The time is set before zip copies it into the archive. Its seconds are even because
        // ZIP's basic time field counts in steps of two, and -X leaves out the extra fields that
        // could hold a finer one.
        setTime(source + "/A.TXT", localTime(2021, 3, 4, 5, 6, 8));
        runIn(source, "zip -q -X -D ../disc/DATEN/PAKET.ZIP A.TXT");
        // The expected size and checksum of the archive come from the bytes zip really produced.
        zipBytes = testing::readFile(disc + "/DATEN/PAKET.ZIP");
    }

    // Scans the disc with the ZIP option and returns the details by line text.
    std::map<std::string, FileDetails> scan(bool checksums) {
        // A fresh state keeps lines of an earlier scan out of this one; running must then be set,
        // as a scan with the flag cleared adds nothing.
        state = ScanState{};
        state.running = true;
        state.zipOption = true;
        state.checksumOption = checksums;
        FakeScanHost host(state);
        PosixFolderEnumerator folders;
        DriveScanner(state, host, folders).scan("D:", disc);
        const DiscDetails details = detailsOfScan(state, DiscRecord{});
        // Each record names its own line: its offset is where that line begins in the file.
        std::string catalogue;
        std::map<std::uint64_t, std::string> lineAt;
        for (const std::string& line : state.lines) {
            // The offset is taken before the line is added, and each line counts its CR LF: the 11
            // bytes of the readme.txt line put the next one 13 further on.
            lineAt[catalogue.size()] = line;
            catalogue += line + "\r\n";
        }
        std::map<std::string, FileDetails> byLine;
        for (const FileDetails& file : details.files) {
            // Checked before the lookup below, which would insert an empty line for an unknown
            // offset.
            EXPECT_TRUE(lineAt.count(file.lineOffset)) << file.lineOffset;
            byLine[lineAt[file.lineOffset]] = file;
        }
        EXPECT_EQ(details.files.size(), state.lines.size() - 2);  // all but two folder lines
        return byLine;
    }

    TempDir dir{"korvanex-scan-details"};
    std::string disc;
    std::string big;
    std::string zipBytes;
    ScanState state;
};

TEST_F(ScanDetailsTest, SizesTimesAndChecksumsOfEveryLine) {
    const auto byLine = scan(/*checksums=*/true);
    struct Expected {
        std::string line;
        std::uint64_t size;
        std::int64_t seconds;  // 0: the file's own time, not checked
        std::uint32_t flags;
        std::string content;  // whose SHA-256 is recorded
    };
    // The marker is a literal of its own before big.bin and a.txt, because b and a are hex digits
    // and would be read as part of the escape.
    const Expected table[] = {
        {"\x01readme.txt", 9, localTime(2020, 5, 1, 12, 0, 0), kDetailHasChecksum, "lies mich"},
        {"\x01"
         "big.bin",
         big.size(), 0, kDetailHasChecksum, big},
        {"\x03paket.zip", zipBytes.size(), 0, kDetailHasChecksum, zipBytes},
        {"\x04"
         "a.txt",
         1, localTime(2021, 3, 4, 5, 6, 8), kDetailMember, ""},
    };
    // The equal count rules out surplus lines, which the loop over the table would not notice.
    ASSERT_EQ(byLine.size(), std::size(table));
    for (const Expected& row : table) {
        ASSERT_TRUE(byLine.count(row.line)) << row.line;
        const FileDetails& file = byLine.at(row.line);
        EXPECT_EQ(file.size, row.size) << row.line;
        if (row.seconds != 0) {
            EXPECT_EQ(file.modifiedNs, row.seconds * kNs) << row.line;
        }
        EXPECT_NE(file.modifiedNs, kUnknownTime) << row.line;
        EXPECT_EQ(file.flags, row.flags) << row.line;
        if (row.flags & kDetailHasChecksum) {
            EXPECT_EQ(file.sha256, Sha256::of(row.content)) << row.line;
        }
    }
    EXPECT_TRUE(state.unreadable.empty());
}

TEST_F(ScanDetailsTest, WithoutChecksumsNoFileIsRead) {
    for (const auto& [line, file] : scan(/*checksums=*/false)) {
        // The member a.txt keeps its member flag without checksums, so that bit is masked out; any
        // other must be clear.
        EXPECT_EQ(file.flags & ~kDetailMember, 0u) << line;
        EXPECT_EQ(file.sha256, Sha256Digest{}) << line;
    }
    EXPECT_FALSE(detailsOfScan(state, {}).checksums);
}

TEST_F(ScanDetailsTest, DetailsOutOfStepWithTheLinesAreNotWritten) {
    scan(/*checksums=*/false);
    // Three records now face four file, archive and member lines. The result is no records at all,
    // where pairing them up would give lines the details of their neighbours.
    state.details.pop_front();
    EXPECT_TRUE(detailsOfScan(state, {}).files.empty());
}

// Plays the cancel button at the first progress report after some bytes were read.
class CancellingHost : public FakeScanHost {
public:
    explicit CancellingHost(ScanState& state) : FakeScanHost(state), m_state(state) {}
    void checksumProgress(std::uint64_t done, std::uint64_t total) override {
        reports.emplace_back(done, total);
        // The report at zero bytes is only noted. Testing running as well makes the cancel happen
        // once, even if further reports came.
        if (done > 0 && m_state.running) {
            m_state.running = false;
            m_state.clearLines();
        }
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;

private:
    ScanState& m_state;
};

TEST_F(ScanDetailsTest, ACancelDuringTheChecksumsEndsThemAtOnce) {
    // The options are set here and not through scan(), which would bring its own host without the
    // cancel.
    state.running = true;
    state.zipOption = true;
    state.checksumOption = true;
    CancellingHost host(state);
    PosixFolderEnumerator folders;
    DriveScanner(state, host, folders).scan("D:", disc);
    // One report before any reading and one that cancels; a third would mean the pass went on.
    ASSERT_EQ(host.reports.size(), 2u);
    EXPECT_EQ(host.reports[0].first, 0u);
    // The total is known before the first byte is read. It leaves out the member, whose data is
    // read as part of its archive.
    EXPECT_EQ(host.reports[0].second, 9 + big.size() + zipBytes.size());
    EXPECT_TRUE(state.lines.empty());
    EXPECT_TRUE(state.details.empty());
    EXPECT_TRUE(state.unreadable.empty());
}

// The catalogue browser's tree: sizes and times of files, folder totals from the details.
TEST_F(ScanDetailsTest, TheCatalogueTreeShowsSizesAndFolderTotals) {
    scan(/*checksums=*/false);
    const std::string catalogue = dir / "DISC.qmv";
    std::string bytes;
    for (const std::string& line : state.lines)
        bytes += line + "\r\n";
    writeFile(catalogue, bytes);
    ASSERT_FALSE(writeScanDetails(catalogue, state, DiscRecord{}));

    const CatalogueTree tree = CatalogueTree::read(catalogue, catalogue);
    ASSERT_TRUE(tree.hasDetails());
    std::map<std::string, const CatalogueTree::Node*> byName;
    for (CatalogueTree::Id id = 1; id < tree.size(); ++id)
        byName[tree.node(id).name] = &tree.node(id);
    // A lookup of an absent name would yield a null pointer, so these three are checked before
    // they are dereferenced.
    ASSERT_TRUE(byName.count("big.bin") && byName.count("DATEN") && byName.count("a.txt"));
    EXPECT_EQ(byName["readme.txt"]->size, 9u);
    EXPECT_EQ(byName["readme.txt"]->modifiedNs, localTime(2020, 5, 1, 12, 0, 0) * kNs);
    EXPECT_EQ(byName["a.txt"]->size, 1u);  // the member, as its archive gives it
    // A folder holds its files and archives; a member is in its archive's size already.
    EXPECT_EQ(byName["DATEN"]->size, big.size() + zipBytes.size());
    // The total of DATEN plus the 9 bytes of readme.txt; the member's single byte is not added.
    EXPECT_EQ(tree.node(CatalogueTree::kTop).size, 9 + big.size() + zipBytes.size());

    // Changed by hand: the tree is the same, without sizes.
    writeFile(catalogue, bytes + catalogueBytes({file("neu.txt")}));
    // The details written earlier still describe the catalogue without the added line.
    const CatalogueTree stale = CatalogueTree::read(catalogue, catalogue);
    EXPECT_EQ(stale.detailsState(), DetailsState::Stale);
    for (CatalogueTree::Id id = 1; id < stale.size(); ++id)
        EXPECT_EQ(stale.node(id).size, kUnknownSize) << stale.node(id).name;
}

TEST(ChecksumPass, UnreadableFilesAreRecordedAndTheRestIsRead) {
    TempDir dir("korvanex-checksums");
    const std::string there = dir.write("DA.TXT", "da");
    // Opening a FIFO with no writer for plain reading blocks, so a pass that tried it would hang
    // here.
    ASSERT_EQ(::mkfifo((dir / "ROHR").c_str(), 0600), 0);
    // The link leads to a readable file, so its clear flags below show that it was passed over and
    // not that reading failed.
    std::filesystem::create_symlink(there, dir / "LINK");

    ScanState state;
    state.running = true;
    state.checksumOption = true;
    // Front insertion, as the walk does: the first file found ends up last.
    state.addDetails(2, 0, 0, {there, "D:\\DA.TXT"});
    state.addDetails(0, 0, 0, {dir / "WEG.TXT", "D:\\WEG.TXT"});
    state.addDetails(0, 0, 0, {dir / "ROHR", "D:\\ROHR"});
    state.addDetails(0, 0, 0, {dir / "LINK", "D:\\LINK"});
    // A member has no path of its own to read.
    state.addDetails(5, 0, kDetailMember, {});
    testing::FakeScanHost host(state);
    takeChecksums(state, host);

    EXPECT_EQ(state.details[4].flags, kDetailHasChecksum);
    EXPECT_EQ(state.details[4].sha256, Sha256::of("da"));
    EXPECT_EQ(state.details[3].flags, kDetailUnreadable);  // gone since the walk
    EXPECT_EQ(state.details[2].flags, 0u);                 // a FIFO is not opened
    EXPECT_EQ(state.details[1].flags, 0u);                 // nor is a link followed
    EXPECT_EQ(state.details[0].flags, kDetailMember);
    // The list names the file by its path on the disc, the second of the pair, not by the native
    // one.
    EXPECT_EQ(state.unreadable, std::vector<std::string>{"D:\\WEG.TXT"});
}

}  // namespace
}  // namespace korvanex::testing
