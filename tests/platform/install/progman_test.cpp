/*
 * Checks how macros reach a registered service, how macro text becomes a list of commands, and how
 * the user's menu folders follow from the environment. The first part opens and closes a
 * conversation against a recording service and watches return values and the disconnect count. The
 * grammar part runs one check over a table, where a row pairs a text with the commands it must
 * give or with a refusal. The registration and the environment outlive a single test, so the order
 * of setup, check and cleanup matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/install/dde_conversation.h"
#include "platform/install/progman_commands.h"
#include "platform/install/progman_menu.h"

namespace korvanex::testing {
namespace {

// A service that accepts every link and command and counts its disconnects.
class RecordingService : public DdeService {
public:
    bool connect(const std::string&) override { return true; }
    bool execute(const std::string&, bool) override { return true; }
    void disconnect() override { ++disconnects; }

    // Shows how many closings reached the service, so closing a link twice can be told from
    // closing it once.
    int disconnects = 0;
};

TEST(DdeClientConvTest, CommandsNeedAnOpenLink) {
    RecordingService service;
    registerDdeService("PROGMAN", &service);
    // The service was registered as "PROGMAN", so opening the link also proves that the name is
    // matched without regard to case.
    DdeClientConv conversation("progman", "");
    EXPECT_FALSE(conversation.executeMacro("[ShowGroup(x,7)]\r\n", false));
    ASSERT_TRUE(conversation.openLink());
    EXPECT_TRUE(conversation.executeMacro("[ShowGroup(x,7)]\r\n", false));
    // The explicit length 7 keeps the bytes after the NUL: 3 for [A], 1 for the NUL and 3 for [B].
    // The link is open and the service accepts everything, so this refusal comes from the
    // conversation itself.
    EXPECT_FALSE(conversation.executeMacro(std::string("[A]\0[B]", 7), false));
    conversation.closeLink();
    conversation.closeLink();
    EXPECT_EQ(service.disconnects, 1);
    EXPECT_FALSE(conversation.executeMacro("[ShowGroup(x,7)]\r\n", false));
    // The service lives on this test's stack, so its pointer must be replaced before the test
    // returns.
    registerDdeService("progman", nullptr);
}

struct GrammarRow {
    const char* name;
    std::string text;
    bool valid;
    // Compared only when the text parses; rows with valid set to false leave it empty.
    std::vector<ProgmanCommand> commands;
};

// Names the row in test listings and failure messages.
void PrintTo(const GrammarRow& row, std::ostream* os) {
    *os << row.name;
}

class ProgmanGrammarTest : public ::testing::TestWithParam<GrammarRow> {};

TEST_P(ProgmanGrammarTest, Parses) {
    const auto parsed = parseProgmanCommands(GetParam().text);
    // A mismatch ends the test here. When both sides agree on a refusal, there is no list to
    // compare.
    ASSERT_EQ(parsed.has_value(), GetParam().valid);
    if (parsed) {
        EXPECT_EQ(*parsed, GetParam().commands);
    }
}

// Empty places count as arguments: the two commas before the closing parenthesis in the first row
// give two empty strings, four arguments in all. Inside quotes a comma does not split and a
// doubled quote stands for one, so "a, ""b""" becomes a, "b". Quotes within an unquoted argument
// stay as they are. The row name becomes the test's suffix, so it must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, ProgmanGrammarTest,
    ::testing::Values(GrammarRow{"ItemWithEmptyPlaces",
                                 "[AddItem(/opt/K/korvanex.exe,Korvanex 1.5,,)]\r\n",
                                 true,
                                 {{"AddItem", {"/opt/K/korvanex.exe", "Korvanex 1.5", "", ""}}}},
                      GrammarRow{"QuotedKeepsCommaAndQuote",
                                 "[ CreateGroup ( \"a, \"\"b\"\"\" , 1 ) ]",
                                 true,
                                 {{"CreateGroup", {"a, \"b\"", "1"}}}},
                      GrammarRow{"SeveralAndNoArguments",
                                 "[ExitProgman] \r\n[ShowGroup(G,7)]",
                                 true,
                                 {{"ExitProgman", {}}, {"ShowGroup", {"G", "7"}}}},
                      GrammarRow{
                          "BlanksAroundUnquoted", "[X(  a b  ,c)]", true, {{"X", {"a b", "c"}}}},
                      GrammarRow{"QuoteInsideUnquoted",
                                 "[X(/home/\"x\"/k.exe,b)]",
                                 true,
                                 {{"X", {"/home/\"x\"/k.exe", "b"}}}},
                      GrammarRow{"Empty", "\r\n", false, {}},
                      GrammarRow{"NoBracket", "CreateGroup(x)", false, {}},
                      GrammarRow{"Unclosed", "[CreateGroup(x]", false, {}},
                      GrammarRow{"UnterminatedQuote", "[X(\"abc)]", false, {}},
                      GrammarRow{"TextAfterCommand", "[X(a)] junk", false, {}},
                      GrammarRow{"NoName", "[(a)]", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuFoldersTest, FollowTheXdgVariablesElseTheHomeFolder) {
    // Copied into a string because setenv may invalidate the pointer from getenv; an unset HOME is
    // held as empty text.
    const std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", "/home/anna", 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("XDG_DATA_HOME", "/data", 1);
    // Covers both branches at once: the unset config variable falls back to .config under HOME,
    // while the set data variable replaces the home folder for the other two paths.
    const MenuFolders folders = MenuFolders::forUser();
    EXPECT_EQ(folders.menus, "/home/anna/.config/menus/applications-merged");
    EXPECT_EQ(folders.directories, "/data/desktop-directories");
    EXPECT_EQ(folders.applications, "/data/applications");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace korvanex::testing
