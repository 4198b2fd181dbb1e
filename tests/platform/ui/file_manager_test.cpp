// File URIs for the file manager: every byte of a name arrives as it is on the disc.

#include <gtest/gtest.h>

#include "platform/ui/file_manager.h"

namespace korvanex::testing {
namespace {

TEST(FileUri, PercentEncodesAllButUnreservedCharactersAndSlashes) {
    struct Case {
        std::string path;
        std::string uri;
    };
    const Case cases[] = {
        {"/mnt/cd/Texte/Brief.TXT", "file:///mnt/cd/Texte/Brief.TXT"},
        {"/mnt/cd/Brief an Oma.txt", "file:///mnt/cd/Brief%20an%20Oma.txt"},
        {"/mnt/cd/\xC3\x84nderung #1%.txt", "file:///mnt/cd/%C3%84nderung%20%231%25.txt"},
        {"/mnt/cd/\xE4nderung.txt", "file:///mnt/cd/%E4nderung.txt"},  // not UTF-8
        {"/mnt/cd/a?b&c=d", "file:///mnt/cd/a%3Fb%26c%3Dd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileUri(c.path), c.uri) << c.path;
}

}  // namespace
}  // namespace korvanex::testing
