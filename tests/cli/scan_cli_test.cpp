/*
 * Scans folders that stand in for discs with korvanex-cli and compares the catalogue written with
 * the expected one, byte for byte. The fixture supplies an empty disc folder and a path for the
 * catalogue, each test fills the disc, and run() starts the scan. Because whole files are
 * compared, the order of the lines counts: a folder's files come before its subfolders, both in
 * descending name order, and an archive's members follow its line from last to first. Failed scans
 * are checked for their exit code, their message and the absence of a catalogue.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/cli_runner.h"
#include "support/fuse_mount.h"

namespace korvanex::testing {
namespace {

class ScanCliTest : public ::testing::Test {
protected:
    // disc and catalog are built from this member, so it has to be declared before them.
    TempDir dir{"korvanex-cli", kOpenToAll};
    std::string disc = dir / "disc";
    // Only a path at first: a scan refuses a catalogue that exists, so nothing may be created here
    // before it runs.
    std::string catalog = dir / "out.qmv";

    void SetUp() override { makeFolder(disc); }

    // The disc of the catalogue format's worked example, with a real archive made by zip.
    void buildWorkedExample() {
        // Names are in upper case on the disc and in lower case in the catalogue. LEER holds
        // nothing but a subfolder, which gives the case of a folder without a line of its own.
        writeFile(disc + "/README.TXT", "lies mich");
        writeFile(disc + "/SETUP.EXE", "MZ");
        makeFolder(disc + "/DATEN");
        writeFile(disc + "/DATEN/LIESMICH.TXT", "text");
        makeFolder(disc + "/LEER/UNTER");
        writeFile(disc + "/LEER/UNTER/X.DAT", "x");
        const std::string source = dir / "src";
        makeFolder(source + "/bilder");
        writeFile(source + "/A.TXT", "a");
        writeFile(source + "/bilder/B.BMP", "BM");
        // -D leaves out folder entries and -X extra file attributes, so the archive has exactly
        // two members, in the order given here. zip runs inside source to keep the member names
        // relative.
        runTool({"zip", "-q", "-X", "-D", "PAKET.ZIP", "A.TXT", "bilder/B.BMP"}, source);
        // Packed outside the disc and then moved onto it, so the source files are not scanned as
        // well.
        std::filesystem::rename(source + "/PAKET.ZIP", disc + "/DATEN/PAKET.ZIP");
    }
};

TEST_F(ScanCliTest, WorkedExampleWithAndWithoutZipOption) {
    buildWorkedExample();
    const std::vector<std::string> withZip = {
        folder("D:\\"),  file("setup.exe"),     file("readme.txt"), folder("D:\\LEER\\UNTER\\"),
        file("x.dat"),   folder("D:\\DATEN\\"), zip("paket.zip"),   member("bilder/b.bmp"),
        member("a.txt"), file("liesmich.txt")};
    // Without the option the archive is a plain file line and its two members are missing; the
    // other lines are the same.
    const std::vector<std::string> withoutZip = {
        folder("D:\\"), file("setup.exe"),     file("readme.txt"), folder("D:\\LEER\\UNTER\\"),
        file("x.dat"),  folder("D:\\DATEN\\"), file("paket.zip"),  file("liesmich.txt")};

    const RunResult zipped = run({"scan", "--zip", disc, catalog});
    EXPECT_EQ(zipped.exitCode, 0) << zipped.err;
    EXPECT_EQ(zipped.err, "");  // not a terminal: no running count
    EXPECT_EQ(readFile(catalog), catalogueBytes(withZip));

    const std::string plain = dir / "plain.qmv";
    const RunResult unzipped = run({"scan", disc, plain});
    EXPECT_EQ(unzipped.exitCode, 0) << unzipped.err;
    EXPECT_EQ(readFile(plain), catalogueBytes(withoutZip));
}

TEST_F(ScanCliTest, ArchivesOptionListsFurtherArchivesAndBringsTheZipListing) {
    buildWorkedExample();
    const std::string source = dir / "src";
    // Unlike zip with -D, tar stores the folder itself as an entry, which is why "bilder/" appears
    // among the members expected below.
    runTool({"tar", "cf", "paket.tar.gz", "-z", "A.TXT", "bilder"}, source);
    // The name is in lower case on purpose: --archives opens this file, while --zip alone leaves
    // it a plain file.
    runTool({"zip", "-q", "-X", "-D", "klein.zip", "A.TXT"}, source);
    std::filesystem::rename(source + "/paket.tar.gz", disc + "/DATEN/paket.tar.gz");
    std::filesystem::rename(source + "/klein.zip", disc + "/klein.zip");

    const RunResult result = run({"scan", "--archives", disc, catalog});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(
        readFile(catalog),
        catalogueBytes({folder("D:\\"), file("setup.exe"), file("readme.txt"), zip("klein.zip"),
                        member("a.txt"), folder("D:\\LEER\\UNTER\\"), file("x.dat"),
                        folder("D:\\DATEN\\"), zip("paket.zip"), member("bilder/b.bmp"),
                        member("a.txt"), zip("paket.tar.gz"), member("bilder/b.bmp"),
                        member("bilder/"), member("a.txt"), file("liesmich.txt")}));

    // The search finds the members with the archive as their folder, and leaves them out
    // without ZIP.
    const RunResult hits = run({"search", "b.bmp", catalog});
    // The second column is the catalogue's description, here "out" from out.qmv. Hits come in the
    // order of the catalogue, paket.zip before paket.tar.gz.
    EXPECT_EQ(hits.out,
              "bilder/b.bmp\tout\tD:\\DATEN\\paket.zip\n"
              "bilder/b.bmp\tout\tD:\\DATEN\\paket.tar.gz\n");
    // b.bmp exists only inside archives, so without them nothing is found, and that gives exit
    // code 1.
    EXPECT_EQ(run({"search", "--no-zip", "b.bmp", catalog}).exitCode, 1);

    // Only --zip: the same disc gives the catalogue it always gave, the new archives as files.
    const std::string zipOnly = dir / "zip.qmv";
    EXPECT_EQ(run({"scan", "--zip", disc, zipOnly}).exitCode, 0);
    EXPECT_EQ(readFile(zipOnly),
              catalogueBytes({folder("D:\\"), file("setup.exe"), file("readme.txt"),
                              file("klein.zip"), folder("D:\\LEER\\UNTER\\"), file("x.dat"),
                              folder("D:\\DATEN\\"), zip("paket.zip"), member("bilder/b.bmp"),
                              member("a.txt"), file("paket.tar.gz"), file("liesmich.txt")}));
}

TEST_F(ScanCliTest, DriveLetterHiddenEntriesLinksAndNameCase) {
    // Only ASCII letters are made lower case: the two bytes of the first letter stay as they are,
    // while NDERUNG becomes nderung.
    writeFile(disc + "/\xc3\x84NDERUNG.TXT", "");
    // A hidden file is listed, but a hidden folder is not entered, so SECRET.TXT must be missing
    // from the result.
    writeFile(disc + "/.profile", "");
    makeFolder(disc + "/.cache");
    writeFile(disc + "/.cache/SECRET.TXT", "");
    // Not named exactly *.ZIP: never opened, so a dangling link gives no message.
    std::filesystem::create_symlink(dir / "nowhere", disc + "/archiv.zip");
    // Both link names become archiv.zip in lower case. They stay two lines, since equal names are
    // not merged.
    std::filesystem::create_symlink(dir / "nowhere", disc + "/Archiv.Zip");
    makeFolder(disc + "/NUR/UNTER");
    writeFile(disc + "/NUR/UNTER/A.B", "");
    // A link to a folder is listed as a file and not entered, so A.B appears once, under
    // NUR\UNTER.
    std::filesystem::create_symlink(disc + "/NUR", disc + "/LINK");

    const RunResult result = run({"scan", "--zip", "--drive", "e", disc, catalog});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(catalog),
              catalogueBytes({folder("E:\\"), file("\xc3\x84nderung.txt"), file("link"),
                              file("archiv.zip"), file("archiv.zip"), file(".profile"),
                              folder("E:\\NUR\\UNTER\\"), file("a.b")}));
}

TEST_F(ScanCliTest, DamagedStreamedAndUnreadableArchives) {
    const std::string source = dir / "src";
    makeFolder(source);
    writeFile(source + "/A.TXT", std::string(1000, 'a'));
    writeFile(source + "/B.TXT", std::string(1000, 'b'));
    runTool({"zip", "-q", "-X", "-0", "WHOLE.ZIP", "A.TXT", "B.TXT"}, source);
    // With -0 the data is stored uncompressed. The first local header takes 30 bytes and its name
    // 5, so the data of A.TXT runs from 35 to 1034. A cut at 500 falls inside it, a cut at 10
    // inside the header. Both also lose the central directory at the end of the file.
    const std::string whole = readFile(source + "/WHOLE.ZIP");
    // Cut inside the first member's data: its line stays, the walk fails at the bounds test.
    writeFile(disc + "/CUT.ZIP", whole.substr(0, 500));
    // Cut inside the first header: nothing listed, the archive stays a plain file.
    writeFile(disc + "/STUB.ZIP", whole.substr(0, 10));
    // Written to a pipe, zip puts the sizes in a data descriptor after the data.
    runTool({"sh", "-c", "printf \"hallo welt\" | zip -q - - | cat > STREAM.ZIP"}, disc);
    // A link is never followed, not even to look: the plain file line it is, no message.
    std::filesystem::create_symlink(dir / "nowhere", disc + "/DEAD.ZIP");
    writeFile(disc + "/Z.TXT", "");

    const RunResult result = run({"scan", "--zip", disc, catalog});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // CUT.ZIP shows a.txt but not B.TXT, whose header was cut away. The member "-" is the name zip
    // gives to data from standard input. None of the damaged files makes the scan fail.
    EXPECT_EQ(readFile(catalog),
              catalogueBytes({folder("D:\\"), file("z.txt"), file("stub.zip"), zip("stream.zip"),
                              member("-"), file("dead.zip"), zip("cut.zip"), member("a.txt")}));
}

TEST_F(ScanCliTest, ExistingCatalogueIsNeverOverwritten) {
    writeFile(disc + "/A.TXT", "");
    writeFile(catalog, "old");
    RunResult result = run({"scan", disc, catalog});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Die Datei " + catalog + " existiert bereits\n");
    EXPECT_EQ(readFile(catalog), "old");

    // A name that differs only in letter case names the same catalogue.
    result = run({"scan", disc, dir / "OUT.QMV"});
    EXPECT_EQ(result.exitCode, 1);
    // On a file system that tells letter case apart, OUT.QMV would be a new file. It must not be
    // created while out.qmv exists.
    EXPECT_FALSE(fileExists(dir / "OUT.QMV"));
    EXPECT_EQ(readFile(catalog), "old");
}

TEST_F(ScanCliTest, FailuresAndUsageErrors) {
    writeFile(disc + "/A.TXT", "");
    RunResult result = run({"scan", dir / "missing", catalog});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Ordner " + (dir / "missing") + " nicht gefunden\n");
    EXPECT_FALSE(fileExists(catalog));

    const std::string locked = dir / "locked";
    makeFolder(locked);
    ::chmod(locked.c_str(), 0555);
    ::chmod(disc.c_str(), 0755);
    // Root could write into the folder in spite of mode 0555, so the refusal only shows without
    // root's rights. The disc is opened for reading above so that it is not the cause of the
    // failure.
    RunOptions asNobody;
    asNobody.unprivileged = true;
    result = run({"scan", disc, locked + "/out.qmv"}, asNobody);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Kann " + locked + "/out.qmv nicht anlegen: Zugriff verweigert\n");

    // Covers a missing or unknown command, too few and too many arguments, a drive that is not one
    // letter, an option without its value, and switches that are given a value they do not take.
    const std::vector<std::vector<std::string>> usage = {
        {},
        {"frobnicate"},
        {"scan"},
        {"scan", disc},
        {"scan", disc, catalog, "extra"},
        {"scan", "--drive", "1:", disc, catalog},
        {"scan", "--drive", "DE", disc, catalog},
        {"scan", disc, catalog, "--drive"},
        {"scan", "--zip=1", disc, catalog},
        {"scan", "--archives=ja", disc, catalog},
        {"scan", "--bogus", disc, catalog},
    };
    for (const std::vector<std::string>& args : usage) {
        result = run(args);
        EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(args);
        // rfind with start 0 can only match at the very beginning, so this tests the prefix.
        EXPECT_EQ(result.err.rfind("korvanex-cli: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("Aufruf:"), std::string::npos);
    }
    // Several of these calls name a valid disc and catalogue, so wrong usage must be noticed
    // before anything is written.
    EXPECT_FALSE(fileExists(catalog));
}

// A disc whose medium goes away mid-scan (here one of its folders): the scan fails with the
// folder named and leaves no catalogue, instead of saving the part read before.
TEST_F(ScanCliTest, AMediumGoneMidScanFailsAndLeavesNoCatalogue) {
    if (const std::string reason = testing::fuseUnavailableReason(); !reason.empty())
        GTEST_SKIP() << reason;
    // A and Z lie on either side of MNT in name order. Whichever way the walk goes, it has read a
    // good folder before it meets the bad one.
    writeFile(disc + "/A/EINS.TXT", "1");
    writeFile(disc + "/Z/ZWEI.TXT", "2");
    const std::string gone = disc + "/MNT";
    makeFolder(gone);
    testing::FuseMount mount;
    ASSERT_TRUE(testing::makeMediumGone(mount, dir.path(), gone));
    const RunResult result = run({"scan", disc, catalog});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Der Ordner " + gone +
                              "/ kann nicht gelesen werden: Das Laufwerk ist "
                              "nicht bereit\n");
    EXPECT_FALSE(fileExists(catalog));
    // Counts everything in the directory, so a partly written catalogue left under any other name
    // is caught too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              3)
        << "the disc, the image and its source; no copy of a catalogue";
}

TEST_F(ScanCliTest, RunningCountOnlyOnTerminal) {
    for (const char* name : {"A", "B", "C"})
        writeFile(disc + "/" + name, "");
    RunOptions terminal;
    terminal.stderrIsTerminal = true;
    const RunResult result = run({"scan", disc, catalog}, terminal);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The carriage return lets each count overwrite the one before on the same line. Earlier
    // counts may stand in front of it, so the text is searched for and not compared as a whole.
    EXPECT_NE(result.err.find("\r3 Datei(en) gefunden"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(catalog), catalogueBytes({folder("D:\\"), file("c"), file("b"), file("a")}));
}

}  // namespace
}  // namespace korvanex::testing
