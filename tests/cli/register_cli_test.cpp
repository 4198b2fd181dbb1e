/*
 * Drives the korvanex-cli program through run() and checks its register commands by exit code,
 * printed text and the exact bytes of the settings file. reg() puts the fixture's own settings
 * path in front of the arguments, and catalogue() writes the small catalogue files that get
 * registered. Entries live in that file as numbered keys in two sections, so a test that runs
 * several commands depends on their order: each one starts from what the last one left. Exit code
 * 1 stands for a command that could not be carried out, 2 for wrong usage.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "platform/drives/volume_probe.h"
#include "register/archive_register.h"
#include "support/child_process.h"
#include "support/cli_runner.h"
#include "support/fuse_mount.h"

namespace korvanex::testing {
namespace {

// GoogleTest builds a new fixture object for each test, so no register state passes from one test
// to the next.
class RegisterCliTest : public ::testing::Test {
protected:
    // Has to stay the first member: ini is built from it, and members are initialised in the order
    // of declaration.
    TempDir dir{"korvanex-cli", kOpenToAll};
    // Only a path. No file is there until a test writes one or a successful add makes it.
    std::string ini = dir / "CDArchiv.ini";

    // Takes args by value because the prefix is inserted into it: reg({"list"}) runs "register
    // --settings <ini> list". With an empty list the command word itself is missing, which is a
    // usage error.
    RunResult reg(std::vector<std::string> args, const RunOptions& options = {}) {
        args.insert(args.begin(), {"register", "--settings", ini});
        return run(args, options);
    }
    // The catalogue holds the root folder line and one file line. The name goes into the path
    // unchanged, so callers can pass blanks or a line break to get a path that the register cannot
    // hold.
    std::string catalogue(const std::string& name) {
        const std::string path = dir / name;
        writeFile(path, catalogueBytes({folder("D:\\"), file(name)}));
        return path;
    }
};

// Numbers are stable: removing an entry does not renumber the others. The whole file is compared
// twice, so a change in key order, line ends or section spacing fails here too.
TEST_F(RegisterCliTest, AddListRemoveRenameKeepTheFileInShape) {
    const std::string alpha = catalogue("Alpha.qmv");
    const std::string b = catalogue("b.qmv");
    const std::string c = catalogue("c.QMV");
    EXPECT_EQ(reg({"add", alpha}).exitCode, 0);
    EXPECT_EQ(reg({"add", b, "Zweite CD"}).exitCode, 0);

    RunResult list = reg({"list"});
    EXPECT_EQ(list.exitCode, 0);
    // Columns are number, description and path, split by tabs. The first add gave no description,
    // so the file name without its extension is used: Alpha.qmv becomes Alpha, with its letter
    // case kept.
    EXPECT_EQ(list.out, "1\tAlpha\t" + alpha + "\n2\tZweite CD\t" + b + "\n");

    EXPECT_EQ(reg({"remove", "1"}).exitCode, 0);
    EXPECT_TRUE(fileExists(alpha));          // only the entry goes
    EXPECT_EQ(reg({"add", c}).exitCode, 0);  // after the highest, not into the gap
    EXPECT_EQ(reg({"rename", "3", "Dritte"}).exitCode, 0);
    // A removed entry keeps both of its keys with empty values. That marks number 1 as used below
    // the highest, so c.QMV got 3, and the listing skips it because its description is empty.
    EXPECT_EQ(readFile(ini),
              "[CDNames]\r\nCDName1=\r\nCDName2=Zweite CD\r\nCDName3=Dritte\r\n\r\n"
              "[CDArchives]\r\nCDArchive1=\r\nCDArchive2=" +
                  b + "\r\nCDArchive3=" + c + "\r\n");
    list = reg({"list"});
    EXPECT_EQ(list.out, "2\tZweite CD\t" + b + "\n3\tDritte\t" + c + "\n");

    // The highest entry deleted: its number is handed out again, its keys reused in place.
    EXPECT_EQ(reg({"remove", "3"}).exitCode, 0);
    // Only number 2 is still in use at this point, so the next number is 2 + 1 = 3, although the
    // emptied keys for 3 are still in the file.
    EXPECT_EQ(reg({"add", alpha, "Wieder"}).exitCode, 0);
    EXPECT_EQ(readFile(ini),
              "[CDNames]\r\nCDName1=\r\nCDName2=Zweite CD\r\nCDName3=Wieder\r\n\r\n"
              "[CDArchives]\r\nCDArchive1=\r\nCDArchive2=" +
                  b + "\r\nCDArchive3=" + alpha + "\r\n");
}

TEST_F(RegisterCliTest, RefusedCommandsLeaveTheFileAlone) {
    const std::string alpha = catalogue("alpha.qmv");
    // Without a given description the name minus its extension counts, here a single blank, so
    // this add is refused like one with a blank description.
    const std::string blankName = catalogue(" .qmv");
    const std::string trailing = catalogue("trail.qmv ");
    const std::string lineBreak = catalogue("nl\nname.qmv");
    // Builds the full message for a path that would change on its way through the file: a blank at
    // the end would be lost, and a line break would split the value.
    const auto notHeld = [](const std::string& p) {
        return "Der Pfad \"" + p +
               "\" lässt sich nicht unverändert im Register speichern (Leerzeichen am Anfang "
               "oder Ende oder ein Zeilenumbruch)\n";
    };
    // Wrong usage is reported with the program name in front and exit code 2; the messages for
    // commands that fail with 1 have no such prefix.
    const std::string empty = "korvanex-cli: Die Beschreibung darf nicht leer sein\n";
    // Leaves entry 1 in use and number 2 emptied. The cases can then tell a deleted number (2)
    // from one never given out (9); both must be refused. ASSERT, because the comparisons below
    // mean nothing without this state.
    ASSERT_EQ(reg({"add", alpha}).exitCode, 0);
    ASSERT_EQ(reg({"add", alpha, "Zwei"}).exitCode, 0);
    ASSERT_EQ(reg({"remove", "2"}).exitCode, 0);
    const std::string before = readFile(ini);

    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;  // empty: only the exit code is checked
    };
    const Case cases[] = {
        {{"remove", "9"}, 1, "Kein Eintrag mit der Nummer 9 in " + ini + "\n"},
        {{"rename", "2", "Neu"}, 1, "Kein Eintrag mit der Nummer 2 in " + ini + "\n"},
        {{"add", dir / "fehlt.qmv"},
         1,
         "Katalogdatei " + (dir / "fehlt.qmv") + " nicht gefunden\n"},
        {{"add", alpha, ""}, 2, ""},
        // Would read back empty, that is deleted, and the next add would take the number.
        {{"add", alpha, " \t"}, 2, empty},
        {{"add", alpha, "\r\n"}, 2, empty},
        {{"add", blankName}, 2, empty},
        // Would come back as another file.
        {{"add", trailing, "T"}, 1, notHeld(trailing)},
        {{"add", lineBreak, "N"}, 1, notHeld(lineBreak)},
        {{}, 2, ""},
        {{"list", "extra"}, 2, ""},
        {{"rename", "1"}, 2, ""},
        {{"purge"}, 2, ""},
        {{"list", "--zip"}, 2, ""},
    };
    for (const Case& c : cases) {
        const RunResult result = reg(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << ::testing::PrintToString(c.args);
        // Only the start of the output is compared, so further text after the message does not
        // matter.
        if (!c.err.empty()) {
            EXPECT_EQ(result.err.substr(0, c.err.size()), c.err);
        }
        // Checked after each command, not once at the end, so that the failure belongs to the
        // command that changed the file.
        EXPECT_EQ(readFile(ini), before);
    }
}

TEST_F(RegisterCliTest, RegisterErrorsBecomeMessages) {
    const std::string alpha = catalogue("alpha.qmv");
    // The part of a key after CDName must be a number. For CDNameX that part is X, which the
    // message quotes, and the add must not write to a file it could not read in full.
    const std::string handEdited = "[CDNames]\r\nCDName1=A\r\nCDNameX=Hand\r\n";
    writeFile(ini, handEdited);
    RunResult result = reg({"add", alpha});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "'X' ist kein g\xc3\xbcltiger Integerwert\n");
    EXPECT_EQ(readFile(ini), handEdited);

    writeFile(ini, "[CDNames]\r\nCDName1=A\r\n");
    ::chmod(ini.c_str(), 0444);
    // Root may write to a file of mode 0444, so the refusal only shows when the command runs
    // without root's rights.
    RunOptions asNobody;
    asNobody.unprivileged = true;
    // The first element is spelled out because the element type of the list is deduced from it;
    // the plain braces after it could not supply one. Remove and rename need an entry that exists,
    // here number 1, to get as far as writing.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"add", alpha}, {"remove", "1"}, {"rename", "1", "B"}}) {
        result = reg(args, asNobody);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "Kann nicht nach " + ini + " schreiben: Zugriff verweigert\n");
    }
    EXPECT_EQ(readFile(ini), "[CDNames]\r\nCDName1=A\r\n");
}

// A file named only by its extension keeps its whole name as description, as in the search
// window: an empty one would make an entry that never shows.
TEST_F(RegisterCliTest, AddTakesTheSameDescriptionAsTheWindow) {
    const std::string hidden = catalogue(".qmv");
    // Only the last extension is cut off, so the description is archiv.tar and not archiv.
    const std::string tar = catalogue("archiv.tar.qmv");
    EXPECT_EQ(reg({"add", hidden}).exitCode, 0);
    EXPECT_EQ(reg({"add", tar}).exitCode, 0);
    EXPECT_EQ(reg({"list"}).out, "1\t.qmv\t" + hidden + "\n2\tarchiv.tar\t" + tar + "\n");
}

// Two copies adding at the same time: every add gets its own number, none is lost.
TEST_F(RegisterCliTest, TwoProcessesAddingAtOnceLoseNoEntry) {
    constexpr int kAddsPerCopy = 12;
    const std::string alpha = catalogue("alpha.qmv");
    std::vector<pid_t> copies;
    // Both children are started before the first wait, so that their adds overlap. Waiting inside
    // this loop would run them one after the other and test nothing.
    for (const char* copy : {"a", "b"}) {
        // The child reports through its return value, since a failed EXPECT in another process
        // would not reach this one.
        copies.push_back(testing::startChild([&, copy] {
            for (int i = 0; i < kAddsPerCopy; ++i) {
                if (reg({"add", alpha, copy + std::to_string(i)}).exitCode != 0)
                    return 1;
            }
            return 0;
        }));
    }
    for (const pid_t copy : copies)
        EXPECT_EQ(testing::waitChild(copy), 0);
    std::set<std::string> numbers;
    std::set<std::string> descriptions;
    std::istringstream rows(reg({"list"}).out);
    for (std::string row; std::getline(rows, row);) {
        numbers.insert(row.substr(0, row.find('\t')));
        // Takes the text between the first and the last tab. For "1\ta0\t/x" the tabs are at 1 and
        // 4, so two characters from position 2 are taken: a0.
        descriptions.insert(row.substr(row.find('\t') + 1, row.rfind('\t') - row.find('\t') - 1));
    }
    // The sets drop duplicates, so two adds that got the same number, or one that overwrote the
    // other, leave fewer than 2 * 12 = 24. The descriptions run from a0 to a11 and from b0 to b11
    // and are all different.
    EXPECT_EQ(numbers.size(), 2u * kAddsPerCopy);
    EXPECT_EQ(descriptions.size(), 2u * kAddsPerCopy);
    // The set sorts as text, where "1" comes before "10" and "2", so this is also the lowest
    // number.
    EXPECT_EQ(*numbers.begin(), "1");
}

// Hand-edited keys that a remove or a rename cannot reach: the listing would not change, so
// the command says so, fails and leaves the file alone.
TEST_F(RegisterCliTest, RemoveOrRenameTheListingWouldNotShowFails) {
    struct Case {
        const char* name;
        std::string file;
        std::string number;
    };
    // Disk__ is as long as CDName, six characters, and the entry is listed as 07 although a CDName
    // key would not match it. In the second file the two keys differ only in letter case: the
    // first is already empty, yet the entry is still listed.
    const Case cases[] = {
        {"no CDName prefix", "[CDNames]\r\nDisk__07=Hand\r\n", "07"},
        {"duplicate key", "[CDNames]\r\nCDName1=\r\ncdname1=Doppelt\r\n", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(ini, c.file);
        RunResult result = reg({"remove", c.number});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "Eintrag " + c.number + " lässt sich in " + ini +
                                  " nicht entfernen: er bliebe im Register aufgeführt\n");
        result = reg({"rename", c.number, "Neu"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err,
                  "Eintrag " + c.number + " lässt sich in " + ini +
                      " nicht umbenennen: das Register zeigte die neue Beschreibung nicht\n");
        EXPECT_EQ(readFile(ini), c.file);
        // The entry must still be in the listing under its number, for example "07" and a tab,
        // with the leading zero kept.
        EXPECT_EQ(reg({"list"}).out.substr(0, c.number.size() + 1), c.number + "\t");
    }
}

// A settings file that is none: every command ends at once with a message and exit 1 (run
// under timeout(1), so a hang fails the test).
TEST_F(RegisterCliTest, SettingsFileThatIsNoRegularFileFailsAtOnce) {
    const std::string alpha = catalogue("alpha.qmv");
    const std::string fifo = dir / "fifo.ini";
    // Opening a FIFO for reading normally blocks until a writer opens it, so a program that opened
    // the settings without looking at the file type would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const std::string folderIni = dir / "folder.ini";
    makeFolder(folderIni);
    // timeout is the program that gets started, and the path of the real one is passed as an
    // argument: timeout -s KILL 10 <cli> register --settings <fifo> list.
    RunOptions bounded;
    bounded.program = "/usr/bin/timeout";
    // Writes are tried on files of our own only: a faulty write as root could replace a
    // system device with a file.
    for (const std::string& settings : {fifo, folderIni, std::string("/dev/null")}) {
        std::vector<std::vector<std::string>> commands = {
            {"register", "--settings", settings, "list"},
            {"search", "--settings", settings, "*.*"}};
        if (settings != "/dev/null") {
            commands.push_back({"register", "--settings", settings, "add", alpha});
            commands.push_back({"register", "--settings", settings, "remove", "1"});
        }
        for (const std::vector<std::string>& command : commands) {
            // SIGKILL: a hanging register call ignores SIGTERM.
            std::vector<std::string> args = {"-s", "KILL", "10", KORVANEX_CLI};
            args.insert(args.end(), command.begin(), command.end());
            const RunResult result = run(args, bounded);
            // A run that timeout had to kill does not end with 1, so a hang cannot pass for the
            // expected refusal.
            EXPECT_EQ(result.exitCode, 1) << settings << " " << command.back();
            EXPECT_EQ(result.err, "Kann " + settings + " nicht lesen: keine gewöhnliche Datei\n")
                << settings << " " << command.back();
        }
    }
}

TEST_F(RegisterCliTest, DefaultRegisterLiesBesideTheProgram) {
    const std::string alpha = catalogue("alpha.qmv");
    // The first round starts with no register, the second with one whose name differs from
    // CDArchiv.ini in letter case.
    for (const char* existing : {"", "cdarchiv.ini"}) {
        const std::string bin = dir / (std::string("bin") + (*existing ? "2" : "1"));
        makeFolder(bin);
        // The default register goes by the place of the program, so a copy in a folder of its own
        // is run. The calls below use run() and not reg(), which would name a settings file.
        std::filesystem::copy_file(KORVANEX_CLI, bin + "/korvanex-cli");
        if (*existing)
            writeFile(bin + "/" + existing, "[CDNames]\r\nCDName4=Vier\r\n");
        RunOptions copy;
        copy.program = bin + "/korvanex-cli";
        EXPECT_EQ(run({"register", "add", alpha}, copy).exitCode, 0);
        const RunResult list = run({"register", "list"}, copy);
        // The file found holds number 4, so the add takes 5. Entry 4 has no CDArchive4 key and is
        // listed with an empty path. No CDArchiv.ini may appear next to the file already there.
        if (*existing) {
            EXPECT_EQ(list.out, "4\tVier\t\n5\talpha\t" + alpha + "\n");
            EXPECT_FALSE(fileExists(bin + "/CDArchiv.ini"));
        } else {
            EXPECT_EQ(list.out, "1\talpha\t" + alpha + "\n");
            EXPECT_TRUE(fileExists(bin + "/CDArchiv.ini"));
        }
    }
}

// Takes one disc through scan, add and search. The hit shows what each step adds: the file name in
// lower case and the folder with letter F from the scan, and the description from the catalogue's
// file name.
TEST_F(RegisterCliTest, ScannedDiscFoundThroughTheRegister) {
    const std::string disc = dir / "disc";
    makeFolder(disc + "/FOTOS");
    writeFile(disc + "/FOTOS/URLAUB.JPG", "");
    writeFile(disc + "/INFO.TXT", "");
    const std::string cat = dir / "Urlaub 2024.qmv";
    ASSERT_EQ(run({"scan", "--drive", "F:", disc, cat}).exitCode, 0);
    ASSERT_EQ(reg({"add", cat}).exitCode, 0);
    const RunResult result = run({"search", "--settings", ini, "*.jpg"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "urlaub.jpg\tUrlaub 2024\tF:\\FOTOS\\\n");
}

// --volume records the label and UUID of the image mounted there, as a read in the window does,
// whichever description is given; the mount point may be named with a trailing slash.
TEST_F(RegisterCliTest, AddWithVolumeRecordsTheIdentityOfTheMountedDisc) {
    const std::string reason = testing::fuseUnavailableReason();
    if (!reason.empty())
        GTEST_SKIP() << reason;
    makeFolder(dir / "src");
    writeFile(dir / "src/INFO.TXT", "");
    ASSERT_TRUE(testing::makeDiscImage(dir / "src", "KVX_VOL", dir / "disc.iso"));
    // The image file is probed directly, which gives the expected UUID without going through the
    // mount. It must not be empty, or a register that stored no UUID would pass.
    const std::optional<VolumeInfo> probed = probeVolume(dir / "disc.iso");
    ASSERT_TRUE(probed && !probed->uuid.empty());
    const std::string mountPoint = dir / "mnt";
    makeFolder(mountPoint);
    testing::FuseMount mount;
    ASSERT_TRUE(mount.mount(dir / "disc.iso", mountPoint));

    const std::string cat = catalogue("Urlaub.qmv");
    const RunResult added = reg({"add", "--volume", mountPoint + "/", cat, "Meine Fotos"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // Read back through ArchiveRegister because the list command prints no label or UUID.
    const std::vector<RegisterEntry> entries = ArchiveRegister(ini).LoadArchiveRegister();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Description, "Meine Fotos");
    EXPECT_EQ(entries[0].volume, (VolumeIdentity{"KVX_VOL", probed->uuid}));
}

TEST_F(RegisterCliTest, AddWithVolumeWhereNoDiscIsMountedAddsNothing) {
    const std::string cat = catalogue("Urlaub.qmv");
    makeFolder(dir / "leer");
    // The folder exists but nothing is mounted on it. The add must fail before it writes, so not
    // even a new settings file is left.
    const RunResult notMounted = reg({"add", "--volume", dir / "leer", cat});
    EXPECT_EQ(notMounted.exitCode, 1);
    EXPECT_EQ(notMounted.err, "Unter " + (dir / "leer") + " ist keine CD eingehängt\n");
    EXPECT_FALSE(fileExists(ini));

    // Any register command other than add must reject the option as wrong usage instead of
    // ignoring it.
    const RunResult elsewhere = reg({"list", "--volume", dir / "leer"});
    EXPECT_EQ(elsewhere.exitCode, 2);
    EXPECT_NE(elsewhere.err.find("--volume gilt nur für \"register add\""), std::string::npos);
}

}  // namespace
}  // namespace korvanex::testing
