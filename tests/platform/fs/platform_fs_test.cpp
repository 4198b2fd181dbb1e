/*
 * Checks how folders are listed, how path names are matched without regard to case, which errors
 * count as a lost medium, and where the program's folder is. The listing tests share one prepared
 * folder and go through PosixFolderEnumerator, comparing names, order and attribute flags.
 * Listings are sorted, so the tests can compare whole lists and do not depend on the order in
 * which the system returns entries.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/fs/case_path.h"
#include "platform/fs/posix_folder_enumerator.h"
#include "platform/fs/program_folder.h"
#include "support/scan_fixture.h"

namespace korvanex::testing {
namespace {

// Provides a folder with eleven entries: ordinary, hidden and write-protected files, two
// subfolders, a link and a pipe. A change here alters the expected lists in three tests.
class EnumeratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("b");
        dir.write("B");
        dir.write("a");
        dir.write("_x");
        dir.write("Zeta");
        dir.write(".hid");
        dir.mkdir("dir");
        dir.mkdir(".hidden_dir");
        dir.write("ro");
        ASSERT_EQ(::chmod((dir / "ro").c_str(), 0444), 0);
        // The link leads to a real subfolder, so following it would give it the directory flag.
        ASSERT_EQ(::symlink("dir", (dir / "link").c_str()), 0);
        ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    }

    // Starts with an empty list each time, because enumerate() appends to the one it is given.
    std::vector<DirEntry> list(std::uint32_t mask) {
        std::vector<DirEntry> out;
        PosixFolderEnumerator().enumerate(dir.path(), mask, out);
        return out;
    }

    TempDir dir;
};

TEST_F(EnumeratorTest, SortedWithAttributes) {
    // Order ignores case with letters compared as lower case: "_" is 0x5F and "a" is 0x61, so "_x"
    // comes before "a". Compared as upper case, where "A" is 0x41, it would follow "Zeta".
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {".hid", kAttrHidden | kAttrArchive},
        {".hidden_dir", kAttrHidden | kAttrDirectory},
        {"_x", kAttrArchive},
        {"a", kAttrArchive},
        {"B", kAttrArchive},  // equal ignoring case: by bytes, "B" before "b"
        {"b", kAttrArchive},
        {"dir", kAttrDirectory},
        {"link", 0},  // a link is never a directory and never followed
        {"pipe", 0},
        {"ro", kAttrArchive | kAttrReadOnly},
        {"Zeta", kAttrArchive},
    };
    std::vector<std::pair<std::string, std::uint32_t>> actual;
    for (const DirEntry& e : list(0x37))
        actual.emplace_back(e.name, e.attributes);
    EXPECT_EQ(actual, expected);
}

// enumerateFor() also takes the flags the caller cares about. Leaving out the read-only flag may
// change nothing else: same entries, same order, and the archive flag is still set although it was
// not asked for.
TEST_F(EnumeratorTest, WithoutReadOnlyWantedOnlyThatFlagIsMissing) {
    std::vector<DirEntry> quick;
    PosixFolderEnumerator().enumerateFor(dir.path(), 0x37, kAttrDirectory | kAttrHidden, quick);
    const std::vector<DirEntry> full = list(0x37);
    ASSERT_EQ(quick.size(), full.size());
    for (std::size_t i = 0; i < full.size(); ++i) {
        EXPECT_EQ(quick[i].name, full[i].name);
        // Clears that one flag from the full listing, which affects the entry "ro" alone.
        EXPECT_EQ(quick[i].attributes, full[i].attributes & ~std::uint32_t{kAttrReadOnly})
            << full[i].name;
    }
}

TEST_F(EnumeratorTest, MaskKeepsOutWhatItLacks) {
    struct Row {
        std::uint32_t mask;
        std::vector<std::string> names;
    };
    // An entry is dropped when it is hidden or a folder and the mask lacks that flag;
    // ".hidden_dir" needs both. With 0x10 both hidden entries go and "dir" stays, with 0x27 both
    // folders go and ".hid" stays. Links, pipes and write-protected files come through even with a
    // mask of 0.
    const Row rows[] = {
        {0x10, {"_x", "a", "B", "b", "dir", "link", "pipe", "ro", "Zeta"}},
        {0x27, {".hid", "_x", "a", "B", "b", "link", "pipe", "ro", "Zeta"}},
        {0x00, {"_x", "a", "B", "b", "link", "pipe", "ro", "Zeta"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        std::vector<std::string> names;
        for (const DirEntry& e : list(row.mask))
            names.push_back(e.name);
        EXPECT_EQ(names, row.names);
    }
}

TEST_F(EnumeratorTest, AppendsAndUnreadableFolderDeliversNothing) {
    std::vector<DirEntry> out{{"kept", 0}};
    PosixFolderEnumerator().enumerate(dir.path() + "/missing", 0x37, out);
    PosixFolderEnumerator().enumerate(dir.path() + "/a", 0x37, out);  // a file, not a folder
    ASSERT_EQ(out.size(), 1u);
    // An empty folder adds nothing either, so "." and ".." are not delivered.
    PosixFolderEnumerator().enumerate(dir.path() + "/dir", 0x37, out);
    EXPECT_EQ(out.size(), 1u);
    dir.write("dir/z");
    dir.write("dir/Y");
    PosixFolderEnumerator().enumerate(dir.path() + "/dir", 0x37, out);
    // Entries already in the list stay first; only the appended ones are sorted.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].name, "kept");
    EXPECT_EQ(out[1].name, "Y");
    EXPECT_EQ(out[2].name, "z");
}

// A medium that went away fails the scan; a folder the user may not read, or one that vanished,
// is passed over as before.
TEST(IsMediumGone, TellsAFailingMediumFromAnUnreadableFolder) {
    // The errors in this list end a scan. ENOENT and EACCES belong to the second list because they
    // concern a single folder, and 0 means that no error happened.
    for (const int gone : {EIO, ENOTCONN, ENODEV, ENXIO, ENOMEDIUM, ESTALE})
        EXPECT_TRUE(isMediumGone(gone)) << gone;
    for (const int kept : {0, EACCES, EPERM, ENOENT, ENOTDIR, ELOOP, ENAMETOOLONG, EMFILE})
        EXPECT_FALSE(isMediumGone(kept)) << kept;
}

TEST(ResolvePathCase, ResolvesEachComponent) {
    TempDir dir;
    dir.write("Hinweise.txt");
    dir.write("Ordner/Datei.QMV");
    dir.write("Beide/x");
    dir.write("Beide/X");
    dir.write("Mehr/foo");
    dir.write("Mehr/FOO");
    dir.write("Mehr/Foo");
    const std::string d = dir.path();

    struct Row {
        std::string asked;
        std::string expected;
    };
    // Components are matched from left to right. "fOO" has three candidates and no exact match:
    // "FOO" comes before "Foo" because O is 0x4F and o is 0x6F. Once a component has no match, the
    // rest stays as asked, so "ORDNER" below "fehlt" is not changed to the "Ordner" that exists
    // one level up. A closing slash is kept.
    const Row rows[] = {
        {d + "/hinweise.txt", d + "/Hinweise.txt"},
        {d + "/Hinweise.txt", d + "/Hinweise.txt"},
        {d + "/ORDNER/datei.qmv", d + "/Ordner/Datei.QMV"},
        {d + "/Beide/X", d + "/Beide/X"},                // the exact name wins
        {d + "/Mehr/fOO", d + "/Mehr/FOO"},              // else the first in byte order
        {d + "/ordner/neu.qmv", d + "/Ordner/neu.qmv"},  // a new file keeps its name
        {d + "/fehlt/ORDNER/x", d + "/fehlt/ORDNER/x"},  // nothing below a missing folder
        {d + "/ordner/", d + "/Ordner/"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(resolvePathCase(row.asked), row.expected) << row.asked;
}

TEST(ProgramFolder, IsTheExecutablesFolderUnlessOverridden) {
    // The real folder has to be read before the override is set, since the override answers from
    // then on.
    const std::string folder = programFolder();
    // Looks for the test program itself in that folder, so this name must match the name the
    // executable is built under.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "platform_fs_tests"))
        << folder;
    EXPECT_NE(folder.back(), '/');
    setProgramFolderForTesting("/tmp/elsewhere");
    EXPECT_EQ(programFolder(), "/tmp/elsewhere");
}

}  // namespace
}  // namespace korvanex::testing
