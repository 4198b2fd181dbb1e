#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"

namespace korvanex::clitest {
namespace {

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

class SearchCliTest : public ::testing::Test {
protected:
    TempDir dir;
    // The worked example's catalogue, under a name whose description keeps an inner dot.
    std::string worked = dir / "Work.Disc.qmv";

    void SetUp() override {
        writeFile(worked,
                  catalogueBytes({folder("D:\\"), file("setup.exe"), file("readme.txt"),
                                  folder("D:\\LEER\\UNTER\\"), file("x.dat"), folder("D:\\DATEN\\"),
                                  zip("paket.zip"), member("bilder/b.bmp"), member("a.txt"),
                                  file("liesmich.txt")}));
    }
};

struct SearchCase {
    const char* name;
    std::vector<std::string> options;
    std::string pattern;
    std::string rows;
    int exitCode;
};

// Keeps the test names short in listings.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchRowsTest : public SearchCliTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchRowsTest, PrintsRowsInReaderOrder) {
    const SearchCase& c = GetParam();
    std::vector<std::string> args = {"search"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(c.pattern);
    args.push_back(worked);
    const RunResult result = run(args);
    EXPECT_EQ(result.out, c.rows);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchRowsTest,
    ::testing::Values(SearchCase{"TxtWithZip",
                                 {},
                                 "*.txt",
                                 "readme.txt\tWork.Disc\tD:\\\n"
                                 "a.txt\tWork.Disc\tD:\\DATEN\\paket.zip\n"
                                 "liesmich.txt\tWork.Disc\tD:\\DATEN\\\n",
                                 0},
                      SearchCase{
                          "ArchiveItself", {}, "*paket*", "paket.zip\tWork.Disc\tD:\\DATEN\\\n", 0},
                      SearchCase{"TxtWithoutZip",
                                 {"--no-zip"},
                                 "*.txt",
                                 "readme.txt\tWork.Disc\tD:\\\n"
                                 "liesmich.txt\tWork.Disc\tD:\\DATEN\\\n",
                                 0},
                      SearchCase{"EmptyPatternListsEverything",
                                 {},
                                 "",
                                 "setup.exe\tWork.Disc\tD:\\\n"
                                 "readme.txt\tWork.Disc\tD:\\\n"
                                 "x.dat\tWork.Disc\tD:\\LEER\\UNTER\\\n"
                                 "paket.zip\tWork.Disc\tD:\\DATEN\\\n"
                                 "bilder/b.bmp\tWork.Disc\tD:\\DATEN\\paket.zip\n"
                                 "a.txt\tWork.Disc\tD:\\DATEN\\paket.zip\n"
                                 "liesmich.txt\tWork.Disc\tD:\\DATEN\\\n",
                                 0},
                      SearchCase{"NoHit", {}, "*.doc", "", 1}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST_F(SearchCliTest, UnreadableCatalogueIsReportedAndTheOthersSearched) {
    const std::string other = dir / "zwei.qmv";
    writeFile(other, catalogueBytes({folder("E:\\"), file("readme.txt")}));
    const std::string missing = dir / "fehlt.qmv";
    RunResult result = run({"search", "readme*", worked, missing, other});
    EXPECT_EQ(result.out, "readme.txt\tWork.Disc\tD:\\\nreadme.txt\tzwei\tE:\\\n");
    EXPECT_EQ(result.err, "Konnte " + missing +
                              " nicht \xc3\xb6"
                              "ffnen!\n");
    EXPECT_EQ(result.exitCode, 0);

    result = run({"search", "*", missing});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.exitCode, 1);
}

TEST_F(SearchCliTest, WithoutCataloguesSearchesListedRegisterEntries) {
    writeFile(dir / "erste.qmv", catalogueBytes({folder("D:\\"), file("eins.txt")}));
    writeFile(dir / "geloescht.qmv", catalogueBytes({folder("D:\\"), file("weg.txt")}));
    writeFile(dir / "vierte.qmv",
              catalogueBytes({folder("E:\\X\\"), file("vier.txt"), file("nicht.doc")}));
    const std::string missing = upperAscii(dir / "fehlt.qmv");
    const std::string settings = dir / "CDArchiv.ini";
    writeFile(settings,
              "[CDNames]\r\nCDName4=Vierte\r\nCDName2=\r\nCDName1=Erste\r\nCDName3=Dritte\r\n"
              "[CDArchives]\r\nCDArchive1=" +
                  upperAscii(dir / "erste.qmv") + "\r\nCDArchive2=" + (dir / "geloescht.qmv") +
                  "\r\nCDArchive3=" + missing + "\r\nCDArchive4=" + (dir / "vierte.qmv") + "\r\n");
    RunResult result = run({"search", "--settings", settings, "*.txt"});
    EXPECT_EQ(result.out, "vier.txt\tVierte\tE:\\X\\\neins.txt\tErste\tD:\\\n");
    EXPECT_EQ(result.err, "Konnte " + missing +
                              " nicht \xc3\xb6"
                              "ffnen!\n");
    EXPECT_EQ(result.exitCode, 0);

    result = run({"search", "--settings=" + (dir / "none.ini"), "*"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 1);
}

TEST(MatchCli, ExitCodeTellsWhetherNameMatches) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{"readme.txt", "*.txt"}, 0},
        {{"readme.txt", "*.doc"}, 1},
        {{"readme.txt", "r?adme.txt"}, 0},
        {{"readme.txt", "adm"}, 0},
        {{"readme.txt", "README.TXT"}, 1},
        {{"--", "--x", "--x"}, 0},
        {{"readme.txt"}, 2},
        {{"a", "b", "c"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"match"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(args).exitCode, c.exitCode) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace korvanex::clitest
