/*
 * Tests a combo box of drive letters against an in-memory drive table, from its first fill to its
 * rebuilds. The fixture installs the table globally; a list reads it when created, and later
 * changes to the table show after a rebuild. Rebuilds are started by calling DeviceChangeHook, by
 * dispatching a message through the application's hooks, or by catchUp. The tests keep two states
 * apart, the remembered drive letter and the selected entry, and count Change signals to see which
 * operations notify.
 */
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "platform/drives/static_drive_table.h"
#include "platform/ui/application.h"
#include "read_cd_window/drive_combo_box.h"

namespace korvanex::testing {
namespace {

// A drive table that can watch the list while the list reads it.
class WatchedDriveTable : public StaticDriveTable {
public:
    using StaticDriveTable::StaticDriveTable;
    // Runs at the start of each read of the table, so a test can look at the list in the middle of
    // a rebuild. May be empty.
    std::function<void()> onRead;
    std::vector<Drive> drives() override {
        if (onRead) {
            onRead();
        }
        return StaticDriveTable::drives();
    }
};

// The tests below change drives by position: index 2 is D:, 3 is E: and 6 is H:. Inserting or
// reordering rows here breaks them.
std::vector<Drive> machine() {
    return {
        {'A', DriveType::Removable, "/media/floppy", "FLOPPY", ""},
        {'C', DriveType::Fixed, "/", "System", ""},
        {'D', DriveType::CdRom, "/tmp/disc", "MyDisc", ""},
        {'E', DriveType::CdRom, "", "", ""},
        {'F', DriveType::Remote, "/mnt/share", "", "//Server/Daten"},
        {'G', DriveType::Remote, "/mnt/other", "Archiv", ""},
        {'H', DriveType::RamDisk, "/mnt/ram", "", ""},
        {'I', DriveType::Unknown, "/mnt/odd", "X", ""},
        {'J', DriveType::NoRootDir, "", "", ""},
    };
}

QStringList entries(const TChangeAwareDriveComboBox& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) {
        texts << list.itemText(i);
    }
    return texts;
}

class DriveComboBoxTest : public ::testing::Test {
protected:
    // The table is installed before a test body creates its list, and taken out again in TearDown
    // while m_table still exists.
    void SetUp() override { setDriveTable(&m_table); }
    void TearDown() override { setDriveTable(nullptr); }
    WatchedDriveTable m_table{machine()};
};

TEST_F(DriveComboBoxTest, EntryTextsFollowTheDriveTypesAndTheTextCase) {
    struct Row {
        TTextCase textCase;
        QStringList expected;
    };
    // Nine drives give seven entries: I:, of unknown type, and J:, without a root directory, are
    // left out. F: shows its network path without brackets, while G:, also remote but with no such
    // path, shows its label in brackets. The text case applies to the letter as well as to the
    // name.
    const Row rows[] = {
        {TTextCase::tcUpperCase,
         {"A:", "C: [SYSTEM]", "D: [MYDISC]", "E: []", "F: //SERVER/DATEN", "G: [ARCHIV]",
          "H: []"}},
        {TTextCase::tcLowerCase,
         {"a:", "c: [system]", "d: [mydisc]", "e: []", "f: //server/daten", "g: [archiv]",
          "h: []"}},
    };
    for (const Row& row : rows) {
        TChangeAwareDriveComboBox list(nullptr, row.textCase);
        EXPECT_EQ(entries(list), row.expected);
        EXPECT_FALSE(list.itemIcon(0).isNull());
        // Creation has already selected a drive; filling again by hand drops that selection, and
        // the text becomes empty with it.
        list.FillDriveEntries();
        EXPECT_EQ(list.currentIndex(), -1) << "nothing is selected after a fill";
        EXPECT_EQ(list.text(), QString());
    }
}

TEST_F(DriveComboBoxTest, CreationSelectsTheDriveOfTheCurrentFolder) {
    TChangeAwareDriveComboBox list(nullptr, TTextCase::tcUpperCase);
    EXPECT_EQ(list.CurrentDrive(), 'C');  // the tests run below "/"
    EXPECT_EQ(list.text(), "C: [SYSTEM]");
}

TEST_F(DriveComboBoxTest, SelectDriveLetterNotifiesOnlyForAnotherDrive) {
    TChangeAwareDriveComboBox list(nullptr, TTextCase::tcUpperCase);
    // The spy is attached after construction, so it counts just what the calls below emit.
    QSignalSpy changes(&list, &TChangeAwareDriveComboBox::Change);

    list.SelectDriveLetter('c');  // the current drive, with a selection: nothing at all
    EXPECT_EQ(changes.count(), 0);

    list.SelectDriveLetter('d');
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(list.CurrentDrive(), 'D');
    EXPECT_EQ(list.text(), "D: [MYDISC]");

    list.SelectDriveLetter('Q');  // no entry: the selection stays, the notification comes
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(list.CurrentDrive(), 'Q');
    EXPECT_EQ(list.text(), "D: [MYDISC]");

    list.selectIndex(0);  // by index: no notification, current drive unchanged
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(list.CurrentDrive(), 'Q');
    EXPECT_EQ(list.text(), "A:");
}

TEST_F(DriveComboBoxTest, UserPickNotifiesWhenTheLetterDiffers) {
    TChangeAwareDriveComboBox list(nullptr, TTextCase::tcUpperCase);
    QSignalSpy changes(&list, &TChangeAwareDriveComboBox::Change);
    // The selection starts at index 1, the C: entry chosen on creation, so one key press moves it
    // to index 2.
    QTest::keyClick(&list, Qt::Key_Down);  // C: -> D:
    EXPECT_EQ(list.text(), "D: [MYDISC]");
    EXPECT_EQ(list.CurrentDrive(), 'D');
    EXPECT_EQ(changes.count(), 1);

    list.selectIndex(1);  // back to C: quietly; picking D: again is a pick of the current drive
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.text(), "D: [MYDISC]");
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(DriveComboBoxTest, DeviceChangeRebuildsOnlyForArrivalAndRemoval) {
    std::vector<Drive> inserted = machine();
    inserted[3].label = "Neu";  // E: gets a disc
    struct Row {
        unsigned message;
        std::uintptr_t wParam;
        bool rebuilds;
    };
    // Message and wParam must both match: 0x218 with 0x8000 does nothing, though the same wParam
    // rebuilds under 0x219.
    const Row rows[] = {
        {0x219, 0x8001, false},  // query before removal
        {0x219, 0x0007, false},  // configuration changed
        {0x218, 0x8000, false},  // another message
        {0x219, 0x8000, true},  {0x219, 0x8004, true},
    };
    for (const Row& row : rows) {
        // The list must be filled from the original table and the table changed only afterwards;
        // otherwise E: would show the new label without a rebuild.
        m_table.set(machine());
        TChangeAwareDriveComboBox list(nullptr, TTextCase::tcUpperCase);
        list.SelectDriveLetter('D');
        list.selectIndex(0);  // a rebuild shows by selecting D: again
        QSignalSpy changes(&list, &TChangeAwareDriveComboBox::Change);
        m_table.set(inserted);
        EXPECT_FALSE(list.DeviceChangeHook(row.message, row.wParam)) << "never handled";
        // A rebuild notifies even though the remembered letter is D before and after it, unlike
        // SelectDriveLetter with the current drive.
        EXPECT_EQ(changes.count(), row.rebuilds ? 1 : 0) << row.wParam;
        EXPECT_EQ(list.itemText(3), row.rebuilds ? "E: [NEU]" : "E: []");
        EXPECT_EQ(list.text(), row.rebuilds ? "D: [MYDISC]" : "A:");
    }
}

TEST_F(DriveComboBoxTest, RebuildWithoutTheRememberedDriveSelectsNothingButNotifies) {
    TChangeAwareDriveComboBox list(nullptr, TTextCase::tcUpperCase);
    list.SelectDriveLetter('H');
    QSignalSpy changes(&list, &TChangeAwareDriveComboBox::Change);
    std::vector<Drive> gone = machine();
    // The position in the table equals the one in the list here, since the drives that are left
    // out come last.
    gone.erase(gone.begin() + 6);  // the RAM disk H:
    m_table.set(gone);
    list.DeviceChangeHook(0x219, 0x8004);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(list.currentIndex(), -1);
    // The remembered letter outlives its entry: the selection is gone, but CurrentDrive still
    // answers H.
    EXPECT_EQ(list.CurrentDrive(), 'H');
}

TEST_F(DriveComboBoxTest, RebuildShowsTheHourglassAndGivesBackCursorAndEnabledState) {
    QWidget window;  // a child, as in the read-CD window: a window keeps its cursor flag
    // The window is the parent and deletes the list, so the reference needs no delete of its own.
    TChangeAwareDriveComboBox& list =
        *new TChangeAwareDriveComboBox(&window, TTextCase::tcUpperCase);
    struct Row {
        bool ownCursor;
        bool enabled;
    };
    for (const Row row : {Row{true, true}, Row{false, false}, Row{true, false}}) {
        if (row.ownCursor) {
            list.setCursor(Qt::PointingHandCursor);
        } else {
            list.unsetCursor();
        }
        list.setEnabled(row.enabled);
        std::vector<Qt::CursorShape> seen;
        // Records the cursor from inside the table read. The comparison below expects a single
        // element, so it also checks that one rebuild reads the table exactly once.
        m_table.onRead = [&] { seen.push_back(list.cursor().shape()); };
        list.DeviceChangeHook(0x219, 0x8000);
        // The callback refers to seen, which ends with this pass of the loop, so it must not stay
        // installed.
        m_table.onRead = nullptr;
        EXPECT_EQ(seen, std::vector<Qt::CursorShape>{Qt::WaitCursor});
        // The cursor shape alone would not tell an own cursor from an inherited one. In the second
        // row the list had none, so the rebuild has to unset its hourglass rather than set some
        // other shape.
        EXPECT_EQ(list.testAttribute(Qt::WA_SetCursor), row.ownCursor);
        if (row.ownCursor) {
            EXPECT_EQ(list.cursor().shape(), Qt::PointingHandCursor);
        }
        EXPECT_EQ(list.isEnabled(), row.enabled);
    }
}

TEST_F(DriveComboBoxTest, RebuildClosesAnOpenDropDown) {
    QWidget window;
    auto* list = new TChangeAwareDriveComboBox(&window, TTextCase::tcUpperCase);
    window.show();
    list->showPopup();
    // Without a popup that is really open, the check after the rebuild would pass for nothing.
    ASSERT_TRUE(list->view()->isVisible());
    std::vector<Drive> fewer = machine();
    fewer.erase(fewer.begin() + 2);  // D: goes
    m_table.set(fewer);
    list->DeviceChangeHook(0x219, 0x8004);
    EXPECT_FALSE(list->view()->isVisible());
    EXPECT_EQ(entries(*list).size(), 6);
}

// Changes while unhooked reach the list when it catches up; an unchanged table rebuilds nothing.
TEST_F(DriveComboBoxTest, CatchUpRebuildsOnlyForAChangedTable) {
    TChangeAwareDriveComboBox list(nullptr, TTextCase::tcUpperCase);
    QSignalSpy changes(&list, &TChangeAwareDriveComboBox::Change);
    // The return value tells whether a rebuild took place; with the table unchanged since creation
    // there is none, and no signal either.
    EXPECT_FALSE(list.catchUp());
    EXPECT_EQ(changes.count(), 0);

    std::vector<Drive> ejected = machine();
    // An ejected disc leaves the drive in the table with empty root and label, so its entry turns
    // into "D: []" instead of disappearing.
    ejected[2].root.clear();
    ejected[2].label.clear();
    m_table.set(ejected);
    EXPECT_EQ(list.itemText(2), "D: [MYDISC]") << "unhooked: the entries stay";
    // listedDrive answers from what the list last read, not from the current table. It takes the
    // letter in either case and gives the label in its original spelling, not in the list's upper
    // case.
    EXPECT_EQ(list.listedDrive('d')->label, "MyDisc");
    EXPECT_TRUE(list.catchUp());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(list.itemText(2), "D: []");
    EXPECT_EQ(list.listedDrive('D')->root, "");
    EXPECT_FALSE(list.listedDrive('Q').has_value());
}

TEST_F(DriveComboBoxTest, HookEntriesCarryMessagesInOrderAndComeOffOneByOne) {
    Application* app = Application::instance();
    std::vector<std::string> log;
    // Just the addresses serve, as distinct keys for hooking and unhooking; the values do not
    // matter.
    const int before = 0, after = 0;
    // Returning false passes the message on to the next entry; the log relies on this to show the
    // order.
    app->hookMainWindow(&before, [&](unsigned, std::uintptr_t) {
        log.push_back("before");
        return false;
    });
    auto list = std::make_unique<TChangeAwareDriveComboBox>(nullptr, TTextCase::tcUpperCase);
    QObject::connect(list.get(), &TChangeAwareDriveComboBox::Change,
                     [&] { log.push_back("rebuilt"); });
    list->HookDeviceChange();
    // A second call adds a second entry instead of being ignored, so one message rebuilds the list
    // twice, and it takes two calls to unhook it.
    list->HookDeviceChange();
    app->hookMainWindow(&after, [&](unsigned, std::uintptr_t) {
        log.push_back("after");
        return false;
    });
    EXPECT_EQ(list->hookEntries(), 2);

    app->dispatchMessage(0x219, 0x8000);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "rebuilt", "rebuilt", "after"}));

    log.clear();
    list->UnhookDeviceChange();
    EXPECT_EQ(list->hookEntries(), 1);
    app->dispatchMessage(0x219, 0x0007);  // not a media change: passed on untouched
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));

    list->UnhookDeviceChange();
    list->UnhookDeviceChange();  // none left: nothing
    EXPECT_EQ(list->hookEntries(), 0);
    log.clear();
    app->dispatchMessage(0x219, 0x8004);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));

    // A list destroyed while hooked leaves no entry that could reach it.
    list->HookDeviceChange();
    // The address is kept as the key for hookCount, because list.get() gives null after the reset;
    // it is not dereferenced.
    const void* owner = list.get();
    list.reset();
    EXPECT_EQ(app->hookCount(owner), 0);
    app->dispatchMessage(0x219, 0x8000);
    // Both handlers capture log by reference, so they have to come off before it goes out of
    // scope.
    app->unhookMainWindow(&before);
    app->unhookMainWindow(&after);
}

}  // namespace
}  // namespace korvanex::testing
