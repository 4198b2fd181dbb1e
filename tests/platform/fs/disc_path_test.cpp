// A hit's folder column mapped onto a mounted disc: names without regard to case, archives
// for members, missing folders, and nothing outside the disc.

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/fs/disc_path.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using Status = DiscLocation::Status;

// Each test gets a fresh temporary folder whose subfolder "disc" plays the mounted disc. The tests
// hand locateOnDisc() that root together with a catalogue's folder and file name, then compare the
// status and the two paths it returns.
class DiscPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The disc lies one level below the temporary folder, so outside.txt is a real neighbour
        // of it. A lookup that let ".." through would find that file, which makes the refusals
        // below meaningful.
        root = dir.mkdir("disc");
        dir.write("disc/ReadMe.txt", "x");
        dir.write("disc/Texte/Brief an Oma.DOC", "x");
        dir.write("disc/Daten/Paket.Zip", "x");
        dir.write("disc/Daten/Tiefer/Unten/x.dat", "x");
        dir.write("disc/\xC3\x84nderungen/Liste.txt", "x");  // a UTF-8 name on the disc
        // These two folders differ in letter case alone, so the fixture needs a file system that
        // tells case apart.
        dir.write("disc/zwei/a.txt", "x");
        dir.write("disc/ZWEI/a.txt", "x");
        dir.write("outside.txt", "x");
        // The link leads to a folder that is itself on the disc and holds a file. A lookup that
        // fails through it therefore shows that links are refused as such, not just those that
        // lead elsewhere.
        ASSERT_EQ(::symlink((dir / "disc/Texte").c_str(), (dir / "disc/Verweis").c_str()), 0);
    }

    testing::TempDir dir;
    std::string root;
};

TEST_F(DiscPathTest, CataloguedNamesFindTheDiscsNames) {
    // An empty itemPath stands for an empty item in the result, not for the root itself.
    struct Case {
        const char* name;
        std::string folder;
        std::string item;
        Status status;
        std::string folderPath;  // below root
        std::string itemPath;
    };
    // Two rows worth tracing: "Zwei" matches neither folder exactly, and "ZWEI" wins over "zwei"
    // because Z is 0x5A and z is 0x7A. The single byte C4 in windows-1252 is the letter that UTF-8
    // stores as C3 84, so it has to be converted before the names can match. A folder column
    // without a closing backslash names an archive: the item is then the archive file, and the
    // folder is the one that holds it.
    const Case cases[] = {
        {"root file", "D:\\", "readme.txt", Status::Found, "", "/ReadMe.txt"},
        {"another letter", "F:\\TEXTE\\", "brief an oma.doc", Status::Found, "/Texte",
         "/Texte/Brief an Oma.DOC"},
        {"deep", "D:\\DATEN\\TIEFER\\UNTEN\\", "x.dat", Status::Found, "/Daten/Tiefer/Unten",
         "/Daten/Tiefer/Unten/x.dat"},
        {"member selects its archive", "D:\\DATEN\\paket.zip", "bilder/b.bmp", Status::Found,
         "/Daten", "/Daten/Paket.Zip"},
        {"member in the root's archive", "D:\\paket.zip", "a.txt", Status::ItemMissing, "", ""},
        {"exact name first", "D:\\ZWEI\\", "a.txt", Status::Found, "/ZWEI", "/ZWEI/a.txt"},
        {"else first in byte order", "D:\\Zwei\\", "a.txt", Status::Found, "/ZWEI", "/ZWEI/a.txt"},
        {"windows-1252 name", "D:\\\xC4NDERUNGEN\\", "liste.txt", Status::Found,
         "/\xC3\x84nderungen", "/\xC3\x84nderungen/Liste.txt"},
        {"file gone", "D:\\TEXTE\\", "weg.txt", Status::ItemMissing, "/Texte", ""},
        {"folder gone", "D:\\FOTOS\\", "a.jpg", Status::FolderMissing, "", ""},
        {"folder is a file", "D:\\README.TXT\\", "x", Status::FolderMissing, "", ""},
        {"file is a folder", "D:\\", "texte", Status::ItemMissing, "", ""},
        {"no link followed", "D:\\VERWEIS\\", "brief an oma.doc", Status::FolderMissing, "", ""},
        {"no way up", "D:\\..\\", "outside.txt", Status::FolderMissing, "", ""},
        {"no way up in a name", "D:\\", "../outside.txt", Status::ItemMissing, "", ""},
        {"no drive", "TEXTE\\", "brief an oma.doc", Status::FolderMissing, "", ""},
        {"empty folder", "", "readme.txt", Status::FolderMissing, "", ""},
    };
    for (const Case& c : cases) {
        const DiscLocation found = locateOnDisc(root, c.folder, c.item);
        EXPECT_EQ(found.status, c.status) << c.name;
        // The folder is left unchecked when it was not found. With ItemMissing it must still be
        // the real folder, so a caller can open that much.
        if (c.status != Status::FolderMissing) {
            EXPECT_EQ(found.folder, root + c.folderPath) << c.name;
        }
        EXPECT_EQ(found.item, c.itemPath.empty() ? "" : root + c.itemPath) << c.name;
    }
}

// A catalogue can come from anywhere: no byte in its folder or file name may lead off the disc.
// A NUL ends a name for every system call, so "..<NUL>" would act as "..".
TEST_F(DiscPathTest, HostileNamesNeverLeadOffTheDisc) {
    using namespace std::string_literals;
    // The file really exists under this name, so the miss expected below comes from the control
    // byte and not from an absent file. The literal is split because a hex escape takes in as many
    // hex digits as follow, and B is one.
    dir.write(
        "disc/A\x01"
        "B/c.txt",
        "x");
    dir.write("disc/Texte/a\tb.txt", "x");
    struct Case {
        const char* name;
        std::string folder;
        std::string item;
        Status status;
    };
    // The s suffix keeps the bytes after the NUL: this is four characters long, two dots, a NUL
    // and a backslash. Without the suffix the string would end after the dots.
    const std::string up = "..\0\\"s;
    // Cut at its NUL, "readme.txt" would match a file on the disc, and "TEXTE" a folder. These
    // rows therefore fail if the name is shortened instead of refused.
    const Case cases[] = {
        {"NUL after ..", "D:\\"s + up + up + up + up + up + up + up + up + "etc\\", "passwd",
         Status::FolderMissing},
        {"NUL after .. to a file", "D:\\"s + up, "outside.txt", Status::FolderMissing},
        {"NUL in the file name", "D:\\", "readme.txt\0/../../outside.txt"s, Status::ItemMissing},
        {"NUL inside a folder name", "D:\\TEXTE\0X\\"s, "brief an oma.doc", Status::FolderMissing},
        {"control byte in a folder",
         "D:\\A\x01"
         "B\\",
         "c.txt", Status::FolderMissing},
        {"tab in a file name", "D:\\TEXTE\\", "a\tb.txt", Status::ItemMissing},
        {"archive path through NUL", "D:\\"s + up + "outside.txt", "member", Status::FolderMissing},
    };
    for (const Case& c : cases) {
        const DiscLocation found = locateOnDisc(root, c.folder, c.item);
        EXPECT_EQ(found.status, c.status) << c.name;
        EXPECT_EQ(found.item, "") << c.name;
        // When the folder itself was found, the path handed back must not carry a NUL out of the
        // catalogue either.
        if (found.status != Status::FolderMissing) {
            EXPECT_EQ(found.folder.find('\0'), std::string::npos) << c.name;
        }
    }
}

// An empty root must not turn into the path "/", which would search the whole system. A root that
// ends in a slash gives the same item path as one without, with no doubled slash.
TEST_F(DiscPathTest, MissingOrEmptyRootFindsNothing) {
    EXPECT_EQ(locateOnDisc("", "D:\\", "readme.txt").status, Status::FolderMissing);
    EXPECT_EQ(locateOnDisc(dir / "gone", "D:\\", "readme.txt").status, Status::FolderMissing);
    EXPECT_EQ(locateOnDisc(root + "/", "D:\\", "readme.txt").item, root + "/ReadMe.txt")
        << "a root given with its slash";
}

}  // namespace
}  // namespace korvanex::testing
