/*
 * Checks how a catalogue line is built from a kind byte and a name, and that common system errors
 * get German texts.
 */
#include "catalogue/format.h"
#include "platform/text/system_error_text.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace korvanex::testing {
namespace {

using namespace std::string_literals;

// Each replaced byte becomes one "_", so the length stays the same; line feeds and bytes above 127
// pass through, and an empty name leaves the kind byte alone.
TEST(MakeLine, ReplacesCrAndEofMarkOnly) {
    EXPECT_EQ(makeLine(kFileLine, "readme.txt"), "\001readme.txt");
    EXPECT_EQ(makeLine(kMemberLine, "a\rb\032c\nd"), "\004a_b_c\nd");
    EXPECT_EQ(makeLine(kMemberLine, ""), "\004");
    EXPECT_EQ(makeLine(kFolderLine, "D:\\\304NDERN\\"), "\002D:\\\304NDERN\\");
}

TEST(SystemErrorText, GermanTexts) {
    EXPECT_EQ(systemErrorText(ENOSPC), "Kapazität der Diskette/Festplatte erschöpft");
    EXPECT_EQ(systemErrorText(EACCES), "Zugriff verweigert");
    for (int error : {EROFS, EIO, ENOENT, EEXIST}) {
        EXPECT_NE(systemErrorText(error), strerror(error)) << "no German text for " << error;
    }
}

}  // namespace
}  // namespace korvanex::testing
