#include "catalogue/format.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace korvanex {
namespace {

using namespace std::string_literals;

TEST(MakeLine, ReplacesCrAndEofMarkOnly) {
    EXPECT_EQ(MakeLine(kFileLine, "readme.txt"), "\001readme.txt");
    EXPECT_EQ(MakeLine(kMemberLine, "a\rb\032c\nd"), "\004a_b_c\nd");
    EXPECT_EQ(MakeLine(kMemberLine, ""), "\004");
    EXPECT_EQ(MakeLine(kFolderLine, "D:\\\304NDERN\\"), "\002D:\\\304NDERN\\");
}

TEST(SystemErrorText, GermanTexts) {
    EXPECT_EQ(SystemErrorText(ENOSPC), "Kapazität der Diskette/Festplatte erschöpft");
    EXPECT_EQ(SystemErrorText(EACCES), "Zugriff verweigert");
    for (int error : {EROFS, EIO, ENOENT, EEXIST}) {
        EXPECT_NE(SystemErrorText(error), strerror(error)) << "no German text for " << error;
    }
}

}  // namespace
}  // namespace korvanex
