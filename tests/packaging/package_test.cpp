// The Debian package of this build, unpacked into a throw-away root with dpkg -x (or installed
// for real with apt-get where that is allowed), and korvanex-cli run from it as a normal user.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

namespace fs = std::filesystem;
using testing::RunOptions;
using testing::RunResult;

std::string packageFile() {
    for (const fs::directory_entry& entry : fs::directory_iterator(KORVANEX_PACKAGE_DIR)) {
        if (entry.path().extension() == ".deb")
            return entry.path();
    }
    return {};
}

// Runs a tool and returns what it printed; fails the test when it does not exit with 0.
std::string toolOutput(const std::vector<std::string>& command) {
    RunOptions options;
    options.program = command.front();
    const RunResult result = testing::run({command.begin() + 1, command.end()}, options);
    EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(command) << "\n" << result.err;
    return result.out;
}

// Every path below `root` with its modification time and size: what "nothing was written
// there" is checked against.
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        files[entry.path()] = std::to_string(st.st_mtim.tv_sec) + "." +
                              std::to_string(st.st_mtim.tv_nsec) + "/" + std::to_string(st.st_size);
    }
    return files;
}

// A normal user's surroundings: a home folder of its own, korvanex-cli from `binFolder`. As
// root the programs run as "nobody"; otherwise the bin folder is write-protected, as an
// installed one is for a user.
class UserSession {
public:
    UserSession(const TempDir& dir, const std::string& binFolder) : m_bin(binFolder) {
        ::chmod(dir.path().c_str(), 0755);
        m_home = dir.mkdir("home");
        if (::geteuid() == 0) {
            giveToUnprivileged(m_home);
        } else {
            m_protected = ::chmod(m_bin.c_str(), 0555) == 0;
        }
        m_savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv("HOME", m_home.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
    }
    ~UserSession() {
        if (m_protected)
            ::chmod(m_bin.c_str(), 0755);
        ::setenv("HOME", m_savedHome.c_str(), 1);
    }

    const std::string& home() const { return m_home; }

    RunResult cli(const std::vector<std::string>& args) const {
        RunOptions options;
        options.program = m_bin + "/korvanex-cli";
        options.unprivileged = true;
        options.workingFolder = m_home;
        return testing::run(args, options);
    }

private:
    std::string m_bin;
    std::string m_home;
    std::string m_savedHome;
    bool m_protected = false;
};

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        deb = packageFile();
        ASSERT_FALSE(deb.empty()) << "no package in " << KORVANEX_PACKAGE_DIR;
    }

    // Unpacks the package below the temporary folder and returns the root.
    std::string unpack() {
        const std::string root = dir.mkdir("root");
        toolOutput({"/usr/bin/dpkg", "-x", deb, root});
        return root;
    }

    // A small disc: two text files in a folder and one at the top.
    std::string discFolder() {
        dir.write("disc/LIESMICH.TXT", "x");
        dir.write("disc/DOCS/HANDBUCH.TXT", "x");
        dir.write("disc/DOCS/BILD.PNG", "x");
        ::chmod(dir.path().c_str(), 0755);
        return dir / "disc";
    }

    TempDir dir{"korvanex-package"};
    std::string deb;
};

TEST_F(PackageTest, ControlFieldsNameDependenciesRecommendsAndMaintainer) {
    const std::string depends = toolOutput({"/usr/bin/dpkg-deb", "-f", deb, "Depends"});
    // Computed from the libraries the programs link.
    EXPECT_NE(depends.find("libqt6widgets6"), std::string::npos) << depends;
    EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
    EXPECT_EQ(toolOutput({"/usr/bin/dpkg-deb", "-f", deb, "Recommends"}), "xdg-utils, fuseiso\n");
    EXPECT_NE(toolOutput({"/usr/bin/dpkg-deb", "-f", deb, "Maintainer"}).find('@'),
              std::string::npos);
    EXPECT_EQ(toolOutput({"/usr/bin/dpkg-deb", "-f", deb, "Package"}), "korvanex\n");
}

TEST_F(PackageTest, HoldsProgramsNotesMenuEntryIconsMetadataAndManualPages) {
    const std::string root = unpack();
    const std::string share = root + "/usr/share";
    for (const std::string program : {"korvanex", "korvanex-cli"}) {
        EXPECT_EQ(::access((root + "/usr/bin/" + program).c_str(), X_OK), 0) << program;
        EXPECT_TRUE(fs::exists(share + "/man/man1/" + program + ".1.gz")) << program;
    }
    EXPECT_FALSE(fs::exists(root + "/usr/bin/setup"));
    EXPECT_TRUE(fs::exists(share + "/korvanex/hinweise.txt"));
    EXPECT_TRUE(fs::exists(share + "/metainfo/org.korvanex.Korvanex.metainfo.xml"));
    EXPECT_TRUE(fs::exists(share + "/doc/korvanex/copyright"));

    // The menu entry starts a program of the package and names an icon that the package
    // brings in every size.
    const std::string entry = readFile(share + "/applications/org.korvanex.Korvanex.desktop");
    EXPECT_NE(entry.find("\nExec=korvanex\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=korvanex\n"), std::string::npos) << entry;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string theme = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_TRUE(fs::exists(share + "/icons/hicolor/" + theme + "/apps/korvanex.png")) << theme;
    }
}

// The installed programs name their version, the package's own, before any window or display.
TEST_F(PackageTest, ProgramsNameTheirVersion) {
    const std::string root = unpack();
    std::string version = toolOutput({"/usr/bin/dpkg-deb", "-f", deb, "Version"});
    ASSERT_FALSE(version.empty());
    version.pop_back();  // the line's end
    for (const std::string program : {"korvanex", "korvanex-cli"}) {
        RunOptions options;
        options.program = root + "/usr/bin/" + program;
        const RunResult result = testing::run({"--version"}, options);
        EXPECT_EQ(result.exitCode, 0) << program << "\n" << result.err;
        EXPECT_EQ(result.out, program + " " + version + "\n");
    }
}

// The desktop search: the service where its D-Bus service file says, and both desktops'
// registrations naming that bus name and object.
TEST_F(PackageTest, HoldsTheDesktopSearchServiceAndItsRegistrations) {
    const std::string root = unpack();
    const std::string share = root + "/usr/share";
    EXPECT_EQ(::access((root + "/usr/bin/korvanex-search-provider").c_str(), X_OK), 0);
    EXPECT_TRUE(fs::exists(share + "/man/man1/korvanex-search-provider.1.gz"));
    EXPECT_EQ(readFile(share + "/dbus-1/services/org.korvanex.Korvanex.SearchProvider.service"),
              "[D-BUS Service]\nName=org.korvanex.Korvanex.SearchProvider\n"
              "Exec=/usr/bin/korvanex-search-provider\n");
    const std::string provider =
        readFile(share + "/gnome-shell/search-providers/org.korvanex.Korvanex.search-provider.ini");
    for (const char* line :
         {"[Shell Search Provider]\n", "\nDesktopId=org.korvanex.Korvanex.desktop\n",
          "\nBusName=org.korvanex.Korvanex.SearchProvider\n",
          "\nObjectPath=/org/korvanex/Korvanex/SearchProvider\n", "\nVersion=2\n"})
        EXPECT_NE(provider.find(line), std::string::npos) << line;
    for (const char* folder : {"/krunner/dbusplugins/", "/kservices5/krunner/dbusplugins/"}) {
        const std::string plugin = readFile(share + folder + "korvanex.desktop");
        for (const char* line :
             {"\nX-Plasma-API=DBus\n",
              "\nX-Plasma-DBusRunner-Service=org.korvanex.Korvanex.SearchProvider\n",
              "\nX-Plasma-DBusRunner-Path=/org/korvanex/Korvanex/SearchProvider\n"})
            EXPECT_NE(plugin.find(line), std::string::npos) << folder << line;
    }
}

// The program folder of an installed package is not the user's: the register lives in the
// home folder, and the installation stays as it was.
TEST_F(PackageTest, UnpackedCliReadsAndSearchesThroughPerUserRegister) {
    const std::string root = unpack();
    const std::string disc = discFolder();
    const UserSession user(dir, root + "/usr/bin");
    const std::string catalogue = user.home() + "/DISC.qmv";
    const auto installed = snapshot(root);

    const RunResult scan = user.cli({"scan", disc, catalogue});
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    const RunResult add = user.cli({"register", "add", catalogue, "Meine CD"});
    ASSERT_EQ(add.exitCode, 0) << add.err;
    const RunResult search = user.cli({"search", "*.txt"});
    EXPECT_EQ(search.exitCode, 0) << search.err;
    EXPECT_EQ(search.out,
              "liesmich.txt\tMeine CD\tD:\\\n"
              "handbuch.txt\tMeine CD\tD:\\DOCS\\\n")
        << search.err;

    const std::string registerFile = user.home() + "/.local/share/Korvanex/CDArchiv.ini";
    EXPECT_NE(readFile(registerFile).find("CDName1=Meine CD"), std::string::npos);
    EXPECT_EQ(user.cli({"register", "list"}).out, "1\tMeine CD\t" + catalogue + "\n");
    EXPECT_EQ(snapshot(root), installed);
}

// Installs the package into the running system with apt-get and removes it again. Only on a
// machine that exists for this run: the caller says so with KORVANEX_TEST_APT_INSTALL=1.
TEST_F(PackageTest, InstallsAndRemovesWithAptGet) {
    if (::geteuid() != 0 || std::getenv("KORVANEX_TEST_APT_INSTALL") == nullptr ||
        std::string(std::getenv("KORVANEX_TEST_APT_INSTALL")) != "1") {
        GTEST_SKIP() << "installing into the system needs root and KORVANEX_TEST_APT_INSTALL=1 "
                        "(only on a disposable machine)";
    }
    ASSERT_FALSE(fs::exists("/usr/bin/korvanex-cli")) << "Korvanex is installed already";
    toolOutput({"/usr/bin/apt-get", "install", "-y", "-qq", deb});
    EXPECT_TRUE(fs::exists("/usr/share/applications/org.korvanex.Korvanex.desktop"));
    {
        const std::string disc = discFolder();
        const UserSession user(dir, "/usr/bin");
        const std::string catalogue = user.home() + "/DISC.qmv";
        EXPECT_EQ(user.cli({"scan", disc, catalogue}).exitCode, 0);
        EXPECT_EQ(user.cli({"register", "add", catalogue}).exitCode, 0);
        EXPECT_EQ(user.cli({"search", "handbuch"}).out, "handbuch.txt\tDISC\tD:\\DOCS\\\n");
        EXPECT_TRUE(fs::exists(user.home() + "/.local/share/Korvanex/CDArchiv.ini"));
    }
    toolOutput({"/usr/bin/apt-get", "purge", "-y", "-qq", "korvanex"});
    for (const char* path : {"/usr/bin/korvanex", "/usr/bin/korvanex-cli", "/usr/share/korvanex",
                             "/usr/share/applications/org.korvanex.Korvanex.desktop"}) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
}

}  // namespace
}  // namespace korvanex::testing
