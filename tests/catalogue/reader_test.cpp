#include "catalogue/reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvanex {
namespace {

using namespace std::string_literals;

// Records what the reader hands on; can ask for a stop after a number of lines.
class RecordingHost : public SearchHost {
public:
    void processPendingEvents() override { ++events; }
    bool stopRequested() override {
        ++lineEnds;
        return stopAfterLines > 0 && lineEnds >= stopAfterLines;
    }
    void addResultRow(std::string_view name, std::string_view folder) override {
        EXPECT_EQ(events, lineEnds + 1) << "a row must be added while its line is handled";
        rows.push_back(ResultRow{std::string(name), std::string(folder)});
    }
    void showReadError(const std::string& message) override { errors.push_back(message); }

    // Rows as "name|folder".
    std::vector<std::string> rowTexts() const {
        std::vector<std::string> texts;
        for (const ResultRow& row : rows)
            texts.push_back(row.name + "|" + row.folder);
        return texts;
    }

    int events = 0;
    int lineEnds = 0;
    int stopAfterLines = 0;
    std::vector<ResultRow> rows;
    std::vector<std::string> errors;
};

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/korvanex-reader-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string writeCatalogue(const std::string& bytes, const std::string& name = "cd.qmv") {
        const std::string path = m_folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::vector<std::string> search(const std::string& bytes, const std::string& pattern,
                                    bool searchInZip = true) {
        const std::string path = writeCatalogue(bytes);
        SearchCatalogue(path, path, SearchRequest{pattern, searchInZip}, host);
        EXPECT_TRUE(host.errors.empty());
        return host.rowTexts();
    }

    std::string m_folder;
    RecordingHost host;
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
    EXPECT_EQ(host.events, 10);
    EXPECT_EQ(host.lineEnds, 10);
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

TEST_F(ReaderTest, MissingFileIsReported) {
    const std::string path = m_folder + "/FEHLT.QMV";
    SearchCatalogue(path, path, SearchRequest{"*", true}, host);
    EXPECT_EQ(host.errors, std::vector<std::string>{"Konnte " + path + " nicht öffnen!"});
    EXPECT_TRUE(host.rows.empty());
}

// A folder opens but cannot be read: the failure while reading gets the same message, naming
// the registered path rather than where the file was looked up.
TEST_F(ReaderTest, ReadFailureIsReportedWithRegisteredPath) {
    SearchCatalogue("C:\\KATALOG\\CD.QMV", m_folder, SearchRequest{"*", true}, host);
    EXPECT_EQ(host.errors, std::vector<std::string>{"Konnte C:\\KATALOG\\CD.QMV nicht öffnen!"});
}

// A FIFO in place of a catalogue must not block the search in open(); it is no catalogue.
TEST_F(ReaderTest, FifoIsRefusedWithoutBlocking) {
    const std::string path = m_folder + "/ROHR.QMV";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    SearchCatalogue(path, path, SearchRequest{"*", true}, host);
    EXPECT_EQ(host.errors, std::vector<std::string>{"Konnte " + path + " nicht öffnen!"});
    EXPECT_TRUE(host.rows.empty());
}

TEST_F(ReaderTest, StopEndsAfterTheLineBeingHandled) {
    host.stopAfterLines = 3;
    EXPECT_EQ(search(kExample, "*"),
              (std::vector<std::string>{"setup.exe|D:\\", "readme.txt|D:\\"}));
    EXPECT_EQ(host.events, 3);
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
    EXPECT_EQ(host.events, static_cast<int>(expected.size()) + 2);

    // Patterns with a letter that few lines hold, found across the blocks.
    for (const auto& [pattern, row] : {std::pair{"*g*", expected[expected.size() - 5]},
                                       std::pair{"c", expected[expected.size() - 2]},
                                       std::pair{"b", expected[expected.size() - 4]}}) {
        host.rows.clear();
        EXPECT_EQ(search(bytes, pattern), std::vector<std::string>{row}) << pattern;
    }
}

}  // namespace
}  // namespace korvanex
