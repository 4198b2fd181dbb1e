/*
 * Runs the command-line program with `search` and `match` arguments and compares output bytes,
 * error text and exit codes with fixed expectations. The search tests write small catalogues into
 * a temporary folder and name them directly or through a settings file. Exit code 0 stands for a
 * hit, 1 for none, 2 for a wrong number of arguments and 130 for an interrupted run. The interrupt
 * test forks by itself, because it must send a signal while the search is still writing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "platform/text/ascii_case.h"
#include "support/cli_runner.h"

namespace korvanex::testing {
namespace {

class SearchCliTest : public ::testing::Test {
protected:
    // Has to stay above `worked`: members are initialised in the order they are declared, and that
    // path is built from this folder.
    TempDir dir{"korvanex-cli", kOpenToAll};
    // The worked example's catalogue, under a name whose description keeps an inner dot.
    std::string worked = dir / "Work.Disc.qmv";

    // The entries form one flat list in which position gives the location. A file belongs to the
    // last folder line before it, a member to the zip before it, and `liesmich.txt` after the
    // members is back in `D:\DATEN\`. The rows expected below depend on this order.
    void SetUp() override {
        writeFile(worked,
                  catalogueBytes({folder("D:\\"), file("setup.exe"), file("readme.txt"),
                                  folder("D:\\LEER\\UNTER\\"), file("x.dat"), folder("D:\\DATEN\\"),
                                  zip("paket.zip"), member("bilder/b.bmp"), member("a.txt"),
                                  file("liesmich.txt")}));
    }
};

struct SearchCase {
    // Also becomes the end of the test's name, so it has to be unique and made of letters, digits
    // and underscores only.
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

// By default a pattern may end before the name does: `*.b` uses up `bilder/b.b` and leaves `mp`,
// which `--whole-name` no longer accepts. `b.*` fits that member even then, because the part after
// its slash, `b.bmp`, is compared as well. `*paket*` gives the archive but not its members,
// although their location holds the word: locations are not searched. With `--folders`, `?NTER`
// gives the folder itself, with its parent as location.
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
                      SearchCase{"NoHit", {}, "*.doc", "", 1},
                      SearchCase{"CapitalsFindNothingByDefault", {}, "*.TXT", "", 1},
                      SearchCase{"IgnoreCase",
                                 {"--ignore-case"},
                                 "*.TXT",
                                 "readme.txt\tWork.Disc\tD:\\\n"
                                 "a.txt\tWork.Disc\tD:\\DATEN\\paket.zip\n"
                                 "liesmich.txt\tWork.Disc\tD:\\DATEN\\\n",
                                 0},
                      SearchCase{"SubstringStepByDefault",
                                 {},
                                 "*.b",
                                 "bilder/b.bmp\tWork.Disc\tD:\\DATEN\\paket.zip\n",
                                 0},
                      SearchCase{"WholeName", {"--whole-name"}, "*.b", "", 1},
                      SearchCase{"WholeNameLastPartOfAMember",
                                 {"--whole-name"},
                                 "b.*",
                                 "bilder/b.bmp\tWork.Disc\tD:\\DATEN\\paket.zip\n",
                                 0},
                      SearchCase{"Folders",
                                 {"--folders", "--whole-name"},
                                 "?NTER",
                                 "UNTER\\\tWork.Disc\tD:\\LEER\\\n",
                                 0},
                      SearchCase{"NoFoldersWithoutTheFlag", {"--whole-name"}, "?NTER", "", 1}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST_F(SearchCliTest, UnreadableCatalogueIsReportedAndTheOthersSearched) {
    const std::string other = dir / "zwei.qmv";
    writeFile(other, catalogueBytes({folder("E:\\"), file("readme.txt")}));
    const std::string missing = dir / "fehlt.qmv";
    // The missing catalogue stands between two good ones, so the row from `zwei` shows that the
    // search went on after the error.
    RunResult result = run({"search", "readme*", worked, missing, other});
    EXPECT_EQ(result.out, "readme.txt\tWork.Disc\tD:\\\nreadme.txt\tzwei\tE:\\\n");
    // The literal is split after `\xb6` because a hex escape takes in as many hex digits as
    // follow, and the `ff` of the word would become part of it.
    EXPECT_EQ(result.err, "Konnte " + missing +
                              " nicht \xc3\xb6"
                              "ffnen!\n");
    EXPECT_EQ(result.exitCode, 0);

    result = run({"search", "*", missing});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.exitCode, 1);
}

// The settings file lists the names as 4, 2, 1, 3, and the rows follow that order: `vier.txt`
// comes before `eins.txt`. Entry 2 has an empty name and is passed over, though its catalogue
// exists and `weg.txt` would fit the pattern.
TEST_F(SearchCliTest, WithoutCataloguesSearchesListedRegisterEntries) {
    writeFile(dir / "erste.qmv", catalogueBytes({folder("D:\\"), file("eins.txt")}));
    writeFile(dir / "geloescht.qmv", catalogueBytes({folder("D:\\"), file("weg.txt")}));
    writeFile(dir / "vierte.qmv",
              catalogueBytes({folder("E:\\X\\"), file("vier.txt"), file("nicht.doc")}));
    // Upper-casing the whole path makes it differ from what is on disk. Entry 1 is written the
    // same way and still found, so register paths are resolved without regard to case.
    const std::string missing = toUpperAscii(dir / "fehlt.qmv");
    const std::string settings = dir / "CDArchiv.ini";
    writeFile(settings,
              "[CDNames]\r\nCDName4=Vierte\r\nCDName2=\r\nCDName1=Erste\r\nCDName3=Dritte\r\n"
              "[CDArchives]\r\nCDArchive1=" +
                  toUpperAscii(dir / "erste.qmv") + "\r\nCDArchive2=" + (dir / "geloescht.qmv") +
                  "\r\nCDArchive3=" + missing + "\r\nCDArchive4=" + (dir / "vierte.qmv") + "\r\n");
    RunResult result = run({"search", "--settings", settings, "*.txt"});
    EXPECT_EQ(result.out, "vier.txt\tVierte\tE:\\X\\\neins.txt\tErste\tD:\\\n");
    // The register's upper-cased path is named with its folders as they are.
    EXPECT_EQ(result.err, "Konnte " + (dir / "FEHLT.QMV") +
                              " nicht \xc3\xb6"
                              "ffnen!\n");
    EXPECT_EQ(result.exitCode, 0);

    // A settings file that does not exist counts as an empty register: no rows, no message, and
    // exit code 1.
    result = run({"search", "--settings=" + (dir / "none.ini"), "*"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 1);
}

// --discs searches only the entries whose description matches; the others are not even
// opened (the missing catalogue of "Treiber" reports nothing).
TEST_F(SearchCliTest, DiscsPatternSearchesOnlyTheMatchingDescriptions) {
    writeFile(dir / "u98.qmv", catalogueBytes({folder("D:\\"), file("strand.txt")}));
    writeFile(dir / "u03.qmv", catalogueBytes({folder("D:\\"), file("berge.txt")}));
    writeFile(dir / "plan.qmv", catalogueBytes({folder("D:\\"), file("plan.txt")}));
    const std::string settings = dir / "CDArchiv.ini";
    writeFile(settings,
              "[CDNames]\r\nCDName1=Urlaub 1998\r\nCDName2=Treiber\r\n"
              "CDName3=Urlaub 2003\r\nCDName4=Plan Urlaub\r\n"
              "[CDArchives]\r\nCDArchive1=" +
                  (dir / "u98.qmv") + "\r\nCDArchive2=" + (dir / "fehlt.qmv") + "\r\nCDArchive3=" +
                  (dir / "u03.qmv") + "\r\nCDArchive4=" + (dir / "plan.qmv") + "\r\n");
    struct Row {
        const char* discs;
        const char* out;
        int exitCode;
    };
    // `Urlaub*` leaves out `Plan Urlaub`, which needs the leading star of `*Urlaub*`: this pattern
    // has to fit from the first letter of the description. Rows come in register order.
    const Row rows[] = {
        {"Urlaub*", "strand.txt\tUrlaub 1998\tD:\\\nberge.txt\tUrlaub 2003\tD:\\\n", 0},
        {"*Urlaub*",
         "strand.txt\tUrlaub 1998\tD:\\\nberge.txt\tUrlaub 2003\tD:\\\n"
         "plan.txt\tPlan Urlaub\tD:\\\n",
         0},
        {"Urlaub 2003", "berge.txt\tUrlaub 2003\tD:\\\n", 0},
        {"urlaub*", "", 1},  // letters as typed, as the search compares names
    };
    for (const Row& row : rows) {
        const RunResult result = run({"search", "--settings", settings, "--discs", row.discs, "*"});
        EXPECT_EQ(result.out, row.out) << row.discs;
        EXPECT_EQ(result.err, "") << row.discs;
        EXPECT_EQ(result.exitCode, row.exitCode) << row.discs;
    }
    // The search's options hold for the descriptions too.
    const RunResult caseless =
        run({"search", "--settings", settings, "--ignore-case", "--discs", "urlaub 2*", "*"});
    EXPECT_EQ(caseless.out, "berge.txt\tUrlaub 2003\tD:\\\n");
    // Named catalogues are filtered by the description taken from their file name.
    const RunResult named = run({"search", "--discs=u9*", "*", dir / "u98.qmv", dir / "u03.qmv"});
    EXPECT_EQ(named.out, "strand.txt\tu98\tD:\\\n");
}

TEST_F(SearchCliTest, InterruptEndsTheSearchWithItsOwnExitCode) {
    std::vector<std::string> lines = {folder("D:\\")};
    for (int i = 0; i < 20000; ++i)
        lines.push_back(file("datei" + std::to_string(i) + ".txt"));
    const std::string big = dir / "gross.qmv";
    writeFile(big, catalogueBytes(lines));
    const std::string errPath = dir / "err";

    // Nobody reads the rows at first, so the search blocks on a full pipe: the interrupt
    // then reaches it in the middle of its run, whatever the machine's speed.
    int rows[2];
    ASSERT_EQ(::pipe(rows), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Errors go to a file, so the pipe carries rows only. `execl` returns only when it fails;
        // `_exit` then ends the child at once, keeping it from running on as a second copy of the
        // tests.
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(rows[1], 1);
        ::dup2(err, 2);
        ::close(rows[0]);
        ::execl(KORVANEX_CLI, KORVANEX_CLI, "search", "*", big.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(rows[1]);
    int pending = 0;
    for (int wait = 0; wait < 1000; ++wait) {
        // `FIONREAD` tells how many bytes are waiting without taking them out, so the pipe goes on
        // filling until the child blocks.
        if (::ioctl(rows[0], FIONREAD, &pending) != 0 || pending >= 4096)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A check that does not leave the test, so that the child is still signalled and collected
    // when it fails.
    EXPECT_GE(pending, 4096) << "the search printed no rows";
    ::kill(pid, SIGINT);
    std::string out;
    char buffer[65536];
    // The pipe is emptied before waiting, as a child stuck in a write might never end. `read`
    // gives 0 only when no write end is open, which is why the parent closed its own.
    for (ssize_t n; (n = ::read(rows[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(rows[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The program has to catch the signal and exit by itself; being killed by it would fail here.
    ASSERT_TRUE(WIFEXITED(status));
    // 128 plus 2, the number of `SIGINT`, as shells report it.
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(readFile(errPath), "Abgebrochen\n");
    // The limit is 400000 bytes. The shortest row, `datei0.txt`, takes 21 bytes with its tabs,
    // description, location and line end, so all 20000 rows would need more than 420000.
    EXPECT_LT(out.size(), 20000u * 20);  // stopped long before the last row
}

// The pattern comes as UTF-8 from the terminal; discs of the original platform hold
// Windows-1252 names. Both are found.
TEST_F(SearchCliTest, UmlautPatternFindsNamesInBothEncodings) {
    const std::string mixed = dir / "mixed.qmv";
    writeFile(mixed, catalogueBytes({folder("D:\\"), file("caf\xE9_1252.txt"),
                                     file("caf\xC3\xA9_utf8.txt"), file("cafe.txt")}));
    const RunResult result = run({"search", "caf\xC3\xA9", mixed});
    EXPECT_EQ(result.out,
              "caf\xE9_1252.txt\tmixed\tD:\\\n"  // the tab form prints the bytes as held
              "caf\xC3\xA9_utf8.txt\tmixed\tD:\\\n");
    EXPECT_EQ(result.exitCode, 0);
}

TEST(MatchCli, ExitCodeTellsWhetherNameMatches) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    // The name comes first, then the pattern. `x.txt.bak` fits `*.txt` because the pattern may end
    // early, and `adm` is found inside `readme.txt`. After `--`, even `--x` counts as a name.
    const Case cases[] = {
        {{"readme.txt", "*.txt"}, 0},
        {{"readme.txt", "*.doc"}, 1},
        {{"readme.txt", "r?adme.txt"}, 0},
        {{"readme.txt", "adm"}, 0},
        {{"readme.txt", "README.TXT"}, 1},
        {{"--ignore-case", "readme.txt", "README.TXT"}, 0},
        {{"x.txt.bak", "*.txt"}, 0},
        {{"--whole-name", "x.txt.bak", "*.txt"}, 1},
        {{"caf\xE9.txt", "caf\xC3\xA9*"}, 0},  // a UTF-8 pattern, a Windows-1252 name
        {{"caf\xC3\xA9.txt", "caf\xE9*"}, 1},  // bytes that are no UTF-8 stay as they are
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
}  // namespace korvanex::testing

namespace korvanex::testing {
namespace {

TEST_F(SearchCliTest, CsvGivesCaptionsAndQuotedUtf8Rows) {
    const std::string odd = dir / "odd.qmv";
    writeFile(odd, catalogueBytes({folder("D:\\BRIEFE, ALT\\"), file("sag \"hallo\".txt"),
                                   file("\xe4nderung.txt")}));
    RunResult result = run({"search", "--csv", "*.txt", worked, odd});
    // The byte order mark and captions come once for both catalogues. Only fields with a comma or
    // a quote are enclosed, with inner quotes doubled. Byte E4 becomes C3 A4, while the tab form
    // prints bytes as held. The literal breaks after `\xBF` because the `D` of the captions is a
    // hex digit.
    EXPECT_EQ(result.out,
              "\xEF\xBB\xBF"
              "Dateiname,CD-ROM,In Ordner\r\n"
              "readme.txt,Work.Disc,D:\\\r\n"
              "a.txt,Work.Disc,D:\\DATEN\\paket.zip\r\n"
              "liesmich.txt,Work.Disc,D:\\DATEN\\\r\n"
              "\"sag \"\"hallo\"\".txt\",odd,\"D:\\BRIEFE, ALT\\\"\r\n"
              "\xC3\xA4nderung.txt,odd,\"D:\\BRIEFE, ALT\\\"\r\n");
    EXPECT_EQ(result.exitCode, 0);

    result = run({"search", "--csv", "*.doc", worked});
    EXPECT_EQ(result.out,
              "\xEF\xBB\xBF"
              "Dateiname,CD-ROM,In Ordner\r\n")
        << "no hit still gives the caption row";
    EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
}  // namespace korvanex::testing
