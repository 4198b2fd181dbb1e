// The program-group conversation: the commands the installer sends, the command grammar, and
// the freedesktop menu service that carries them out.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "platform/install/dde_conversation.h"
#include "platform/install/progman_commands.h"
#include "platform/install/progman_menu.h"
#include "setup/program_group.h"
#include "setup_fixture.h"

namespace korvanex::testing {
namespace {

using testing::TempFolder;

// A service that records what reaches it and refuses the commands it is told to.
class RecordingService : public DdeService {
public:
    bool connect(const std::string& topic) override {
        topics.push_back(topic);
        return acceptLink;
    }
    bool execute(const std::string& command, bool wait) override {
        // Recorded before the decision, so refused commands are in the list too and the counts
        // below include them.
        commands.emplace_back(command, wait);
        // rfind at position 0 asks whether the command begins with the prefix. An empty prefix
        // fits every command, so the second condition makes it mean that nothing is refused.
        return command.rfind(refusePrefix, 0) != 0 || refusePrefix.empty();
    }
    void disconnect() override { ++disconnects; }

    bool acceptLink = true;
    std::string refusePrefix;
    std::vector<std::string> topics;
    std::vector<std::pair<std::string, bool>> commands;
    int disconnects = 0;
};

// Puts the recording service under the name "progman" for the length of a test. The register holds
// a pointer to a member, so TearDown removes it before the fixture goes.
class ProgramGroupTest : public ::testing::Test {
protected:
    void SetUp() override { registerDdeService("progman", &service); }
    void TearDown() override { registerDdeService("progman", nullptr); }

    bool create(const std::string& commandLine) {
        DdeClientConv conversation("progman", "");
        const bool result =
            CreateProgramGroup(conversation, "Korvanex", "Korvanex 1.5", commandLine);
        // CreateProgramGroup must have closed the link itself, whether it succeeded or not.
        EXPECT_FALSE(conversation.linkOpen());
        return result;
    }

    RecordingService service;
};

TEST_F(ProgramGroupTest, SendsTheFourCommandsInOrderOnlyTheLastWaiting) {
    EXPECT_TRUE(create("/opt/Korvanex/korvanex.exe"));
    // The flag beside each command is its wait argument.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"[CreateGroup(Korvanex)]\r\n", false},
        {"[ReplaceItem(Korvanex 1.5)]\r\n", false},
        {"[AddItem(/opt/Korvanex/korvanex.exe,Korvanex 1.5,,)]\r\n", false},
        {"[ShowGroup(Korvanex,7)]\r\n", true},
    };
    EXPECT_EQ(service.commands, expected);
    // One connection with an empty topic carries all four commands.
    EXPECT_EQ(service.topics, std::vector<std::string>{""});
    EXPECT_EQ(service.disconnects, 1);
}

TEST_F(ProgramGroupTest, AFolderWithBlanksGoesIntoTheItemCommandUnquoted) {
    EXPECT_TRUE(create("/home/anna/Meine Programme/Korvanex/korvanex.exe"));
    ASSERT_EQ(service.commands.size(), 4u);
    EXPECT_EQ(service.commands[2].first,
              "[AddItem(/home/anna/Meine Programme/Korvanex/korvanex.exe,Korvanex 1.5,,)]\r\n");
}

TEST_F(ProgramGroupTest, OnlyTheItemCommandDecidesTheResult) {
    // A group that cannot be created does not stop the sequence: all four commands go out and the
    // item's success counts.
    service.refusePrefix = "[CreateGroup";
    EXPECT_TRUE(create("/opt/Korvanex/korvanex.exe"));
    EXPECT_EQ(service.commands.size(), 4u);

    service.commands.clear();
    service.refusePrefix = "[AddItem";
    EXPECT_FALSE(create("/opt/Korvanex/korvanex.exe"));
    EXPECT_EQ(service.commands.size(), 4u);  // ShowGroup is still sent
    // One disconnect for each of the two calls; only the commands were cleared in between.
    EXPECT_EQ(service.disconnects, 2);
}

TEST_F(ProgramGroupTest, WithoutAServiceEveryCommandIsRefused) {
    // Two ways of having no partner: first no service of that name, then one that turns the link
    // down. In both the result is false and nothing reaches execute.
    registerDdeService("progman", nullptr);
    EXPECT_FALSE(create("/opt/Korvanex/korvanex.exe"));
    EXPECT_TRUE(service.commands.empty());

    registerDdeService("progman", &service);
    service.acceptLink = false;
    EXPECT_FALSE(create("/opt/Korvanex/korvanex.exe"));
    EXPECT_TRUE(service.commands.empty());
}

TEST_F(ProgramGroupTest, CommandsLongerThan255CharactersAreNotSent) {
    // "[AddItem(" + command line + ",Korvanex 1.5,,)]\r\n" is 28 characters besides it.
    const std::string fits = "/" + std::string(213, 'a') + "/korvanex.exe";  // 227
    ASSERT_EQ(fits.size(), 227u);
    EXPECT_TRUE(create(fits));
    EXPECT_EQ(service.commands[2].first.size(), 255u);

    service.commands.clear();
    // One character more gives 256. The length is checked before the first command goes out, so
    // not even CreateGroup or ReplaceItem is sent.
    EXPECT_FALSE(create("/" + std::string(214, 'a') + "/korvanex.exe"));
    EXPECT_TRUE(service.commands.empty()) << "nothing replaces the item already there";
}

// Unquoted, an argument may not hold the grammar's separators or a line end, nor begin with a
// quotation mark; when one cannot go, none is sent. A quotation mark inside goes as it is.
TEST_F(ProgramGroupTest, ArgumentsTheGrammarCannotCarryUnquotedSendNothing) {
    // In turn a comma, which would split the path into two arguments, a pair of brackets, which
    // would disturb the argument list, and a quotation mark at the start.
    for (const std::string commandLine :
         {"/home/a,b/korvanex.exe", "/home/Apps (neu)/korvanex.exe", "\"/opt/k/korvanex.exe"}) {
        service.commands.clear();
        EXPECT_FALSE(create(commandLine)) << commandLine;
        EXPECT_TRUE(service.commands.empty()) << commandLine;
    }
    service.commands.clear();
    EXPECT_TRUE(create("/home/\"x\"/korvanex.exe"));
    ASSERT_EQ(service.commands.size(), 4u);
    EXPECT_EQ(service.commands[2].first, "[AddItem(/home/\"x\"/korvanex.exe,Korvanex 1.5,,)]\r\n");
}

// The real menu service in a temporary home.
class MenuServiceTest : public ::testing::Test {
protected:
    void SetUp() override { registerDdeService("progman", &service); }
    void TearDown() override { registerDdeService("progman", nullptr); }

    // The command line names "korvanex.exe" while placeProgram writes "Korvanex.exe", so the
    // launch test passes only if the service finds the file without regard to case.
    bool install(const std::string& folder) {
        DdeClientConv conversation("progman", "");
        return CreateProgramGroup(conversation, "Korvanex", "Korvanex 1.5",
                                  folder + "/korvanex.exe");
    }

    // A stand-in for the program: records its working folder and arguments beside itself.
    std::string placeProgram(const std::string& folder) {
        std::filesystem::create_directories(folder);
        const std::string program = folder + "/Korvanex.exe";
        // The script writes its working folder into "started" beside itself. The stream is a
        // temporary that closes at the end of the statement, so the file is complete before it is
        // made executable.
        std::ofstream(program) << "#!/bin/sh\npwd > \"$(dirname \"$0\")/started\"\n";
        ::chmod(program.c_str(), 0755);
        return program;
    }

    // The iterator throws when the folder is missing, so this is called after a link has been
    // opened. The order of the names is not defined; index 0 is used where exactly one item is
    // expected.
    std::vector<std::string> itemFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folders.applications))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // The order of these members matters: folders is built from home, and service from folders.
    TempFolder home;
    MenuFolders folders{home / ".config/menus/applications-merged",
                        home / ".local/share/desktop-directories",
                        home / ".local/share/applications"};
    ProgmanMenuService service{folders};
};

TEST_F(MenuServiceTest, WritesAGroupAndAnItemThatGioLaunches) {
    // A blank, a dollar sign, a backtick, a backslash and quotation marks all need quoting or
    // escaping in the Exec line of a desktop entry. Each must come back unchanged when the program
    // starts.
    static const char* const kFolders[] = {"Korvanex", "Meine Programme/Korvanex",
                                           "geld$wert/back`tick", "Back\\slash", "Das \"Beste\""};
    for (const char* name : kFolders) {
        SCOPED_TRACE(name);
        const std::string folder = home / name;
        placeProgram(folder);
        ASSERT_TRUE(install(folder));

        // The name depends on group and title alone, so every round writes the same item again
        // with a new path.
        const std::string item =
            folders.applications + "/" + ProgmanMenuService::itemFile("Korvanex", "Korvanex 1.5");
        ASSERT_TRUE(testing::exists(item));
        EXPECT_TRUE(
            testing::exists(folders.menus + "/" + ProgmanMenuService::groupMenuFile("Korvanex")));
        EXPECT_TRUE(testing::exists(folders.directories + "/" +
                                    ProgmanMenuService::groupDirectoryFile("Korvanex")));
        EXPECT_NE(testing::readFile(item).find("Name=Korvanex 1.5\n"), std::string::npos);

        // The validator is an optional extra; without it the launch below still tests the entry.
        if (std::system("command -v desktop-file-validate >/dev/null") == 0) {
            EXPECT_EQ(std::system(("desktop-file-validate '" + item + "' >/dev/null").c_str()), 0)
                << testing::readFile(item);
        }
        if (std::system("command -v gio >/dev/null") != 0)
            GTEST_SKIP() << "gio is missing";
        ASSERT_EQ(std::system(("gio launch '" + item + "' >/dev/null 2>&1").c_str()), 0)
            << testing::readFile(item);
        const std::string marker = folder + "/started";
        // gio does not wait for the program to finish, so the marker is polled for, at most 100
        // times 50 ms or 5 seconds.
        for (int i = 0; i < 100 && !testing::exists(marker); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // pwd adds the line end. The match shows that the item starts the program in its own
        // folder.
        EXPECT_EQ(testing::readFile(marker), folder + "\n") << testing::readFile(item);
    }
}

TEST_F(MenuServiceTest, ASecondInstallationReplacesTheItem) {
    placeProgram(home / "eins");
    placeProgram(home / "zwei");
    ASSERT_TRUE(install(home / "eins"));
    ASSERT_TRUE(install(home / "zwei"));
    // The title is the same both times, so ReplaceItem takes out the first item before AddItem
    // writes the second.
    ASSERT_EQ(itemFiles().size(), 1u);
    EXPECT_NE(testing::readFile(folders.applications + "/" + itemFiles()[0]).find("/zwei/"),
              std::string::npos);
}

// An item the service refuses (a path with "%", which GLib-based menus could not start)
// leaves the item of the earlier installation in the menu as it was.
TEST_F(MenuServiceTest, ARefusedItemKeepsTheItemItWasToReplace) {
    placeProgram(home / "eins");
    ASSERT_TRUE(install(home / "eins"));
    ASSERT_EQ(itemFiles().size(), 1u);
    const std::string item = folders.applications + "/" + itemFiles()[0];
    const std::string before = testing::readFile(item);

    placeProgram(home / "100%");
    // ReplaceItem has already been accepted when AddItem is refused, so the service must be able
    // to keep or bring back the earlier item.
    EXPECT_FALSE(install(home / "100%"));
    ASSERT_EQ(itemFiles().size(), 1u);
    EXPECT_EQ(testing::readFile(item), before);

    // A ReplaceItem that any other command follows has removed its item for good.
    DdeClientConv conversation("progman", "");
    // The commands are sent by hand from here, and they need an open link; CreateProgramGroup
    // otherwise sees to that.
    ASSERT_TRUE(conversation.openLink());
    EXPECT_TRUE(conversation.executeMacro("[CreateGroup(Korvanex)]\r\n", false));
    EXPECT_TRUE(conversation.executeMacro("[ReplaceItem(Korvanex 1.5)]\r\n", false));
    // This command stands between ReplaceItem and AddItem and ends the chance to get the old item
    // back.
    EXPECT_TRUE(conversation.executeMacro("[ShowGroup(Korvanex,7)]\r\n", false));
    // Refused for its "%" like the one above, but too late to restore anything, so the folder ends
    // up empty.
    EXPECT_FALSE(conversation.executeMacro("[AddItem(/opt/100%/k.exe,Korvanex 1.5)]\r\n", false));
    EXPECT_TRUE(itemFiles().empty());
}

TEST_F(MenuServiceTest, AddItemWithoutReplaceAddsASecondItem) {
    DdeClientConv conversation("progman", "");
    ASSERT_TRUE(conversation.openLink());
    EXPECT_TRUE(conversation.executeMacro("[CreateGroup(G)]\r\n", false));
    // The short form with command line and title is enough; the empty arguments the installer adds
    // may be left out.
    EXPECT_TRUE(conversation.executeMacro("[AddItem(/bin/true,Eins)]\r\n", false));
    EXPECT_TRUE(conversation.executeMacro("[AddItem(/bin/true,Eins)]\r\n", false));
    // Two identical commands give two files, so an item's file name has to give way when it is
    // already taken.
    EXPECT_EQ(itemFiles().size(), 2u);
    EXPECT_TRUE(conversation.executeMacro("[ReplaceItem(Eins)]\r\n", false));
    // Of two items with the same title just one goes, and it goes at once, without waiting for an
    // AddItem.
    EXPECT_EQ(itemFiles().size(), 1u);
}

TEST_F(MenuServiceTest, RefusesWhatItDoesNotUnderstand) {
    DdeClientConv conversation("progman", "");
    ASSERT_TRUE(conversation.openLink());
    EXPECT_FALSE(conversation.executeMacro("[AddItem(/bin/true,X)]\r\n", false));  // no group
    // Replacing needs a current group just as adding does, and a new link starts without one.
    EXPECT_FALSE(conversation.executeMacro("[ReplaceItem(X)]\r\n", false));
    EXPECT_FALSE(conversation.executeMacro("[DeleteGroup(G)]\r\n", false));
    // The same command as the accepted one below, but without its square brackets.
    EXPECT_FALSE(conversation.executeMacro("CreateGroup(G)\r\n", false));
    EXPECT_FALSE(conversation.executeMacro("[CreateGroup()]\r\n", false));
    // The refusals before it have not harmed the link: a valid command still goes through.
    EXPECT_TRUE(conversation.executeMacro("[CreateGroup(G)]\r\n", false));
    // A group exists now, so the empty command line alone is the reason for the refusal.
    EXPECT_FALSE(conversation.executeMacro("[AddItem(,X)]\r\n", false));
    // GLib could not start a program whose path holds "%".
    EXPECT_FALSE(conversation.executeMacro("[AddItem(/opt/100%/k.exe,X)]\r\n", false));
    EXPECT_TRUE(itemFiles().empty());

    // The service answers to the empty topic and turns this one down when the link is opened.
    DdeClientConv other("progman", "Gruppen");
    EXPECT_FALSE(other.openLink());
}

TEST_F(MenuServiceTest, MenuFoldersThatCannotBeMadeRefuseTheLink) {
    // A file takes the place of the last menu folder, so the folder cannot be created there.
    home.write(".local/share/applications", "a file, not a folder");
    EXPECT_FALSE(install(home / "Korvanex"));
    // A link opened directly fails as well, which shows that install already failed at connecting
    // and not at one of its commands.
    DdeClientConv conversation("progman", "");
    EXPECT_FALSE(conversation.openLink());
}

}  // namespace
}  // namespace korvanex::testing
