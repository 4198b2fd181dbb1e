// The search provider as the desktops call it: a private session bus started from the test's
// own configuration activates korvanex-search-provider from the test's own service file, and
// both interfaces are called through Qt DBus as GNOME Shell and KRunner call them. Each test
// has a program folder of its own (the programs hard-linked into it), so the register, the
// catalogues and the index cache are its own. Opening a hit runs the real program: a file
// manager on the bus records what it is asked to show, and the box that asks for the disc is
// found as a window on an Xvfb display.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QStringList>
#include <QVariantMap>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "search_provider/desktop_adaptors.h"
#include "support/catalogue_bytes.h"
#include "support/fuse_mount.h"
#include "support/private_bus.h"
#include "support/temp_dir.h"

// The file manager's D-Bus interface, writing down every ShowItems call.
class RecordingFileManager1 : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public slots:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        shown << uris;
    }
};

namespace korvanex::testing {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

std::string g_display;  // ":N" of the Xvfb main() started; empty without one

using Texts = std::vector<std::string>;

const QString kService = QStringLiteral("org.korvanex.Korvanex.SearchProvider");
const QString kPath = QStringLiteral("/org/korvanex/Korvanex/SearchProvider");
const QString kShell = QStringLiteral("org.gnome.Shell.SearchProvider2");
const QString kRunner = QStringLiteral("org.kde.krunner1");

bool waitUntil(const std::function<bool()>& done, int milliseconds = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ::usleep(20000);
    }
    return true;
}

// Output of a command run through the shell, for the X tools.
std::string shellOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

class SearchProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        bin = dir.mkdir("bin");
        for (const auto& [from, to] :
             {std::pair{KORVANEX_SEARCH_PROVIDER, "korvanex-search-provider"},
              std::pair{KORVANEX_PROGRAM, "korvanex.real"}}) {
            std::error_code error;
            fs::create_hard_link(from, bin + "/" + to, error);
            if (error)
                fs::copy_file(from, bin + "/" + to);
        }
        // The program the service starts writes down how it was started, then runs.
        const std::string wrapper =
            dir.write("bin/korvanex", "#!/bin/sh\necho $$ >> " + dir.path() +
                                          "/pids.txt\nprintf '%s|' \"$@\" >> " + dir.path() +
                                          "/launches.txt\necho >> " + dir.path() +
                                          "/launches.txt\nexec " + bin + "/korvanex.real \"$@\"\n");
        ::chmod(wrapper.c_str(), 0755);
        dir.write("services/org.korvanex.Korvanex.SearchProvider.service",
                  "[D-BUS Service]\nName=org.korvanex.Korvanex.SearchProvider\nExec=" + bin +
                      "/korvanex-search-provider\n");
        // What the activated services inherit, besides the bus's address.
        testing::PrivateBus::Options options{
            dir.path() + "/services",
            {"XDG_CACHE_HOME=" + dir.path() + "/cache", "HOME=" + dir.path()}};
        if (!g_display.empty()) {
            options.environment.push_back("DISPLAY=" + g_display);
            options.environment.push_back("QT_QPA_PLATFORM=xcb");
        }
        m_bus = std::make_unique<testing::PrivateBus>(options);
        ASSERT_FALSE(m_bus->address().empty()) << "dbus-daemon starts no bus";
        address = m_bus->address();
        connectionName = QString::fromStdString("test-" + dir.path());
        bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(address), connectionName));
        ASSERT_TRUE(bus->isConnected());
    }
    void TearDown() override {
        if (bus) {
            // The service would end itself when idle; the test does not wait for that.
            if (const auto reply = bus->interface()->servicePid(kService); reply.isValid())
                ::kill(static_cast<pid_t>(reply.value()), SIGTERM);
            QDBusConnection::disconnectFromBus(connectionName);
            bus.reset();
        }
        // Windows the started programs left open.
        std::istringstream pids(readFile(dir.path() + "/pids.txt"));
        for (pid_t pid = 0; pids >> pid;)
            ::kill(pid, SIGTERM);
        m_bus.reset();
    }

    // Writes the register: one entry per catalogue as number, description, file and label.
    struct Entry {
        int number;
        std::string description;
        std::string catalogue;
        std::string label = {};
    };
    void writeRegister(const std::vector<Entry>& entries) {
        std::string names = "[CDNames]\n", paths = "[CDArchives]\n", volumes = "[CDVolumes]\n";
        for (const Entry& entry : entries) {
            const std::string n = std::to_string(entry.number);
            names += "CDName" + n + "=" + entry.description + "\n";
            paths += "CDArchive" + n + "=" + entry.catalogue + "\n";
            volumes += "CDVolume" + n + "=" + entry.label + "\n";
        }
        writeFile(bin + "/CDArchiv.ini", names + paths + volumes);
    }

    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& args) {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        message.setArguments(args);
        return bus->call(message, QDBus::Block, /*timeout=*/30000);
    }
    QStringList initialResults(const QStringList& terms) {
        const QDBusMessage reply = call(kShell, QStringLiteral("GetInitialResultSet"), {terms});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).toStringList();
    }
    // name|description of each id, as GetResultMetas gives them.
    std::vector<std::string> metas(const QStringList& ids) {
        const QDBusMessage reply = call(kShell, QStringLiteral("GetResultMetas"), {ids});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ResultMetas list;
        reply.arguments().value(0).value<QDBusArgument>() >> list;
        std::vector<std::string> texts;
        for (const QVariantMap& meta : list) {
            EXPECT_EQ(meta.value(QStringLiteral("icon")).toString(),
                      QStringLiteral("media-optical"));
            EXPECT_TRUE(ids.contains(meta.value(QStringLiteral("id")).toString()));
            texts.push_back((meta.value(QStringLiteral("name")).toString() + "|" +
                             meta.value(QStringLiteral("description")).toString())
                                .toStdString());
        }
        return texts;
    }
    RemoteMatches match(const QString& query) {
        const QDBusMessage reply = call(kRunner, QStringLiteral("Match"), {query});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        RemoteMatches matches;
        reply.arguments().value(0).value<QDBusArgument>() >> matches;
        return matches;
    }
    // The lines of launches.txt: the program's arguments joined by "|".
    std::vector<std::string> launches() {
        std::vector<std::string> lines;
        std::string all = readFile(dir.path() + "/launches.txt"), line;
        for (const char c : all) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return lines;
    }
    // Size and change time of the index file the service keeps, when there is one.
    std::optional<std::pair<std::uintmax_t, fs::file_time_type>> indexStamp() {
        std::error_code error;
        for (const auto& file : fs::directory_iterator(dir.path() + "/cache/Korvanex", error)) {
            if (file.path().extension() == ".idx")
                return std::pair{fs::file_size(file.path()), fs::last_write_time(file.path())};
        }
        return std::nullopt;
    }

    TempDir dir{"korvanex-provider", 0755};
    std::string bin;
    std::string address;
    QString connectionName;
    std::unique_ptr<QDBusConnection> bus;

private:
    std::unique_ptr<testing::PrivateBus> m_bus;
};

const std::string kAlpha =
    catalogueBytes({folder("D:\\"), file("readme"), folder("D:\\DOCS\\"), file("readme.txt"),
                    file("alte readme.txt"), zip("paket.zip"), member("bilder/readme.bmp")});
const std::string kBeta = catalogueBytes({folder("E:\\TEXTE\\"),
                                          file("\xc4nderung.txt"),  // Windows-1252 Ä
                                          file("readme.doc")});

TEST_F(SearchProviderTest, ShellGetsHitsBestFirstWithMetasInBothEncodings) {
    writeRegister({{1, "CD Alpha", dir.write("alpha.qmv", kAlpha)},
                   {2, "CD Beta", dir.write("beta.qmv", kBeta)}});
    const QStringList ids = initialResults({QStringLiteral("README")});
    EXPECT_EQ(metas(ids),
              (Texts{"readme|CD Alpha — D:\\", "readme.doc|CD Beta — E:\\TEXTE\\",
                     "readme.txt|CD Alpha — D:\\DOCS\\", "alte readme.txt|CD Alpha — D:\\DOCS\\",
                     "bilder/readme.bmp|CD Alpha — D:\\DOCS\\paket.zip"}));
    // Several words: each must occur; the typed umlaut finds the Windows-1252 name.
    EXPECT_EQ(metas(initialResults({QStringLiteral("änd"), QStringLiteral("TXT")})),
              Texts{"Änderung.txt|CD Beta — E:\\TEXTE\\"});
    const QDBusMessage sub = call(kShell, QStringLiteral("GetSubsearchResultSet"),
                                  {ids, QStringList{QStringLiteral("readme.t")}});
    EXPECT_EQ(metas(sub.arguments().value(0).toStringList()),
              (Texts{"readme.txt|CD Alpha — D:\\DOCS\\", "alte readme.txt|CD Alpha — D:\\DOCS\\"}));
    EXPECT_TRUE(initialResults({QStringLiteral("nirgends")}).isEmpty());
    EXPECT_TRUE(metas({QStringLiteral("kein-treffer")}).empty());
}

TEST_F(SearchProviderTest, KRunnerMatchesWithSubtextAndActions) {
    writeRegister({{1, "CD Alpha", dir.write("alpha.qmv", kAlpha)}});
    const RemoteMatches matches = match(QStringLiteral("readme txt"));
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0].text, QStringLiteral("readme.txt"));
    EXPECT_EQ(matches[0].properties.value(QStringLiteral("subtext")).toString(),
              QStringLiteral("CD Alpha — D:\\DOCS\\"));
    EXPECT_EQ(matches[0].type, 30);
    EXPECT_GT(matches[0].relevance, matches[1].relevance);
    EXPECT_EQ(matches[1].text, QStringLiteral("alte readme.txt"));
    const RemoteMatches exact = match(QStringLiteral("readme"));
    ASSERT_FALSE(exact.isEmpty());
    EXPECT_EQ(exact[0].type, 100);

    const QDBusMessage reply = call(kRunner, QStringLiteral("Actions"), {});
    RemoteActions actions;
    reply.arguments().value(0).value<QDBusArgument>() >> actions;
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0].text, QStringLiteral("In Korvanex suchen"));

    // The action opens the search window with the hit's name; the shell's full search opens
    // it with a pattern that finds what the words found.
    call(kRunner, QStringLiteral("Run"), {matches[0].id, actions[0].id});
    call(kShell, QStringLiteral("LaunchSearch"),
         {QStringList{QStringLiteral("Alte"), QStringLiteral("readme TXT")}, 0u});
    ASSERT_TRUE(waitUntil([&] { return launches().size() >= 2; }));
    EXPECT_EQ(launches(),
              (std::vector<std::string>{"--search|readme.txt|", "--search|alte*readme*txt|"}));
}

TEST_F(SearchProviderTest, RegisterAndCataloguesChangingBetweenCallsAreSeenAtOnce) {
    const std::string alpha = dir.write("alpha.qmv", kAlpha);
    writeRegister({{1, "CD Alpha", alpha}});
    EXPECT_EQ(initialResults({QStringLiteral("readme.doc")}).size(), 0);
    // The service builds its index meanwhile; later answers come from it.
    ASSERT_TRUE(waitUntil([&] { return indexStamp().has_value(); })) << "no index written";
    const auto firstIndex = indexStamp();

    const std::string beta = dir.write("beta.qmv", kBeta);
    writeRegister({{1, "CD Alpha", alpha}, {2, "CD Beta", beta}});
    const QStringList found = initialResults({QStringLiteral("readme.doc")});
    EXPECT_EQ(metas(found), Texts{"readme.doc|CD Beta — E:\\TEXTE\\"});
    // The new catalogue was read directly; the index is built again with it.
    ASSERT_TRUE(waitUntil([&] { return indexStamp() != firstIndex; })) << "index not rebuilt";

    // A renamed entry shows its new description; a changed catalogue is read as it is now,
    // never from the index built before, and the hits of its old contents are gone.
    writeRegister({{1, "CD Alpha", alpha}, {2, "Neue Beta", beta}});
    EXPECT_EQ(metas(found), Texts{"readme.doc|Neue Beta — E:\\TEXTE\\"});
    writeFile(beta, catalogueBytes({folder("E:\\NEU\\"), file("zweite readme.doc")}));
    EXPECT_TRUE(metas(found).empty());
    EXPECT_EQ(metas(initialResults({QStringLiteral("readme.doc")})),
              Texts{"zweite readme.doc|Neue Beta — E:\\NEU\\"});

    // A removed entry gives no hits, from the index or not.
    writeRegister({{2, "Neue Beta", beta}});
    EXPECT_EQ(metas(initialResults({QStringLiteral("readme")})),
              Texts{"zweite readme.doc|Neue Beta — E:\\NEU\\"});
}

TEST_F(SearchProviderTest, BrokenRegisterOrCatalogueNeverStopsTheService) {
    const std::string alpha = dir.write("alpha.qmv", kAlpha);
    // A register that is a folder, then one that is a pipe nobody writes to: no hits, at once.
    fs::create_directory(bin + "/CDArchiv.ini");
    EXPECT_TRUE(initialResults({QStringLiteral("readme")}).isEmpty());
    fs::remove(bin + "/CDArchiv.ini");
    ASSERT_EQ(::mkfifo((bin + "/CDArchiv.ini").c_str(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(initialResults({QStringLiteral("readme")}).isEmpty());
    EXPECT_TRUE(match(QStringLiteral("readme")).isEmpty());
    EXPECT_LT(timer.elapsed(), 10000);
    fs::remove(bin + "/CDArchiv.ini");

    // Garbage in the register, catalogues that are missing, a pipe or a folder: the readable
    // one still answers.
    writeFile(bin + "/CDArchiv.ini", std::string("\0\xff[[\n=\n", 7));
    EXPECT_TRUE(initialResults({QStringLiteral("readme")}).isEmpty());
    ::mkfifo((dir.path() + "/pipe.qmv").c_str(), 0600);
    writeRegister({{1, "Fehlt", dir.path() + "/fehlt.qmv"},
                   {2, "Rohr", dir.path() + "/pipe.qmv"},
                   {3, "Ordner", dir.mkdir("ordner.qmv")},
                   {4, "CD Alpha", alpha}});
    EXPECT_EQ(initialResults({QStringLiteral("readme")}).size(), 4);
    EXPECT_EQ(match(QStringLiteral("paket")).size(), 1);
}

// Opening a hit: with its disc mounted the file manager shows the file; without it the
// program's box asks for the disc, and mounting it opens the folder.
TEST_F(SearchProviderTest, ActivatingAHitOpensItsFolderOrAsksForTheDisc) {
    if (const std::string reason = testing::fuseUnavailableReason(); !reason.empty())
        GTEST_SKIP() << reason;
    if (g_display.empty())
        GTEST_SKIP() << "Xvfb liess sich nicht starten";
    dir.write("disc/DOCS/README.TXT", "x");
    const std::string iso = dir.path() + "/disc.iso";
    ASSERT_TRUE(testing::makeDiscImage(dir.path() + "/disc", "KVXSUCHE", iso));
    writeRegister({{1, "CD Alpha", dir.write("alpha.qmv", kAlpha), "KVXSUCHE"}});
    RecordingFileManager1 fileManager;
    ASSERT_TRUE(bus->registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                    QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus->registerService(QStringLiteral("org.freedesktop.FileManager1")));

    const std::string mountPoint = dir.mkdir("mnt");
    {
        testing::FuseMount mount;
        ASSERT_TRUE(mount.mount(iso, mountPoint));
        const RemoteMatches matches = match(QStringLiteral("readme.txt"));
        ASSERT_FALSE(matches.isEmpty());
        call(kRunner, QStringLiteral("Run"), {matches[0].id, QString()});
        ASSERT_TRUE(waitUntil([&] { return !fileManager.shown.isEmpty(); }))
            << "nothing shown; launches: " << readFile(dir.path() + "/launches.txt");
        EXPECT_EQ(fileManager.shown,
                  QStringList{QString::fromStdString("file://" + mountPoint + "/DOCS/README.TXT")});
        EXPECT_EQ(launches().back(), "--open-folder|1|D:\\DOCS\\|readme.txt|");
    }

    fileManager.shown.clear();
    const QStringList ids = initialResults({QStringLiteral("readme.txt")});
    ASSERT_FALSE(ids.isEmpty());
    call(kShell, QStringLiteral("ActivateResult"), {ids[0], QStringList{}, 0u});
    const std::string findBox =
        "DISPLAY=" + g_display + " xdotool search --name '^Information$' 2>/dev/null";
    ASSERT_TRUE(waitUntil([&] { return !shellOutput(findBox).empty(); }))
        << "no box asks for the disc";
    EXPECT_TRUE(fileManager.shown.isEmpty());
    testing::FuseMount mount;
    ASSERT_TRUE(mount.mount(iso, mountPoint));
    ASSERT_TRUE(waitUntil([&] { return !fileManager.shown.isEmpty(); }));
    EXPECT_EQ(fileManager.shown,
              QStringList{QString::fromStdString("file://" + mountPoint + "/DOCS/README.TXT")});
    EXPECT_TRUE(waitUntil([&] { return shellOutput(findBox).empty(); })) << "the box stays";
}

}  // namespace
}  // namespace korvanex::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing |= std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0;
    pid_t xvfb = -1;
    if (!listing) {
        int fds[2];
        if (::pipe(fds) == 0) {
            xvfb = ::fork();
            if (xvfb == 0) {
                ::close(fds[0]);
                const int null = ::open("/dev/null", O_RDWR);
                ::dup2(null, 2);
                ::execlp("Xvfb", "Xvfb", "-displayfd", std::to_string(fds[1]).c_str(), "-screen",
                         "0", "1024x768x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ::close(fds[1]);
            std::string number;
            char c = 0;
            while (::read(fds[0], &c, 1) == 1 && c != '\n')
                number.push_back(c);
            ::close(fds[0]);
            if (!number.empty())
                korvanex::testing::g_display = ":" + number;
        }
    }
    QCoreApplication app(argc, argv);
    korvanex::registerDesktopSearchTypes();
    const int result = RUN_ALL_TESTS();
    if (xvfb > 0) {
        ::kill(xvfb, SIGTERM);
        ::waitpid(xvfb, nullptr, 0);
    }
    return result;
}

#include "search_provider_test.moc"
