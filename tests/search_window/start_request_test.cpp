// The command line's requests: the forms korvanex takes, the search text in the pattern box,
// and "Ordner öffnen" for one hit without the search window, against a register and drive
// table of the test's own.

#include "search_window/start_request.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <vector>

#include "platform/drives/static_drive_table.h"
#include "platform/ui/file_manager.h"
#include "search_window/insert_disc_box.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using testing::TempDir;

// Takes the place of the desktop's file manager. Both calls write into the one list, so its order
// and length tell what the request opened.
class RecordingFileManager : public FileManager {
public:
    std::vector<std::string> shown;
    void showItem(const std::string& item) override { shown.push_back(item); }
    // The added slash tells an opened folder from a shown item: "X" is recorded as "X/".
    void openFolder(const std::string& folder) override { shown.push_back(folder + "/"); }
};

StartRequest parse(std::vector<std::string> args) {
    // The parser expects a whole argv with the program name first, so {"--search"} arrives as two
    // arguments.
    args.insert(args.begin(), "korvanex");
    // The pointers are taken after the insert, which may move the strings. args is a copy, so its
    // buffers are writable and last until the return.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return parseStartRequest(static_cast<int>(argv.size()), argv.data());
}

TEST(StartRequest, ReadsTheTwoFormsAndStartsTheWindowOtherwise) {
    using Mode = StartRequest::Mode;
    struct Case {
        std::vector<std::string> args;
        Mode mode;
    };
    // The number of values counts as well as the keyword: "--open-folder" with three is accepted,
    // with two it falls back to the window.
    const Case cases[] = {
        {{}, Mode::Window},
        {{"--search", "readme txt"}, Mode::Search},
        {{"--open-folder", "3", "D:\\DATEN\\", "liesmich.txt"}, Mode::OpenFolder},
        {{"--open-folder", "3", "D:\\DATEN\\"}, Mode::Window},
        {{"--search"}, Mode::Window},
        {{"--irgendwas", "x"}, Mode::Window},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.args).mode, c.mode) << (c.args.empty() ? "" : c.args[0]);
    // Bytes that are not UTF-8 arrive as they are.
    const StartRequest request = parse({"--open-folder", "12", "D:\\\xc4RGER\\", "\xe4.txt"});
    EXPECT_EQ(request.numberText, "12");
    // 0xC4 and 0xE4 begin multi-byte sequences in UTF-8, but here an ASCII character follows, so a
    // detour through Unicode text would lose them.
    EXPECT_EQ(request.folder, "D:\\\xc4RGER\\");
    EXPECT_EQ(request.name, "\xe4.txt");
}

class OpenFolderRequest : public ::testing::Test {
protected:
    void SetUp() override {
        // The number 4 ties the three sections together: title, catalogue path and volume label of
        // one entry.
        settings = dir.write("CDArchiv.ini",
                             "[CDNames]\nCDName4=Urlaub\n[CDArchives]\nCDArchive4=/x/URLAUB.QMV\n"
                             "[CDVolumes]\nCDVolume4=KVX_URLAUB\n");
        // The request spells this path as "D:\DATEN\" and "liesmich.txt", so finding it needs a
        // match without regard to case.
        disc.write("Daten/LiesMich.txt");
        setDriveTable(&drives);
        setFileManager(&files);
    }
    // Both tables hold pointers to members of this fixture and must let go before it is destroyed.
    void TearDown() override {
        setDriveTable(nullptr);
        setFileManager(nullptr);
    }
    Drive cdRom(const std::string& root, const std::string& label) {
        Drive drive;
        // The letter differs from the "D:" in the request; the disc is recognised by its label.
        drive.letter = 'E';
        drive.type = DriveType::CdRom;
        drive.root = root;
        drive.label = label;
        return drive;
    }

    TempDir dir{"korvanex-start-request"};
    TempDir disc{"korvanex-start-request-disc"};
    std::string settings;
    StaticDriveTable drives;
    RecordingFileManager files;
    const StartRequest request = parse({"--open-folder", "4", "D:\\DATEN\\", "liesmich.txt"});
};

TEST_F(OpenFolderRequest, ShowsTheFileWhenItsDiscIsInADrive) {
    drives.set({cdRom(disc.path(), "KVX_URLAUB")});
    EXPECT_EQ(openFolderOnRequest(settings, request), 0);
    EXPECT_EQ(files.shown, std::vector<std::string>{disc / "Daten/LiesMich.txt"});
}

TEST_F(OpenFolderRequest, AsksForTheDiscOnItsOwnWithoutIt) {
    // The same files lie in the drive, but the label is not the one registered for entry 4.
    drives.set({cdRom(disc.path(), "ANDERE")});
    QString asked;
    bool topLevel = false;
    // Queued beforehand because the call below blocks in the modal box; the timer fires inside the
    // box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<InsertDiscBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = box->text();
        topLevel = box->parentWidget() == nullptr;
        // The click ends the modal loop and lets openFolderOnRequest return. Cancelling still
        // counts as status 0.
        box->buttons().first()->click();  // Abbrechen
    });
    EXPECT_EQ(openFolderOnRequest(settings, request), 0);
    EXPECT_EQ(asked, QStringLiteral("Bitte legen Sie die CD »Urlaub« ein."));
    EXPECT_TRUE(topLevel) << "the box is the program's only window";
    EXPECT_TRUE(files.shown.empty());
}

TEST_F(OpenFolderRequest, AnEntryThatIsNotListedEndsWithStatusTwo) {
    drives.set({cdRom(disc.path(), "KVX_URLAUB")});
    // The matching disc is in the drive, so only the unlisted number 5 can cause the failure.
    const StartRequest other = parse({"--open-folder", "5", "D:\\DATEN\\", "liesmich.txt"});
    EXPECT_EQ(openFolderOnRequest(settings, other), 2);
    // A settings file that does not exist gives the same status as an entry that is not listed.
    EXPECT_EQ(openFolderOnRequest(dir / "fehlt.ini", request), 2);
    EXPECT_TRUE(files.shown.empty());
}

}  // namespace
}  // namespace korvanex::testing
