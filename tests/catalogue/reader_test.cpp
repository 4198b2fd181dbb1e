#include "catalogue/reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/search_recorder.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using namespace std::string_literals;

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_folder.empty()); }

    std::string writeCatalogue(const std::string& bytes, const std::string& name = "cd.qmv") {
        const std::string path = m_folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::vector<std::string> search(const std::string& bytes, const std::string& pattern,
                                    bool searchInZip = true) {
        const std::string path = writeCatalogue(bytes);
        EXPECT_EQ(searchCatalogue(path, SearchRequest{pattern, searchInZip}, host).errorNumber, 0);
        return host.rows;
    }

    TempDir m_dir{"korvanex-reader"};
    const std::string m_folder = m_dir.path();
    testing::SearchRecorder host;
};

// Marker bytes and the line end, for building catalogue bytes.
const std::string F = "\x01";  // file line
const std::string D = "\x02";  // folder line
const std::string Z = "\x03";  // ZIP line
const std::string M = "\x04";  // member line
const std::string E = "\r\n";

// The disc of the format's worked example, as the scanner writes it.
const std::string kExample = D + "D:\\" + E + F + "setup.exe" + E + F + "readme.txt" + E + D +
                             "D:\\LEER\\UNTER\\" + E + F + "x.dat" + E + D + "D:\\DATEN\\" + E + Z +
                             "paket.zip" + E + M + "bilder/b.bmp" + E + M + "a.txt" + E + F +
                             "liesmich.txt" + E;

TEST_F(ReaderTest, WorkedExample) {
    EXPECT_EQ(search(kExample, "*.txt"),
              (std::vector<std::string>{"readme.txt|D:\\", "a.txt|D:\\DATEN\\paket.zip",
                                        "liesmich.txt|D:\\DATEN\\"}));
}

TEST_F(ReaderTest, WorkedExampleArchiveName) {
    EXPECT_EQ(search(kExample, "*paket*"), (std::vector<std::string>{"paket.zip|D:\\DATEN\\"}));
}

TEST_F(ReaderTest, StarListsEveryLineButFolders) {
    EXPECT_EQ(
        search(kExample, "*"),
        (std::vector<std::string>{"setup.exe|D:\\", "readme.txt|D:\\", "x.dat|D:\\LEER\\UNTER\\",
                                  "paket.zip|D:\\DATEN\\", "bilder/b.bmp|D:\\DATEN\\paket.zip",
                                  "a.txt|D:\\DATEN\\paket.zip", "liesmich.txt|D:\\DATEN\\"}));
}

// Without the ZIP switch an archive is a file on the disc and its members are not searched.
TEST_F(ReaderTest, ZipSwitchOff) {
    EXPECT_EQ(
        search(kExample, "*", /*searchInZip=*/false),
        (std::vector<std::string>{"setup.exe|D:\\", "readme.txt|D:\\", "x.dat|D:\\LEER\\UNTER\\",
                                  "paket.zip|D:\\DATEN\\", "liesmich.txt|D:\\DATEN\\"}));
}

struct ReadCase {
    const char* label;
    std::string bytes;
    std::vector<std::string> rows;  // for the pattern "*" with the ZIP switch on
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.label;
}

class ReadingRules : public ReaderTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadingRules, ListsLines) {
    EXPECT_EQ(search(GetParam().bytes, "*"), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    ForeignFiles, ReadingRules,
    ::testing::Values(
        ReadCase{"EmptyFile", "", {}},
        ReadCase{"LineFeedInText", D + "D:\\" + E + F + "a\nb" + E, {"a\nb|D:\\"}},
        ReadCase{"LineFeedOnlyDirectlyAfterCr", F + "a" + E + "\n" + F + "b" + E, {"a|", F + "b|"}},
        ReadCase{"CrWithoutLineFeed", F + "a\r" + F + "b" + E, {"a|", "b|"}},
        ReadCase{"EofMarkInText",
                 F + "a.txt" + E + F + "b.t\x1axt" + E + F + "c.txt" + E,
                 {"a.txt|", "b.t|"}},
        ReadCase{"EofMarkAsMarker", F + "a" + E + "\x1a" + F + "b" + E, {"a|"}},
        ReadCase{"NoFinalLineEnd", F + "a" + E + F + "b", {"a|", "b|"}},
        ReadCase{"FinalCrOnly", F + "a\r", {"a|"}},
        ReadCase{"EmptyLinePassedOver", F + "a" + E + E + F + "b" + E, {"a|", "b|"}},
        ReadCase{"UnknownMarkersAreFiles",
                 "\x07x" + E + '\0' + "y" + E + "\xff" + "z" + E + F + E,
                 {"x|", "y|", "z|", "|"}},
        ReadCase{
            "LinesBeforeAnyFolder", F + "a" + E + D + "D:\\" + E + F + "b" + E, {"a|", "b|D:\\"}},
        ReadCase{"MemberWithoutZipLine", D + "D:\\X\\" + E + M + "m.txt" + E, {"m.txt|D:\\X\\"}},
        ReadCase{"FolderLineEndsArchive",
                 D + "D:\\" + E + Z + "p.zip" + E + D + "D:\\Y\\" + E + M + "m" + E,
                 {"p.zip|D:\\", "m|D:\\Y\\"}},
        ReadCase{"FileAfterMembersHasFolderAlone",
                 D + "D:\\" + E + Z + "p.zip" + E + M + "m" + E + F + "f" + E + M + "n" + E,
                 {"p.zip|D:\\", "m|D:\\p.zip", "f|D:\\", "n|D:\\p.zip"}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.label; });

// Failures to open or read end the catalogue with the system's error number; the reader
// never blocks on a FIFO in place of a catalogue.
TEST_F(ReaderTest, FailuresCarryTheErrorNumber) {
    const std::string fifo = m_folder + "/ROHR.QMV";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        int error;
    } cases[] = {{m_folder + "/FEHLT.QMV", ENOENT}, {m_folder, EISDIR}, {fifo, EINVAL}};
    for (const auto& c : cases) {
        EXPECT_EQ(searchCatalogue(c.path, SearchRequest{"*", true}, host).errorNumber, c.error)
            << c.path;
    }
    EXPECT_TRUE(host.rows.empty());
}

// A row call that says stop ends the search at that row; a stop flag set by the liveness hook
// ends it within a few kilobytes, the rows before staying.
TEST_F(ReaderTest, StopsAtTheRowThatSaysSoAndSoonAfterTheFlag) {
    host.stopAtRow = 2;
    EXPECT_EQ(search(kExample, "*"),
              (std::vector<std::string>{"setup.exe|D:\\", "readme.txt|D:\\"}));

    std::string big = D + "D:\\" + E;
    for (int i = 0; i < 20000; ++i)
        big += F + "datei" + std::to_string(i) + ".txt" + E;
    const std::string path = writeCatalogue(big);
    std::atomic<bool> stop{false};
    SearchControl control;
    control.stop = &stop;
    int calls = 0;
    control.keepAlive = [&] { stop = ++calls == 2; };
    testing::SearchRecorder rows;
    const CatalogueEnd end = searchCatalogue(path, SearchRequest{"*", true}, rows, 0, control);
    EXPECT_TRUE(end.stopped);
    EXPECT_EQ(calls, 2);
    ASSERT_GT(rows.rows.size(), 100u);
    ASSERT_LT(rows.rows.size(), 2000u);
    for (std::size_t i = 0; i < rows.rows.size(); ++i)
        ASSERT_EQ(rows.rows[i], "datei" + std::to_string(i) + ".txt|D:\\");
}

// Each row carries the byte offset of its line's marker byte in the file.
TEST_F(ReaderTest, RowsCarryTheirLineOffset) {
    search(kExample, "*");
    ASSERT_EQ(host.offsets.size(), host.rows.size());
    for (std::size_t i = 0; i < host.rows.size(); ++i) {
        const std::string name = host.rows[i].substr(0, host.rows[i].find('|'));
        const std::uint64_t at = host.offsets[i];
        ASSERT_LT(at, kExample.size());
        EXPECT_TRUE(kExample[at] == F[0] || kExample[at] == Z[0] || kExample[at] == M[0]);
        EXPECT_EQ(kExample.substr(at + 1, name.size() + 2), name + E) << name;
    }
}

// Line ends and lines that straddle the reader's blocks, and lines longer than it keeps.
TEST_F(ReaderTest, LongLinesAndBlockEdges) {
    const std::size_t block = 256 * 1024;
    std::string bytes = D + "D:\\" + E;
    std::vector<std::string> expected;
    while (bytes.size() + 1000 < block) {
        bytes += F + std::string(997, 'f') + E;
        expected.push_back(std::string(997, 'f') + "|D:\\");
    }
    // The CR of this line is the last byte of the first block, its LF the first of the next.
    const std::string last(block - bytes.size() - 2, 'g');
    bytes += F + last + E;
    expected.push_back(last + "|D:\\");
    ASSERT_EQ(bytes[block - 1], '\r');

    const std::string kept(kMaxLineText, 'D');
    bytes += D + std::string(100 * 1000, 'D') + E;  // over-long, within a block
    bytes += F + "b" + E;
    expected.push_back("b|" + kept);
    bytes += F + std::string(700 * 1000, 'x') + E;  // longer than a block
    expected.push_back(std::string(kMaxLineText, 'x') + "|" + kept);
    bytes += F + "c" + E;
    expected.push_back("c|" + kept);
    bytes += F + std::string(300 * 1000, 'y');  // unended at the end of the file
    expected.push_back(std::string(kMaxLineText, 'y') + "|" + kept);

    EXPECT_EQ(search(bytes, "*"), expected);

    // Patterns with a letter that few lines hold, found across the blocks.
    for (const auto& [pattern, row] : {std::pair{"*g*", expected[expected.size() - 5]},
                                       std::pair{"c", expected[expected.size() - 2]},
                                       std::pair{"b", expected[expected.size() - 4]}}) {
        host.rows.clear();
        EXPECT_EQ(search(bytes, pattern), std::vector<std::string>{row}) << pattern;
    }
}

// Folders by their own names: each once, where the catalogue first names it (a folder holding
// no file by its subfolders' lines), with the folder that holds it; ASCII case never counts.
TEST_F(ReaderTest, FoldersAreFoundByTheirNamesOnceEach) {
    const MatchOptions none{};
    const MatchOptions whole{.wholeName = true};
    const MatchOptions letters{.ignoreCase = true};
    const std::string umlauts = kExample + D +
                                "D:\\\xC3\x9C"
                                "BERSICHT\\" +
                                E + F + "a" + E + D +
                                "D:\\\xDC"
                                "BERSICHT\\" +
                                E + F + "b" + E;
    struct Row {
        const char* pattern;
        MatchOptions options;
        std::vector<std::string> rows;
    };
    const Row rows[] = {
        {"leer", none, {"LEER\\|D:\\"}},
        {"UNTER", none, {"UNTER\\|D:\\LEER\\"}},
        {"*e*",
         whole,
         {"setup.exe|D:\\", "readme.txt|D:\\", "LEER\\|D:\\", "UNTER\\|D:\\LEER\\", "DATEN\\|D:\\",
          "paket.zip|D:\\DATEN\\", "bilder/b.bmp|D:\\DATEN\\paket.zip", "liesmich.txt|D:\\DATEN\\",
          "\xC3\x9C"
          "BERSICHT\\|D:\\",
          "\xDC"
          "BERSICHT\\|D:\\"}},
        {"d*", whole, {"DATEN\\|D:\\"}},
        {"d?", whole, {}},
        // Letters beyond ASCII only with the option, in both encodings.
        {"\xC3\xBC"
         "bersicht",
         none,
         {}},
        {"\xC3\xBC"
         "bersicht",
         letters,
         {"\xC3\x9C"
          "BERSICHT\\|D:\\",
          "\xDC"
          "BERSICHT\\|D:\\"}},
    };
    for (const Row& row : rows) {
        host = {};
        const std::string path = writeCatalogue(umlauts);
        SearchRequest request{row.pattern, true};
        request.match = row.options;
        request.folderNames = true;
        ASSERT_EQ(searchCatalogue(path, request, host).errorNumber, 0);
        EXPECT_EQ(host.rows, row.rows) << row.pattern;
        for (std::size_t i = 0; i < host.rows.size(); ++i)
            EXPECT_EQ(host.folderRows[i], host.rows[i].find("\\|") != std::string::npos);
    }

    // The folder line that names a folder first gives its row's offset; without the switch no
    // folder is a row.
    host = {};
    SearchRequest request{"unter", true};
    request.folderNames = true;
    const std::string path = writeCatalogue(kExample);
    searchCatalogue(path, request, host);
    ASSERT_EQ(host.offsets.size(), 1u);
    EXPECT_EQ(host.offsets[0], kExample.find("\x02"
                                             "D:\\LEER"));
    host = {};
    EXPECT_EQ(search(kExample, "unter"), std::vector<std::string>{});
}

// A catalogue written elsewhere may name a folder again after its subfolders: it is listed
// once, where it was first named.
TEST_F(ReaderTest, AFolderNamedAgainLaterIsListedOnce) {
    const std::string bytes =
        D + "D:\\A\\B\\" + E + D + "D:\\A\\C\\" + E + D + "D:\\A\\" + E + D + "D:\\AB\\" + E;
    SearchRequest request{"a*", true};
    request.folderNames = true;
    searchCatalogue(writeCatalogue(bytes), request, host);
    EXPECT_EQ(host.rows, (std::vector<std::string>{"A\\|D:\\", "AB\\|D:\\"}));
}

}  // namespace
}  // namespace korvanex::testing
