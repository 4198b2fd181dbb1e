/*
 * Checks how the settings file is read, changed and replaced on disk, working with exact bytes
 * because line ends, comments and unknown encodings must survive. A write goes through a copy in
 * the same folder that takes the file's name when complete, which is why many tests also count the
 * files in that folder. The fixture supplies a fresh folder and a path in it; the file does not
 * exist until a test or a write makes it. Refused, killed and simultaneous writers run in child
 * processes, whose exit results the parent checks before it inspects the file.
 */
#include "register/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using testing::readFile;
using testing::runUnprivileged;
using testing::TempDir;
using testing::writeFile;
using Keys = std::vector<std::pair<std::string, std::string>>;

class IniFileTest : public ::testing::Test {
protected:
    // Declared before path, which is built from it.
    TempDir dir{"korvanex-register", 0777};  // open to the unprivileged children
    std::string path = dir / "CDArchiv.ini";
};

// One write on a given file and the whole file it must leave.
struct WriteCase {
    const char* name;
    std::string before;  // empty: the file does not exist
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

// Keeps the test names short in listings.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class IniWriteTest : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniWriteTest, LeavesExactBytes) {
    const WriteCase& c = GetParam();
    if (!c.before.empty())
        writeFile(path, c.before);
    IniFile ini(path);
    // Exceptions are reported as a failure of this case, before the file is compared.
    ASSERT_NO_THROW(ini.writeString(c.section, c.key, c.value));
    // The whole file is compared, so damage to neighbouring lines shows as well as a wrong value.
    EXPECT_EQ(readFile(path), c.after);
}

// A replaced line is written anew as key=value: "  k  =  old  " becomes "k=new", with the key
// spelled as in the file and its old line end. A new key goes after the last key of its section,
// before trailing comments, or right after the header if there is none. Added lines follow the
// file's line ends, LF or CR LF. In the last case each CR and each LF of the value becomes one
// blank, so "x\r\n[B]\nb=1" stays a single line and cannot open a section.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    ::testing::Values(WriteCase{"ReplacesInPlaceIgnoringCase",
                                "[CDNames]\r\nCDName1=Alpha\r\nCDName2=Beta\r\n", "cdnames",
                                "cdNAME1", "Gamma",
                                "[CDNames]\r\nCDName1=Gamma\r\nCDName2=Beta\r\n"},
                      WriteCase{"ReplacesTrimmedKeyKeepingLineEnding", "[A]\n  k  =  old  \nz=1\n",
                                "A", "K", "new", "[A]\nk=new\nz=1\n"},
                      WriteCase{"AppendsAfterLastKeyNotAfterTrailingComment",
                                "[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2\r\n", "A", "n", "3",
                                "[A]\r\nx=1\r\nn=3\r\n; note\r\n\r\n[B]\r\ny=2\r\n"},
                      WriteCase{"AppendsRightAfterHeaderOfKeylessSection", "[A]\r\n\r\n[B]\r\n",
                                "a", "k", "v", "[A]\r\nk=v\r\n\r\n[B]\r\n"},
                      WriteCase{"AppendsMissingSectionAfterBlankLine", "[A]\nx=1\n", "B", "k", "v",
                                "[A]\nx=1\n\n[B]\nk=v\n"},
                      WriteCase{"EndsAnUnterminatedLastLine", "[A]\r\nx=1", "A", "y", "2",
                                "[A]\r\nx=1\r\ny=2\r\n"},
                      WriteCase{"CreatesMissingFileWithCrLf", "", "CDNames", "CDName1", "Alpha",
                                "[CDNames]\r\nCDName1=Alpha\r\n"},
                      WriteCase{"KeepsEmptyValue", "[A]\r\nk=v\r\n", "A", "k", "", "[A]\r\nk=\r\n"},
                      WriteCase{"CommentThatLooksLikeKeyIsNoKey", "[A]\r\n;k=1\r\n", "A", "k", "2",
                                "[A]\r\nk=2\r\n;k=1\r\n"},
                      WriteCase{"FirstOfDuplicateSectionsAndKeys", "[A]\nk=1\nk=2\n[a]\nk=3\n", "A",
                                "k", "9", "[A]\nk=9\nk=2\n[a]\nk=3\n"},
                      WriteCase{"BytesKeptUnconverted", "[A]\r\nd=\xc4nderung\r\n", "A", "e",
                                "\xfc\xe4", "[A]\r\nd=\xc4nderung\r\ne=\xfc\xe4\r\n"},
                      WriteCase{"LineBreaksInValueCannotAddLines", "[A]\r\n", "A", "k",
                                "x\r\n[B]\nb=1", "[A]\r\nk=x  [B] b=1\r\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST_F(IniFileTest, ReadsTrimmedNamesAndValuesInFileOrder) {
    writeFile(path,
              "; header comment\r\n"
              "top=ignored\r\n"
              "  [ CDNames ]  \r\n"
              "\tCDName3 = Gamma \r\n"
              "CDName1=\r\n"
              "no equals sign\r\n"
              ";CDName9=hidden\r\n"
              "CDName2==x=y\r\n"
              "[Other]\r\n"
              "CDName4=Delta\r\n");
    IniFile ini(path);
    // Keys before the first header belong to no section, and comments and lines without an equals
    // sign are left out. The first equals sign divides the line, so "CDName2==x=y" has the value
    // "=x=y".
    EXPECT_EQ(ini.readSection("cdnames"),
              (Keys{{"CDName3", "Gamma"}, {"CDName1", ""}, {"CDName2", "=x=y"}}));
    EXPECT_EQ(ini.readString("CDNAMES", "cdname3", "-"), "Gamma");
    // A key with an empty value is found and gives the empty text; the default is for keys that
    // are missing.
    EXPECT_EQ(ini.readString("CDNames", "CDName1", "-"), "");
    EXPECT_EQ(ini.readString("CDNames", "CDName9", "-"), "-");
    EXPECT_EQ(ini.readString("CDNames", "CDName4", "-"), "-");
    EXPECT_EQ(ini.readString("Missing", "x", "fallback"), "fallback");
}

TEST_F(IniFileTest, MissingFileReadsEmpty) {
    IniFile ini(path);
    EXPECT_TRUE(ini.readSection("CDNames").empty());
    EXPECT_EQ(ini.readString("CDNames", "CDName1", "none"), "none");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(IniFileTest, UpdateChangesSeveralKeysAtOnceOrNotAtAll) {
    IniFile ini(path);
    // Both changes are made in one document and reach the file together, so no reader can find the
    // first without the second.
    ASSERT_NO_THROW(ini.update([](IniDocument& doc) {
        doc.set("A", "x", "1");
        doc.set("B", "y", "2");
    }));
    const std::string written = readFile(path);
    EXPECT_EQ(written, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    // The exception leaves the callback after a change has been made in memory. It must reach the
    // caller unchanged, and the document must be dropped without being written.
    EXPECT_THROW(ini.update([](IniDocument& doc) {
        doc.set("A", "x", "changed");
        throw std::runtime_error("abort");
    }),
                 std::runtime_error);
    EXPECT_EQ(readFile(path), written);
}

TEST_F(IniFileTest, ReplaceLeavesNoTemporaryFileAndKeepsPermissions) {
    writeFile(path, "[A]\r\nx=1\r\n");
    ::chmod(path.c_str(), 0640);
    IniFile ini(path);
    // Several writes in a row, since each one replaces the file and could leave a copy behind or
    // lose the mode.
    for (int i = 0; i < 5; ++i)
        ASSERT_NO_THROW(ini.writeString("A", "k" + std::to_string(i), "v"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"CDArchiv.ini"});
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The replacement is a new file, so the mode 0640 has to be carried over to it; otherwise
    // others could gain or lose access.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

// A writer killed while it writes its copy (here by the file size limit, as a full disk
// would stop it) leaves the copy; the next write removes it, and leaves files that only look
// like one.
TEST_F(IniFileTest, NextWriteRemovesCopiesOfKilledWriters) {
    constexpr int kKilled = 5;
    writeFile(path, "[A]\r\nx=1\r\n");
    for (int i = 0; i < kKilled; ++i) {
        const pid_t child = testing::startChild([&] {
            // The 10 bytes of the present file fit into 64, but the value of 4096 bytes does not.
            // Going over the limit raises SIGXFSZ, which ends the process in the middle of its
            // write.
            const struct rlimit limit = {64, 64};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            IniFile(path).writeString("A", "big", std::string(4096, 'b'));
            return 0;
        });
        int status = 0;
        // Waits directly, because the number of the signal is needed: a child that ended in
        // another way would not have left a half-written copy.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
        // Its own copy stays; those of the writers killed before it are gone.
        ASSERT_EQ(namesIn(dir.path()).size(), 2u);
    }

    // Not ours: a user's backup, a link and a folder of the same form, a copy of another file.
    writeFile((dir / "CDArchiv.ini.backup"), "[A]\r\n");
    // The suffixes have six characters, but a link and a folder are not copies made by a writer
    // and must survive the cleaning.
    std::filesystem::create_symlink("CDArchiv.ini", (dir / "CDArchiv.ini.Link01"));
    std::filesystem::create_directory((dir / "CDArchiv.ini.Dir001"));
    writeFile((dir / "Other.ini.Ab12Cd"), "");
    ASSERT_NO_THROW(IniFile(path).writeString("A", "y", "2"));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{
                                       "CDArchiv.ini", "CDArchiv.ini.Dir001", "CDArchiv.ini.Link01",
                                       "CDArchiv.ini.backup", "Other.ini.Ab12Cd"}));
    EXPECT_EQ(readFile(path), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_EQ(readFile((dir / "CDArchiv.ini.backup")), "[A]\r\n");
}

TEST_F(IniFileTest, WritesThroughSymbolicLink) {
    const std::string real = dir / "real.ini";
    writeFile(real, "[A]\r\n");
    std::filesystem::create_symlink(real, path);
    ASSERT_NO_THROW(IniFile(path).writeString("A", "k", "v"));
    // Renaming the copy over the link would turn the link into a plain file and leave real.ini
    // with its old content, so the write has to follow the link first.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(readFile(real), "[A]\r\nk=v\r\n");
}

// Each case: how the file and folder are protected; the write must fail and change nothing.
struct RefusedCase {
    const char* name;
    // When false, fileMode is not used and the write would have to create the file.
    bool fileExists;
    mode_t fileMode;
    mode_t folderMode;
};

// Keeps the test names short in listings.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class IniRefusedWriteTest : public IniFileTest,
                            public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(IniRefusedWriteTest, IsRefusedAndLeavesFileAlone) {
    const RefusedCase& c = GetParam();
    const std::string before = "[A]\r\nx=1\r\n";
    if (c.fileExists) {
        writeFile(path, before);
        ::chmod(path.c_str(), c.fileMode);
    }
    ::chmod(dir.path().c_str(), c.folderMode);
    // Root is not bound by these modes, so the write runs without privileges. The result tells the
    // outcomes apart: 0 is the expected refusal, 2 a failure of another kind, path or error
    // number, and 1 a write that went through.
    const int result = runUnprivileged([&] {
        try {
            IniFile(path).writeString("A", "y", "2");
        } catch (const RegisterError& e) {
            return e.kind() == FailureKind::RegisterNotWritten && e.path() == path &&
                           (e.errorNumber() == EACCES || e.errorNumber() == EPERM)
                       ? 0
                       : 2;
        }
        return 1;
    });
    ::chmod(dir.path().c_str(), 0777);
    EXPECT_EQ(result, 0) << "the write must be refused as not written, for want of rights";
    if (c.fileExists) {
        EXPECT_EQ(readFile(path), before);
    } else {
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // Counts the entries of the folder, so a copy left over from the refused write would show
    // here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              c.fileExists ? 1 : 0);
}

// In a writable folder a read-only file could still be replaced by a rename, so its own mode has
// to be respected as well. In a read-only folder no copy can be made, even though the file itself
// is writable.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRefusedWriteTest,
    ::testing::Values(RefusedCase{"ReadOnlyFileInWritableFolder", true, 0444, 0777},
                      RefusedCase{"WritableFileInReadOnlyFolder", true, 0666, 0555},
                      RefusedCase{"MissingFileInReadOnlyFolder", false, 0, 0555}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST_F(IniFileTest, ConcurrentWritersKeepEachOthersKeys) {
    constexpr int kKeysPerWriter = 150;
    writeFile(path, "[Shared]\r\n");
    std::vector<pid_t> children;
    for (const char* writer : {"a", "b", "c"}) {
        children.push_back(testing::startChild([&, writer] {
            IniFile ini(path);
            for (int i = 0; i < kKeysPerWriter; ++i) {
                try {
                    // A write reads the file, changes one key and replaces the whole. Without a
                    // lock across all three steps, two writers could start from the same content
                    // and the later one would drop the other's key.
                    ini.writeString("Shared", std::string(writer) + std::to_string(i), "v");
                } catch (const RegisterError&) {
                    return 1;
                }
            }
            return 0;
        }));
    }
    for (const pid_t child : children)
        EXPECT_EQ(testing::waitChild(child), 0);
    const Keys keys = IniFile(path).readSection("Shared");
    // 450 keys in all; a lost one makes the section shorter, a doubled one longer.
    EXPECT_EQ(keys.size(), 3u * kKeysPerWriter);
    for (const char* writer : {"a", "b", "c"}) {
        for (int i = 0; i < kKeysPerWriter; ++i) {
            // The default "lost" differs from the stored "v", so a missing key is named in the
            // failure.
            EXPECT_EQ(IniFile(path).readString("Shared", writer + std::to_string(i), "lost"), "v");
        }
    }
}

}  // namespace
}  // namespace korvanex::testing
