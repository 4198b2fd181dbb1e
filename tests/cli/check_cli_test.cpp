// korvanex-cli verify and duplicates on real trees: a disc read with and without checksums,
// then a copy of it with planted differences, a reorganised backup, and a register of discs
// that share files.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "support/cli_runner.h"

namespace korvanex::testing {
namespace {

// Sets the modification time, so a changed byte keeps size and date.
void setTime(const std::string& path, time_t when) {
    // utime works in whole seconds, so files set to the same value carry exactly the same time.
    struct utimbuf times {};
    times.actime = when;
    times.modtime = when;
    // A failed ASSERT returns from this helper only; the calling test goes on with the failure
    // recorded.
    ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

// The disc: three files in two folders, all with one date.
void makeDisc(const std::string& root) {
    // The root is made along with its subfolder, as the first file goes straight into it.
    makeFolder(root + "/Texte");
    // The contents are 13, 31 and 5000 bytes long. The sizes differ, so no two files can be taken
    // for each other by size, and the first two lengths return in the output of duplicates.
    writeFile(root + "/liesmich.txt", "Bitte lesen.\n");
    writeFile(root + "/Texte/brief.txt", "Sehr geehrte Damen und Herren,\n");
    writeFile(root + "/Texte/daten.bin", std::string(5000, 'x'));
    for (const char* name : {"/liesmich.txt", "/Texte/brief.txt", "/Texte/daten.bin"})
        setTime(root + name, 1'000'000'000);
}

// The parameter says whether the disc was scanned with checksums; each test runs once with and
// once without.
class VerifyCli : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        disc = dir.path() + "/disc";
        copy = dir.path() + "/copy";
        catalog = dir.path() + "/disc.qmv";
        makeDisc(disc);
        // The option is inserted behind the command word, giving scan --checksums disc catalog.
        // The details file is expected in both runs, as sizes and dates are recorded without
        // checksums too.
        std::vector<std::string> scan = {"scan", disc, catalog};
        if (GetParam())
            scan.insert(scan.begin() + 1, "--checksums");
        const RunResult scanned = run(scan);
        ASSERT_EQ(scanned.exitCode, 0) << scanned.err;
        ASSERT_TRUE(fileExists(catalog + ".details"));
        // Made by the same helper as the disc, so bytes and dates agree until a test changes them.
        makeDisc(copy);
    }

    TempDir dir;
    std::string disc, copy, catalog;
};

TEST_P(VerifyCli, AnUnchangedCopyPassesAndEveryKindOfDifferenceIsNamed) {
    // Standard output carries only the differences and is empty here; the summary goes to standard
    // error.
    RunResult clean = run({"verify", catalog, copy});
    EXPECT_EQ(clean.exitCode, 0) << clean.err;
    EXPECT_EQ(clean.out, "");
    EXPECT_NE(clean.err.find("3 von 3 Dateien"), std::string::npos) << clean.err;
    // The details keep the check's outcome.
    const RunResult info = run({"info", catalog});
    EXPECT_NE(info.out.find("CD in Ordnung (3 Dateien)"), std::string::npos) << info.out;

    // One byte changed with size and date kept: only content shows it.
    writeFile(copy + "/Texte/daten.bin", std::string(4999, 'x') + "y");
    // Writing the file gave it the current time, so the old one has to be set again afterwards, or
    // the date alone would give the change away.
    setTime(copy + "/Texte/daten.bin", 1'000'000'000);
    // Another file's date changed: only dates show it (with checksums its content still holds).
    setTime(copy + "/Texte/brief.txt", 1'000'000'100);
    ASSERT_EQ(::unlink((copy + "/liesmich.txt").c_str()), 0);
    writeFile(copy + "/Texte/neu.txt", "dazu");

    const RunResult found = run({"verify", catalog, copy});
    EXPECT_EQ(found.exitCode, 1) << found.err;
    // The two runs name different files. With checksums the content decides: daten.bin is reported
    // and brief.txt, with only a new date, is not. Without them size and date decide, and it is
    // the other way round.
    const std::string changedContent = GetParam() ? "geändert\tD:\\TEXTE\\daten.bin\n" : "";
    const std::string changedDate = GetParam() ? "" : "geändert\tD:\\TEXTE\\brief.txt\n";
    EXPECT_EQ(found.out, "fehlt\tD:\\liesmich.txt\n" + changedDate + changedContent +
                             "neu\tD:\\TEXTE\\neu.txt\n");
}

TEST_P(VerifyCli, AnywhereAcceptsAReorganisedBackupAndListsWhatIsNowhere) {
    const std::string backup = dir.path() + "/backup";
    makeFolder(backup + "/2001/alles");
    // The three files have other folders, and names changed in spelling, case or extension, and
    // their dates are those of this run. None of that may count with --anywhere.
    writeFile(backup + "/2001/alles/Brief-Kopie.txt", "Sehr geehrte Damen und Herren,\n");
    writeFile(backup + "/2001/liesmich.TXT", "Bitte lesen.\n");
    writeFile(backup + "/daten", std::string(5000, 'x'));
    const RunResult complete = run({"verify", "--anywhere", catalog, backup});
    EXPECT_EQ(complete.exitCode, 0) << complete.err;
    EXPECT_EQ(complete.out, "");

    // Same size, other content: with checksums it is not the file.
    writeFile(backup + "/daten", std::string(4999, 'x') + "y");
    const RunResult partial = run({"verify", "--anywhere", catalog, backup});
    // Without checksums a file of the right size is enough, so the changed 5000 bytes still pass
    // as daten.bin.
    EXPECT_EQ(partial.exitCode, GetParam() ? 1 : 0) << partial.err;
    EXPECT_EQ(partial.out, GetParam() ? "fehlt\tD:\\TEXTE\\daten.bin\n" : "");
}

TEST(VerifyCliUnreadable, AFileThatCannotBeReadIsUnreadableAndTheCheckGoesOn) {
    // The check below runs without privileges and has to get into this folder, hence the open
    // mode.
    TempDir dir{"korvanex-verify", kOpenToAll};
    const std::string disc = dir.path() + "/disc";
    const std::string catalog = dir.path() + "/disc.qmv";
    makeDisc(disc);
    ASSERT_EQ(run({"scan", "--checksums", disc, catalog}).exitCode, 0);
    // Done after the scan, so the details already hold a checksum and the check has to read the
    // file. Mode 0 does not stop root, which is why the check runs unprivileged.
    ASSERT_EQ(::chmod((disc + "/Texte/brief.txt").c_str(), 0), 0);
    RunOptions asNobody;
    asNobody.unprivileged = true;
    const RunResult result = run({"verify", catalog, disc}, asNobody);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "unlesbar\tD:\\TEXTE\\brief.txt\n");
    // The unreadable file still counts as checked: 3 of 3.
    EXPECT_NE(result.err.find("3 von 3 Dateien"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Checksums, VerifyCli, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "With" : "Without"; });

TEST(VerifyCliErrors, AMissingCatalogueOrFolderIsAUsageError) {
    // Exit code 2 marks a call that could not be carried out; 1 is kept for a check that found
    // differences.
    TempDir dir;
    EXPECT_EQ(run({"verify", dir.path() + "/nichts.qmv", dir.path()}).exitCode, 2);
    EXPECT_EQ(run({"verify", dir.path() + "/nur-eins.qmv"}).exitCode, 2);
    // The catalogue is a valid one here, so the missing folder is the only reason left for the
    // error.
    writeFile(dir.path() + "/a.qmv", catalogueBytes({folder("D:\\"), file("a.txt")}));
    EXPECT_EQ(run({"verify", dir.path() + "/a.qmv", dir.path() + "/gibt-es-nicht"}).exitCode, 2);
}

TEST(VerifyCliErrors, ACatalogueWithoutDetailsChecksPresenceOnly) {
    TempDir dir;
    makeDisc(dir.path() + "/disc");
    // Written by hand and so without a details file. weg.txt is listed but not on the disc,
    // daten.bin is on the disc but not listed; the two files present on both sides give no output.
    writeFile(dir.path() + "/alt.qmv",
              catalogueBytes({folder("D:\\TEXTE\\"), file("brief.txt"), file("weg.txt"),
                              folder("D:\\"), file("liesmich.txt")}));
    const RunResult result = run({"verify", dir.path() + "/alt.qmv", dir.path() + "/disc"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "fehlt\tD:\\TEXTE\\weg.txt\nneu\tD:\\TEXTE\\daten.bin\n");
    EXPECT_NE(result.err.find("keine Details"), std::string::npos) << result.err;
}

TEST(DuplicatesCli, ListsTheFilesOnSeveralDiscsOfTheRegister) {
    TempDir dir;
    // Register and duplicates are given the same settings file, through which the discs added in
    // the loop reach the search.
    const std::string ini = dir.path() + "/CDArchiv.ini";
    // Two discs share liesmich.txt (same name and size); the third holds brief.txt renamed,
    // which only checksums find.
    makeDisc(dir.path() + "/a");
    makeFolder(dir.path() + "/b");
    writeFile(dir.path() + "/b/liesmich.txt", "Bitte lesen.\n");
    writeFile(dir.path() + "/b/anders.txt", "nur hier");
    makeFolder(dir.path() + "/c");
    writeFile(dir.path() + "/c/umbenannt.txt", "Sehr geehrte Damen und Herren,\n");
    for (const char* disc : {"a", "b", "c"}) {
        const std::string catalog = dir.path() + "/" + disc + ".qmv";
        // All three discs need checksums: brief.txt and umbenannt.txt share no name, only their
        // content.
        ASSERT_EQ(run({"scan", "--checksums", dir.path() + "/" + disc, catalog}).exitCode, 0);
        ASSERT_EQ(run({"register", "--settings", ini, "add", catalog, std::string("Disc ") + disc})
                      .exitCode,
                  0);
    }
    const RunResult result = run({"duplicates", "--settings", ini});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The columns are group number, size, file name, disc title and folder. daten.bin and
    // anders.txt are each on one disc only and do not appear.
    EXPECT_EQ(result.out,
              "1\t31\tbrief.txt\tDisc a\tD:\\TEXTE\\\n"
              "1\t31\tumbenannt.txt\tDisc c\tD:\\\n"
              "2\t13\tliesmich.txt\tDisc a\tD:\\\n"
              "2\t13\tliesmich.txt\tDisc b\tD:\\\n");
}

}  // namespace
}  // namespace korvanex::testing
