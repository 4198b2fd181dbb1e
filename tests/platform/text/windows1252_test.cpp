#include <gtest/gtest.h>

#include "platform/text/display_text.h"

namespace korvanex::testing {
namespace {

TEST(Windows1252FromUtf8, TurnsTypedTextIntoTheBytesOlderDiscsHold) {
    struct Row {
        const char* utf8;
        std::optional<std::string> expected;
    };
    const Row rows[] = {
        {"readme.txt", "readme.txt"},
        {"caf\xC3\xA9", "caf\xE9"},                  // é
        {"\xC3\x84rger \xC3\x9F", "\xC4rger \xDF"},  // Ä, ß
        {"\xE2\x82\xAC*", "\x80*"},                  // € at 0x80
        {"\xC5\xB8", "\x9F"},                        // Ÿ, the last of the high table
        {"\xC2\x81", "\x81"},                        // unassigned: its C1 control
        {"\xC2\x80", std::nullopt},                  // U+0080 has no byte
        {"\xC5\x91", std::nullopt},                  // ő
        {"a\xE2\x80\x8B", std::nullopt},             // zero-width space
        {"caf\xE9", std::nullopt},                   // not UTF-8
        {"", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(windows1252FromUtf8(row.utf8), row.expected) << row.utf8;
    }
}

// Every byte that the display rule reads as Windows-1252 comes back as itself.
TEST(Windows1252FromUtf8, UndoesTheDisplayRule) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(windows1252FromUtf8(displayUtf8(one)), one) << byte;
    }
}

}  // namespace
}  // namespace korvanex::testing
