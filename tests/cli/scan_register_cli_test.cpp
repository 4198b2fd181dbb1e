// korvanex-cli scan --register with fuseiso images: a new entry with the disc's identity, the
// refusal of a disc registered already (exit 3), --new, and --again replacing the entry's
// catalogue in place.

#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/details_file.h"
#include "register/archive_register.h"
#include "support/cli_runner.h"
#include "support/fuse_mount.h"

namespace korvanex::testing {
namespace {

std::string upper(std::string text) {
    for (char& c : text) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return text;
}

class ScanRegisterCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string reason = fuseUnavailableReason();
        if (!reason.empty()) {
            GTEST_SKIP() << reason;
        }
        makeFolder(reg);
        makeFolder(mnt);
    }

    // An image of `names` under the label TREIBER, made at `date`: two images of one date are
    // one disc to the register (the ISO 9660 UUID is the creation stamp).
    std::string image(const std::string& iso, const std::vector<std::string>& names,
                      const std::string& date) {
        const std::string source = dir / ("src_" + iso);
        makeFolder(source);
        for (const std::string& name : names) {
            writeFile(source + "/" + name, name);
        }
        const std::string path = dir / (iso + ".iso");
        EXPECT_EQ(runProgram({"xorriso", "-as", "mkisofs", "-V", "TREIBER", "-J", "-R",
                              "--modification-date=" + date, "-o", path, source}),
                  0);
        return path;
    }
    void insert(const std::string& iso) {
        ASSERT_TRUE(m_mount.unmount());
        ASSERT_TRUE(m_mount.mount(iso, mnt));
    }
    RunResult scan(std::vector<std::string> args) {
        args.insert(args.begin(), {"scan", "--register", "--settings", settings});
        return run(args);
    }
    std::vector<RegisterEntry> entries() const {
        return ArchiveRegister(settings).LoadArchiveRegister();
    }

    TempDir dir{"korvanex-cli", kOpenToAll};
    std::string reg = dir / "daten";
    std::string settings = reg + "/CDArchiv.ini";
    std::string mnt = dir / "cdrom";
    FuseMount m_mount;
};

TEST_F(ScanRegisterCliTest, RegistersRefusesAKnownDiscAndReadsItAgainOrAnew) {
    const std::string first = image("a", {"EINS.TXT"}, "2019030110000000");
    const std::string reburnt = image("a2", {"NEU.TXT"}, "2019030110000000");
    const std::string other = image("b", {"ANDERS.TXT"}, "2021070412000000");
    insert(first);

    // A new disc: saved beside the register under its description, registered with its identity.
    RunResult result = scan({mnt, "Treiber"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "1\tTreiber\t" + upper(reg + "/Treiber.qmv") + "\n");
    EXPECT_EQ(readFile(reg + "/Treiber.qmv"), catalogueBytes({folder("D:\\"), file("eins.txt")}));
    EXPECT_TRUE(CatalogueDetails::load(reg + "/Treiber.qmv").valid());
    ASSERT_EQ(entries().size(), 1u);
    const VolumeIdentity identity = entries()[0].volume;
    EXPECT_EQ(identity.label, "TREIBER");
    EXPECT_FALSE(identity.uuid.empty());

    // The same disc again: refused before the walk with the sentence, nothing written.
    const std::string registerBefore = readFile(settings);
    result = scan({mnt, "Anders"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.err, "Diese CD ist schon erfasst als \xc2\xbbTreiber\xc2\xab.\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readFile(settings), registerBefore);
    EXPECT_FALSE(fileExists(reg + "/Anders.qmv"));

    // --new: a second entry for the same disc, under a description of its own.
    result = scan({"--new", mnt, "Treiber"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Die Datei " + reg + "/Treiber.qmv existiert bereits\n");
    result = scan({"--new", mnt, "Treiber Kopie"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(entries().size(), 2u);
    EXPECT_EQ(entries()[1].volume, identity);

    // --again: the disc (burnt anew, same identity) replaces the first entry's catalogue and
    // details in place; number, description and path stay, the copy's entry is untouched.
    insert(reburnt);
    result = scan({"--again", mnt});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "1\tTreiber\t" + upper(reg + "/Treiber.qmv") + "\n");
    EXPECT_EQ(readFile(reg + "/Treiber.qmv"), catalogueBytes({folder("D:\\"), file("neu.txt")}));
    EXPECT_TRUE(CatalogueDetails::load(reg + "/Treiber.qmv").valid());
    EXPECT_EQ(readFile(reg + "/Treiber Kopie.qmv"),
              catalogueBytes({folder("D:\\"), file("eins.txt")}));
    EXPECT_EQ(entries().size(), 2u);
    EXPECT_EQ(entries()[0].Description, "Treiber");

    // Another disc: --again has no entry to replace; without a flag it is a new entry.
    insert(other);
    result = scan({"--again", mnt});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Diese CD ist noch nicht erfasst\n");
    result = scan({mnt, "Treiber B"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(entries().size(), 3u);
}

TEST(ScanRegisterCli, FlagsThatDoNotGoTogetherAreUsageErrors) {
    struct Row {
        std::vector<std::string> args;
    };
    const Row rows[] = {
        {{"scan", "--again", "ORDNER"}},
        {{"scan", "--new", "ORDNER", "X"}},
        {{"scan", "--register", "--again", "--new", "ORDNER"}},
        {{"scan", "--register", "ORDNER"}},  // a new entry needs its description
        {{"scan", "--register", "--details-only", "ORDNER", "X"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(run(row.args).exitCode, 2) << row.args.size();
    }
}

}  // namespace
}  // namespace korvanex::testing
