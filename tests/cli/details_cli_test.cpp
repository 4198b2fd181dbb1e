/*
 * Runs the command line program on a small disc tree and checks what scan, info and search make of
 * the details stored beside a catalogue. The fixture builds the tree anew for each test; the tests
 * then scan it, change the disc, the catalogue or the details, and run a second command. Results
 * are checked in the printed text and, where that is not enough, in the details file loaded
 * through the library. One test uses a real disc image, mounted through FUSE, for the identifiers
 * a plain folder does not have.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "catalogue/details_file.h"
#include "catalogue/hit_details.h"
#include "support/cli_runner.h"
#include "support/fuse_mount.h"

namespace korvanex::testing {
namespace {

class DetailsCliTest : public ::testing::Test {
protected:
    // Open to all users because one test scans unprivileged and has to write its catalogue here.
    // The paths below are built from this member, so it has to come first.
    TempDir dir{"korvanex-details-cli", kOpenToAll};
    std::string disc = dir / "disc";
    std::string catalog = dir / "out.qmv";

    void SetUp() override {
        makeFolder(disc + "/DATEN");
        // 9 bytes here and 12345 in the second file make the total of 12354 that the tests expect
        // as 12.354 bytes or 12,4 kB.
        writeFile(disc + "/README.TXT", "lies mich");
        writeFile(disc + "/DATEN/ZAHLEN.CSV", std::string(12345, '7'));
    }

    // Uses EXPECT because ASSERT cannot return from a function with a result. If the details are
    // not valid, the failure is recorded and an empty value returned, so callers have to check the
    // number of files before they index them.
    DiscDetails detailsOf(const std::string& catalogue) {
        const CatalogueDetails loaded = CatalogueDetails::load(catalogue);
        EXPECT_TRUE(loaded.valid()) << catalogue;
        return loaded.valid() ? loaded.view().all() : DiscDetails{};
    }
};

// The lines of `info` that a test looks at, by caption.
std::string field(const std::string& out, const std::string& caption) {
    // The caption must stand at the start of a line: with the line break in front, "Bezeichnung"
    // does not match inside "Joliet-Bezeichnung". The first line has no break before it and is
    // compared separately; if it matches, it wins, otherwise the last matching line does.
    const std::string start = caption + ": ";
    std::size_t at = out.rfind("\n" + start);
    at = out.compare(0, start.size(), start) == 0 ? 0 : at == std::string::npos ? at : at + 1;
    if (at == std::string::npos)
        return "<fehlt>";
    // Without a final line break `end` is npos; the length is then far too large and substr cuts
    // it to the rest of the text.
    const std::size_t end = out.find('\n', at);
    return out.substr(at + start.size(), end - at - start.size());
}

TEST_F(DetailsCliTest, ADiscImageWithItsIdentifiers) {
    // The image has to be mounted for this test, so it is skipped, with the reason, where FUSE
    // cannot be used.
    if (const std::string why = testing::fuseUnavailableReason(); !why.empty())
        GTEST_SKIP() << why;
    const std::string iso = dir / "disc.iso";
    ASSERT_EQ(testing::runProgram({"xorriso", "-as",        "mkisofs", "-V",    "MYDISC",
                                   "-J",      "-R",         "-sysid",  "LINUX", "-volset",
                                   "SATZ 1",  "-publisher", "VERLAG",  "-p",    "ERSTELLER",
                                   "-A",      "ANWENDUNG",  "-o",      iso,     disc}),
              0);
    const std::string mountPoint = dir / "cd";
    makeFolder(mountPoint);
    // A local object, so it is destroyed before the fixture's folder, which holds the mount point.
    testing::FuseMount mount;
    ASSERT_TRUE(mount.mount(iso, mountPoint));

    const RunResult scan = run({"scan", "--checksums", mountPoint, catalog});
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    const RunResult info = run({"info", catalog});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    // The disc size is put together from the image file, as it changes with the tool that writes
    // it. Adding 1000 and dropping the first digit keeps leading zeros: 45056 gives 45 and 1056,
    // hence "45.056". This holds for sizes from 1000 to 999999 bytes.
    const struct {
        const char* caption;
        std::string value;
    } expected[] = {
        {"Bezeichnung", "MYDISC"},
        {"ISO 9660 System", "LINUX"},
        {"ISO 9660 Datenträger", "MYDISC"},
        {"ISO 9660 Datenträgersatz", "SATZ 1"},
        {"ISO 9660 Herausgeber", "VERLAG"},
        {"ISO 9660 Ersteller", "ERSTELLER"},
        {"ISO 9660 Anwendung", "ANWENDUNG"},
        {"Joliet-Bezeichnung", "MYDISC"},
        {"Größe des Datenträgers",
         std::to_string(std::filesystem::file_size(iso) / 1000) + "." +
             std::to_string(std::filesystem::file_size(iso) % 1000 + 1000).substr(1) + " Bytes"},
        {"Dateien", "2"},
        {"Gesamtgröße", "12.354 Bytes"},
        {"Prüfsummen", "ja"},
        {"Nicht lesbar", "0"},
        {"Programm", "Korvanex 1.5"},
    };
    for (const auto& row : expected)
        EXPECT_EQ(field(info.out, row.caption), row.value) << row.caption << "\n" << info.out;
    // The UUID is the image's creation stamp, and both dates are set.
    EXPECT_EQ(field(info.out, "UUID").size(), 22u) << info.out;
    // The date depends on when the image was made, so only its presence is checked.
    EXPECT_NE(field(info.out, "ISO 9660 erstellt"), "<fehlt>");
}

TEST_F(DetailsCliTest, TheCatalogueIsTheSameWithOrWithoutChecksums) {
    const std::string plain = dir / "plain.qmv";
    ASSERT_EQ(run({"scan", disc, plain}).exitCode, 0);
    ASSERT_EQ(run({"scan", "--checksums", disc, catalog}).exitCode, 0);
    // Checksums go into the details file alone; the catalogue has to be the same byte for byte.
    EXPECT_EQ(readFile(catalog), readFile(plain));
    EXPECT_EQ(readFile(catalog), catalogueBytes({folder("D:\\"), file("readme.txt"),
                                                 folder("D:\\DATEN\\"), file("zahlen.csv")}));
    const DiscDetails details = detailsOf(catalog);
    EXPECT_TRUE(details.checksums);
    // The details follow the order of the file lines in the catalogue, so index 0 is readme.txt.
    // The count is asserted first because the next check indexes the list.
    ASSERT_EQ(details.files.size(), 2u);
    EXPECT_EQ(details.files[0].sha256, Sha256::of("lies mich"));
    EXPECT_FALSE(detailsOf(plain).checksums);
}

TEST_F(DetailsCliTest, DetailsOnlyForAnExistingCatalogue) {
    // A drive letter other than the D: of the plain scans, so that the second scan, which is not
    // told the letter, can only match if it takes it from the catalogue.
    ASSERT_EQ(run({"scan", "--drive", "E:", disc, catalog}).exitCode, 0);
    const std::vector<FileDetails> scanned = detailsOf(catalog).files;
    std::filesystem::remove(detailsPathFor(catalog));
    const std::string before = readFile(catalog);

    // The catalogue's own drive letter is taken; the catalogue stays as it was.
    const RunResult again = run({"scan", "--details-only", "--checksums", disc, catalog});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(readFile(catalog), before);
    const DiscDetails details = detailsOf(catalog);
    ASSERT_EQ(details.files.size(), scanned.size());
    for (std::size_t i = 0; i < scanned.size(); ++i) {
        // The offset ties an entry to its line in the catalogue, so the new details must give the
        // same offsets as the first scan.
        EXPECT_EQ(details.files[i].lineOffset, scanned[i].lineOffset);
        EXPECT_EQ(details.files[i].size, scanned[i].size);
    }
    EXPECT_TRUE(details.checksums);

    // A folder that no longer gives the catalogue gets none.
    std::filesystem::remove(detailsPathFor(catalog));
    // One more file on the disc means one more line than the catalogue has, so the scan is refused
    // and no details are written.
    writeFile(disc + "/NEU.TXT", "neu");
    const RunResult changed = run({"scan", "--details-only", disc, catalog});
    EXPECT_EQ(changed.exitCode, 1);
    EXPECT_NE(changed.err.find("ergibt nicht den Katalog"), std::string::npos) << changed.err;
    EXPECT_FALSE(fileExists(detailsPathFor(catalog)));
    EXPECT_EQ(run({"scan", "--details-only", disc, dir / "none.qmv"}).exitCode, 1);
}

TEST_F(DetailsCliTest, InfoOnCataloguesWithoutValidDetails) {
    ASSERT_EQ(run({"scan", disc, catalog}).exitCode, 0);
    // A line added after the scan leaves the details file in place but no longer fitting. That
    // case has its own message, different from the one for a catalogue with no details at all.
    writeFile(catalog, readFile(catalog) + file("von hand.txt") + "\r\n");
    const RunResult stale = run({"info", catalog});
    EXPECT_EQ(stale.exitCode, 1);
    EXPECT_NE(stale.err.find("Hinweis: "), std::string::npos) << stale.err;
    EXPECT_NE(stale.err.find("verändert"), std::string::npos) << stale.err;

    std::filesystem::remove(detailsPathFor(catalog));
    const RunResult none = run({"info", catalog});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("keine Details"), std::string::npos) << none.err;
}

TEST_F(DetailsCliTest, AnUnreadableFileIsRecordedAndTheScanGoesOn) {
    writeFile(disc + "/DATEN/GESPERRT.BIN", "geheim");
    ::chmod((disc + "/DATEN/GESPERRT.BIN").c_str(), 0);
    RunOptions asNobody;
    // Root could read the file in spite of mode 0, so the scan has to run as another user.
    asNobody.unprivileged = true;
    const RunResult scan = run({"scan", "--checksums", disc, catalog}, asNobody);
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    const RunResult info = run({"info", catalog});
    EXPECT_EQ(field(info.out, "Nicht lesbar"), "1") << info.out;
    // The indented line names the file, while the caption above with a capital N gives the count;
    // the two leading spaces are part of what is looked up.
    EXPECT_EQ(field(info.out, "  nicht lesbar"), "D:\\DATEN\\GESPERRT.BIN") << info.out;
    const DiscDetails details = detailsOf(catalog);
    std::size_t withChecksum = 0;
    for (const FileDetails& file : details.files)
        withChecksum += (file.flags & kDetailHasChecksum) != 0;
    // Three files are listed and two have a checksum: the locked one keeps its entry without one.
    EXPECT_EQ(withChecksum, 2u);
}

TEST_F(DetailsCliTest, ChecksumProgressOnATerminal) {
    RunOptions terminal;
    // Progress is tested with standard error as a terminal. The 12354 bytes appear rounded, with a
    // decimal comma, as 12,4 kB.
    terminal.stderrIsTerminal = true;
    const RunResult scan = run({"scan", "--checksums", disc, catalog}, terminal);
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    EXPECT_NE(scan.err.find("Prüfsummen: 12,4 kB von 12,4 kB"), std::string::npos) << scan.err;
}

TEST_F(DetailsCliTest, SearchWithDetailsAddsSizeAndDate) {
    const auto stamp = std::filesystem::file_time_type::clock::from_sys(
        std::chrono::sys_seconds(std::chrono::seconds(1600000000)));
    // Set before the scan, so that this is the time the details record.
    std::filesystem::last_write_time(disc + "/README.TXT", stamp);
    ASSERT_EQ(run({"scan", disc, catalog}).exitCode, 0);
    const std::string old = dir / "old.qmv";
    writeFile(old, readFile(catalog));  // a catalogue without details
    const std::string edited = dir / "edited.qmv";
    ASSERT_EQ(run({"scan", disc, edited}).exitCode, 0);
    // The added line comes last and so falls under the last folder, D:\DATEN\, where the search
    // later reports it.
    writeFile(edited, readFile(edited) + file("readme.txt.bak") + "\r\n");

    // The expected date is made by the program's own formatting from the same instant, so the test
    // does not depend on the time zone.
    FileDetails readme;
    readme.modifiedNs = std::int64_t{1600000000} * 1000000000;
    const std::string date = detailTimeText(readme);
    ASSERT_FALSE(date.empty());

    const RunResult plain = run({"search", "readme", catalog, old, edited});
    const RunResult detailed = run({"search", "--details", "readme", catalog, old, edited});
    ASSERT_EQ(detailed.exitCode, 0) << detailed.err;
    EXPECT_EQ(plain.out,
              "readme.txt\tout\tD:\\\n"
              "readme.txt\told\tD:\\\n"
              "readme.txt\tedited\tD:\\\n"
              "readme.txt.bak\tedited\tD:\\DATEN\\\n");
    // Only the first catalogue has details that fit. The others keep both columns, but empty, even
    // for readme.txt in the edited one, whose own line did not change.
    EXPECT_EQ(detailed.out, "readme.txt\tout\tD:\\\t9\t" + date +
                                "\n"
                                "readme.txt\told\tD:\\\t\t\n"
                                "readme.txt\tedited\tD:\\\t\t\n"
                                "readme.txt.bak\tedited\tD:\\DATEN\\\t\t\n");
    EXPECT_NE(detailed.err.find("Hinweis: " + edited + " wurde nach dem Einlesen verändert"),
              std::string::npos)
        << detailed.err;
    // Without --details the changed catalogue gives no hint.
    EXPECT_EQ(plain.err, "");

    // The CSV form starts with a UTF-8 byte order mark and ends its lines with CR LF; the size is
    // a plain number without dots.
    const RunResult csv = run({"search", "--details", "--csv", "zahlen", catalog});
    EXPECT_EQ(csv.out,
              "\xEF\xBB\xBF"
              "Dateiname,CD-ROM,In Ordner,Größe,Datum\r\n"
              "zahlen.csv,out,D:\\DATEN\\,12345," +
                  detailTimeText(detailsOf(catalog).files[1]) + "\r\n");
}

}  // namespace
}  // namespace korvanex::testing
