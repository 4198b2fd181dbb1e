#include "catalogue/scanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <gtest/gtest.h>

#include "catalogue/format.h"
#include "catalogue/new_catalogue.h"
#include "platform/fs/posix_folder_enumerator.h"
#include "platform/text/failure_text.h"
#include "platform/text/system_error_text.h"
#include "support/child_process.h"
#include "support/fuse_mount.h"
#include "support/scan_fixture.h"

namespace korvanex::testing {
namespace {

std::string fileLine(const std::string& t) {
    return line(kFileLine, t);
}
std::string folderLine(const std::string& t) {
    return line(kFolderLine, t);
}
std::string zipLine(const std::string& t) {
    return line(kZipLine, t);
}
std::string memberLine(const std::string& t) {
    return line(kMemberLine, t);
}

// Scans a real fixture tree through the real folder enumeration.
class ScannerTest : public ::testing::Test {
protected:
    ScannerTest() { state.running = true; }

    void scan(const std::string& drive = "D:") {
        DriveScanner scanner(state, host, folders);
        scanner.scan(drive, root.path());
    }
    std::vector<std::string> lines() const { return {state.lines.begin(), state.lines.end()}; }

    // PAKET.ZIP made by the zip tool, holding A.TXT and then bilder/B.BMP.
    void makePaket(const std::string& relative) {
        staging.write("A.TXT", "hello");
        staging.write("bilder/B.BMP", "bmpdata!");
        const std::string target = root / relative;
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        runIn(staging.path(), "zip -q -X '" + target + "' A.TXT bilder/B.BMP");
    }

    TempDir root;
    TempDir staging;
    ScanState state;
    FakeScanHost host{state};
    PosixFolderEnumerator folders;
};

// A folder whose medium went away mid-scan fails the scan, naming the folder, instead of
// ending as a success with the rest of the disc missing; a folder the user may not read is
// still passed over.
TEST_F(ScannerTest, AFolderWhoseMediumIsGoneFailsTheScan) {
    if (const std::string reason = fuseUnavailableReason(); !reason.empty())
        GTEST_SKIP() << reason;
    root.write("A/EINS.TXT");
    root.write("Z/ZWEI.TXT");
    const std::string gone = root.mkdir("MNT");
    FuseMount mount;
    ASSERT_TRUE(makeMediumGone(mount, staging.path(), gone));
    try {
        scan();
        ADD_FAILURE() << "the scan ended as a success";
    } catch (const FolderReadError& e) {
        EXPECT_EQ(e.errorNumber(), ENOTCONN);
        EXPECT_EQ(e.path(), gone + "/");
        EXPECT_EQ(failureText(e), "Der Ordner " + gone +
                                      "/ kann nicht gelesen werden: " + systemErrorText(ENOTCONN));
    }
}

// What a disc may decode is shared by all its archives: once the budget is spent, an archive
// that would have to be decoded stays the plain file line it is.
TEST_F(ScannerTest, ADiscsArchivesShareOneDecodingBudget) {
    state.zipOption = true;
    state.archivesOption = true;
    for (int i = 0; i < 30; ++i)
        staging.write("F" + std::to_string(i) + ".TXT", std::string(700, 'z'));
    // Each decodes to about 46 KiB: the budget lists the first whole, cuts the second off and
    // leaves nothing for the third.
    for (const char* name : {"a.tar.gz", "b.tar.gz", "c.tar.gz"})
        runIn(staging.path(), "tar czf '" + root / name + "' F*.TXT");
    ArchiveLimits limits;
    limits.maxDecodedBytesPerScan = 64 * 1024;
    DriveScanner(state, host, folders, limits).scan("D:", root.path());
    // An archive's member lines follow its own line.
    std::map<std::string, int> members;
    std::string current;
    for (const std::string& l : state.lines) {
        if (l[0] == kMemberLine)
            ++members[current];
        else
            members[current = l];
    }
    EXPECT_EQ(members[zipLine("a.tar.gz")], 30);
    EXPECT_GT(members[zipLine("b.tar.gz")], 0);
    EXPECT_LT(members[zipLine("b.tar.gz")], 30);
    ASSERT_EQ(members.count(fileLine("c.tar.gz")), 1u);
    EXPECT_EQ(members[fileLine("c.tar.gz")], 0);
    EXPECT_TRUE(host.errors.empty());
}

// An archive reached through a link leads off the disc, and a device or FIFO named like an
// archive must not even be opened (that alone may block or have effects): each is the plain
// file line it is, without a message.
TEST_F(ScannerTest, LinksAndDevicesNamedLikeArchivesAreNeverOpened) {
    state.zipOption = true;
    state.archivesOption = true;
    staging.write("A.TXT", "a");
    runIn(staging.path(), "zip -q -X aussen.zip A.TXT && tar cf aussen.tar A.TXT");
    for (const auto& [name, target] :
         {std::pair{"PW.ZIP", "aussen.zip"}, std::pair{"pw.zip", "aussen.zip"},
          std::pair{"pw.tar", "aussen.tar"}})
        ASSERT_EQ(::symlink((staging / target).c_str(), (root / name).c_str()), 0);
    std::vector<std::string> fifos = {root / "FIFO.ZIP", root / "fifo.tar"};
    for (const std::string& fifo : fifos)
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const bool device = ::mknod((root / "NULL.ZIP").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
    // A writer waits on each FIFO until someone opens it for reading.
    std::vector<pid_t> writers;
    for (const std::string& fifo : fifos)
        writers.push_back(
            startChild([fifo] { return ::open(fifo.c_str(), O_WRONLY) >= 0 ? 0 : 1; }));
    ::usleep(100 * 1000);

    scan();

    for (const pid_t writer : writers)
        EXPECT_EQ(::waitpid(writer, nullptr, WNOHANG), 0) << "a FIFO was opened";
    for (const std::string& fifo : fifos)
        ::close(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    for (const pid_t writer : writers)
        waitChild(writer);
    std::vector<std::string> expected = {folderLine("D:\\"), fileLine("pw.zip"), fileLine("pw.zip"),
                                         fileLine("pw.tar")};
    if (device)
        expected.push_back(fileLine("null.zip"));
    expected.push_back(fileLine("fifo.zip"));
    expected.push_back(fileLine("fifo.tar"));
    std::vector<std::string> got = lines();
    std::sort(expected.begin() + 1, expected.end());
    std::sort(got.begin() + 1, got.end());
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
}

class WorkedExampleTest : public ScannerTest {
protected:
    void SetUp() override {
        root.write("README.TXT");
        root.write("SETUP.EXE");
        root.write("DATEN/LIESMICH.TXT");
        makePaket("DATEN/PAKET.ZIP");
        root.write("LEER/UNTER/X.DAT");
    }
};

std::vector<std::string> workedExampleWithMembers() {
    return {
        folderLine("D:\\"),     fileLine("setup.exe"),
        fileLine("readme.txt"), folderLine("D:\\LEER\\UNTER\\"),
        fileLine("x.dat"),      folderLine("D:\\DATEN\\"),
        zipLine("paket.zip"),   memberLine("bilder/b.bmp"),
        memberLine("a.txt"),    fileLine("liesmich.txt"),
    };
}

TEST_F(WorkedExampleTest, ZipOptionOn) {
    state.zipOption = true;
    scan();
    EXPECT_EQ(lines(), workedExampleWithMembers());

    // Written out, the catalogue is exactly these lines, each ended by CR LF.
    const std::string file = staging.path() + "/disc.qmv";
    NewCatalogueFile catalogue;
    ASSERT_NO_THROW(catalogue.create(file));
    catalogue.write(state.lines);
    std::string expected;
    for (const std::string& l : workedExampleWithMembers())
        expected += l + "\r\n";
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);

    EXPECT_EQ(state.foundFiles, 7);
    EXPECT_EQ(host.statusLines.back(), "7 Datei(en) gefunden");
    EXPECT_TRUE(host.errors.empty());

    // Tree: DATEN and LEER top level in enumeration order, UNTER below LEER, all expanded.
    ASSERT_EQ(host.nodes.size(), 3u);
    EXPECT_EQ(host.nodes[0].text, "DATEN");
    EXPECT_EQ(host.nodes[0].parent, kNoNode);
    EXPECT_EQ(host.nodes[1].text, "LEER");
    EXPECT_EQ(host.nodes[1].parent, kNoNode);
    EXPECT_EQ(host.nodes[2].text, "UNTER");
    EXPECT_EQ(host.nodes[2].parent, 2u);
    for (const auto& node : host.nodes)
        EXPECT_TRUE(node.expanded) << node.text;
    EXPECT_EQ(state.currentNode, kNoNode);  // back at the root after the walk
}

// The same disc as an ISO image mounted through FUSE, as a disc would be.
TEST_F(WorkedExampleTest, MountedImage) {
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no usable /dev/fuse: images cannot be mounted here";
    TempDir image;
    runIn(image.path(), "xorriso -as mkisofs -V KORVANEX -J -R -o disc.iso '" + root.path() +
                            "' >/dev/null 2>&1");
    image.mkdir("mnt");
    const std::string mount = "fuseiso -n disc.iso mnt >/dev/null 2>&1";
    if (std::system(("cd '" + image.path() + "' && " + mount).c_str()) != 0)
        GTEST_SKIP() << "fuseiso could not mount the image";
    state.zipOption = true;
    DriveScanner(state, host, folders).scan("D:", image.path() + "/mnt");
    runIn(image.path(), "fusermount -u mnt");
    EXPECT_EQ(lines(), workedExampleWithMembers());
}

TEST_F(WorkedExampleTest, ZipOptionOff) {
    scan();
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           folderLine("D:\\"),
                           fileLine("setup.exe"),
                           fileLine("readme.txt"),
                           folderLine("D:\\LEER\\UNTER\\"),
                           fileLine("x.dat"),
                           folderLine("D:\\DATEN\\"),
                           fileLine("paket.zip"),
                           fileLine("liesmich.txt"),
                       }));
    EXPECT_EQ(state.foundFiles, 5);
}

TEST_F(ScannerTest, StatusAndEventsAfterEveryFile) {
    root.write("A");
    root.write("B");
    root.write("C");
    scan();
    EXPECT_EQ(host.statusLines,
              (std::vector<std::string>{"1 Datei(en) gefunden", "2 Datei(en) gefunden",
                                        "3 Datei(en) gefunden"}));
    EXPECT_EQ(host.events, 3);
}

TEST_F(ScannerTest, HiddenFoldersSkippedHiddenFilesListed) {
    root.write(".versteckt/GEHEIM.TXT");
    root.write(".versteckt/TIEF/NOCH.TXT");
    root.write("SICHTBAR/.profil");
    scan();
    EXPECT_EQ(lines(),
              (std::vector<std::string>{folderLine("D:\\SICHTBAR\\"), fileLine(".profil")}));
    ASSERT_EQ(host.nodes.size(), 1u);
    EXPECT_EQ(host.nodes[0].text, "SICHTBAR");
}

TEST_F(ScannerTest, ZipRuleNeedsUpperCaseExtensionAndOption) {
    makePaket("ARCHIV.ZIP");
    std::filesystem::copy_file(root / "ARCHIV.ZIP", root / "Archiv.Zip");
    std::filesystem::copy_file(root / "ARCHIV.ZIP", root / "archiv.zip");
    std::filesystem::copy_file(root / "ARCHIV.ZIP", root / "ZIP.ZIP.txt");

    struct Row {
        bool zipOption;
        std::vector<std::string> expected;
    };
    // Enumeration order: ARCHIV.ZIP, Archiv.Zip, archiv.zip, ZIP.ZIP.txt.
    const Row rows[] = {
        {true,
         {folderLine("D:\\"), fileLine("zip.zip.txt"), fileLine("archiv.zip"),
          fileLine("archiv.zip"), zipLine("archiv.zip"), memberLine("bilder/b.bmp"),
          memberLine("a.txt")}},
        {false,
         {folderLine("D:\\"), fileLine("zip.zip.txt"), fileLine("archiv.zip"),
          fileLine("archiv.zip"), fileLine("archiv.zip")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zipOption ? "option on" : "option off");
        state = ScanState{};
        state.running = true;
        state.zipOption = row.zipOption;
        scan();
        EXPECT_EQ(lines(), row.expected);
        EXPECT_EQ(state.foundFiles, static_cast<std::int32_t>(row.expected.size()) - 1);
    }
}

TEST_F(ScannerTest, FailedZipWalkKeepsScanning) {
    // BROKEN.ZIP lists one member, then its data runs past the end; JUNK.ZIP has no header at
    // all; LINK.ZIP is a link, never followed. The scan goes on with every following entry.
    root.write("A/BROKEN.ZIP", localHeader("Teil.txt", "", 5000));
    root.write("A/JUNK.ZIP", std::string(100, 'j'));
    ASSERT_EQ(::symlink("nirgendwo", (root / "A/LINK.ZIP").c_str()), 0);
    root.write("A/ZZZ.TXT");
    root.write("B/LETZTE.TXT");
    state.zipOption = true;
    scan();
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           folderLine("D:\\B\\"),
                           fileLine("letzte.txt"),
                           folderLine("D:\\A\\"),
                           fileLine("zzz.txt"),
                           fileLine("link.zip"),
                           fileLine("junk.zip"),
                           zipLine("broken.zip"),
                           memberLine("teil.txt"),
                       }));
    EXPECT_EQ(state.foundFiles, 6);  // the member, each archive once, two plain files
    EXPECT_TRUE(host.errors.empty());
    for (const auto& node : host.nodes)
        EXPECT_TRUE(node.expanded) << node.text;
}

TEST_F(ScannerTest, NativeNamesWithBackslashAndColonAreWalked) {
    root.write("a\\b:c/Datei.txt");
    scan("E:");
    EXPECT_EQ(lines(),
              (std::vector<std::string>{folderLine("E:\\A\\B:C\\"), fileLine("datei.txt")}));
}

TEST_F(ScannerTest, LinkedFolderIsAFileNotAWalk) {
    root.write("ECHT/X.TXT");
    ASSERT_EQ(::symlink(".", (root / "ECHT/SCHLEIFE").c_str()), 0);
    scan();
    EXPECT_EQ(lines(), (std::vector<std::string>{folderLine("D:\\ECHT\\"), fileLine("x.txt"),
                                                 fileLine("schleife")}));
}

TEST_F(ScannerTest, NoMediumScansNothing) {
    DriveScanner scanner(state, host, folders);
    scanner.scan("D:", "");
    EXPECT_TRUE(state.lines.empty());
    EXPECT_EQ(host.events, 0);
}

TEST_F(ScannerTest, ClearedFlagScansNothing) {
    root.write("DIR/A.TXT");
    state.running = false;
    scan();
    EXPECT_TRUE(state.lines.empty());
    EXPECT_TRUE(host.nodes.empty());
}

// Cancelling at any event leaves the state as the cancel made it and touches nothing after.
TEST_F(ScannerTest, CancelAtEveryEventLeavesStateEmpty) {
    root.write("README.TXT");
    root.write("DATEN/LIESMICH.TXT");
    makePaket("DATEN/PAKET.ZIP");
    root.write("DATEN/SPAET.ZIP", std::string(300, 'x') + localHeader("M") + endRecord());
    // Fails right after its member's event: a cancel handled there must still add nothing.
    root.write("DATEN/KAPUTT.ZIP", localHeader("T", "", 5000));
    root.write("LEER/UNTER/X.DAT");

    state.zipOption = true;
    scan();
    const int total = host.events;
    ASSERT_GT(total, 300);  // the late archive's search steps are events too

    for (int at = 1; at <= total; ++at) {
        SCOPED_TRACE("cancel at event " + std::to_string(at));
        ScanState run;
        run.running = true;
        run.zipOption = true;
        FakeScanHost cancelling(run);
        cancelling.cancelAtEvent(at);
        DriveScanner(run, cancelling, folders).scan("D:", root.path());
        ASSERT_EQ(cancelling.events, at);
        ASSERT_TRUE(run.lines.empty());
        ASSERT_TRUE(cancelling.nodes.empty());
        ASSERT_EQ(run.foundFiles, 0);
        ASSERT_EQ(cancelling.callsAfterCancel, 0);
    }
}

// Entry attributes that the real file system never reports: a fake enumeration that applies
// the mask rule to a fixed table.
class TableEnumerator : public FolderEnumerator {
public:
    std::map<std::string, std::vector<DirEntry>> folders;

    void enumerate(const std::string& nativePath, std::uint32_t mask,
                   std::vector<DirEntry>& out) override {
        constexpr std::uint32_t kExcludable =
            kAttrHidden | kAttrSystem | kAttrVolumeLabel | kAttrDirectory;
        for (const DirEntry& e : folders[nativePath]) {
            if ((e.attributes & kExcludable & ~mask) == 0)
                out.push_back(e);
        }
    }
};

TEST(ScannerAttributes, HiddenAndSystemFoldersSkippedTheirFilesListed) {
    TableEnumerator table;
    table.folders["/cd/"] = {{"HIDDEN", kAttrDirectory | kAttrHidden},
                             {"SYSTEM", kAttrDirectory | kAttrSystem},
                             {"WALKED", kAttrDirectory | kAttrReadOnly},
                             {"LABEL", kAttrVolumeLabel},
                             {"H.SYS", kAttrHidden | kAttrSystem | kAttrArchive},
                             {"R.TXT", kAttrReadOnly}};
    table.folders["/cd/HIDDEN/"] = {{"IN_HIDDEN", kAttrArchive}};
    table.folders["/cd/SYSTEM/"] = {{"IN_SYSTEM", kAttrArchive}};
    table.folders["/cd/WALKED/"] = {{"IN_WALKED", kAttrArchive}};

    ScanState state;
    state.running = true;
    FakeScanHost host(state);
    DriveScanner(state, host, table).scan("D:", "/cd");
    EXPECT_EQ(std::vector<std::string>(state.lines.begin(), state.lines.end()),
              (std::vector<std::string>{folderLine("D:\\"), fileLine("r.txt"), fileLine("h.sys"),
                                        folderLine("D:\\WALKED\\"), fileLine("in_walked")}));
    ASSERT_EQ(host.nodes.size(), 1u);
    EXPECT_EQ(host.nodes[0].text, "WALKED");
}

}  // namespace
}  // namespace korvanex::testing
