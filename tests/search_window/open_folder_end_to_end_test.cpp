// "Ordner öffnen" on the real platform, under Xvfb: a disc image mounted with fuseiso is read
// and saved (its identity goes into the register), a hit of a search is shown by a file manager
// that records its calls on a private session bus; with the image unmounted the box asks for
// the disc, and mounting it again elsewhere opens the folder there. The program starts its own
// Xvfb and dbus-daemon; without them, or without /dev/fuse, the test skips and says why.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QScopeGuard>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

#include "platform/drives/media_watcher.h"
#include "platform/drives/system_drive_table.h"
#include "platform/drives/volume_probe.h"
#include "platform/fs/program_folder.h"
#include "platform/ui/application.h"
#include "platform/ui/file_manager.h"
#include "read_cd_window/bit_btn.h"
#include "read_cd_window/drive_combo_box.h"
#include "read_cd_window/read_cd_form.h"
#include "register/archive_register.h"
#include "search_window/dialog_sounds.h"
#include "search_window/insert_disc_box.h"
#include "search_window/result_actions.h"
#include "search_window/search_form.h"
#include "support/drives_below.h"
#include "support/fuse_mount.h"
#include "support/program_windows.h"
#include "support/scripted_dialogs.h"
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

std::string g_skipReason;  // set by main() when Xvfb or dbus-daemon could not be started
std::string g_busAddress;

// Starts `argv` with its standard output on a pipe and reads one line from it (the display
// number of -displayfd, the address of --print-address); the process keeps running.
std::optional<std::string> startAndReadLine(std::vector<std::string> argv, pid_t& pid) {
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        std::vector<char*> args;
        for (std::string& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string line;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        line.push_back(c);
    ::close(fds[0]);
    if (pid < 0 || line.empty())
        return std::nullopt;
    return line;
}

void stop(pid_t pid) {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

bool waitUntil(const std::function<bool()>& done, int milliseconds = 8000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

int entryIndex(const TChangeAwareDriveComboBox& list, const QString& text) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemText(i) == text)
            return i;
    }
    return -1;
}

int rowOf(const TSearchForm& form, const QString& name) {
    const QAbstractItemModel* model = form.ListView1->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->index(i, 0).data().toString() == name)
            return i;
    }
    return -1;
}

TEST(OpenFolderEndToEnd, ReadSearchShowThenAskForTheDiscAndShowItWhereItIsMountedNow) {
    if (!g_skipReason.empty())
        GTEST_SKIP() << g_skipReason;
    const std::string fuse = testing::fuseUnavailableReason();
    if (!fuse.empty())
        GTEST_SKIP() << fuse;
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    // The recording file manager on its own connection to the private bus.
    QDBusConnection recorderBus = QDBusConnection::connectToBus(
        QString::fromStdString(g_busAddress), QStringLiteral("recorder"));
    ASSERT_TRUE(recorderBus.isConnected());
    RecordingFileManager1 recorder;
    ASSERT_TRUE(recorderBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                           &recorder, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(recorderBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    Application* app = Application::instance();
    testing::TempDir dir("korvanex-open-folder");
    const std::string program = dir.mkdir("prog");
    setProgramFolderForTesting(program);
    testing::ScriptedDialogs dialogs;  // no box of the dialogs may open on this road
    setDialogs(&dialogs);
    // Only this run's mounts are drives: another test's image arriving meanwhile is no media
    // change of this road.
    testing::DrivesBelow drives(dir.path());
    setDriveTable(&drives);
    const auto restoreDrives = qScopeGuard([] { setDriveTable(nullptr); });
    setFileManager(nullptr);

    // A label of this run only, so that another test's image is never taken for it.
    const std::string label = "KVX" + std::to_string(::getpid() % 100000);
    dir.write("src/Texte/Brief an Oma.TXT", "Liebe Oma");
    dir.write("src/README.TXT", "liesmich");
    const std::string iso = dir / "disc.iso";
    ASSERT_TRUE(testing::makeDiscImage(dir / "src", label, iso));
    const std::optional<VolumeInfo> volume = probeVolume(iso);
    ASSERT_TRUE(volume && !volume->uuid.empty());

    ProgramWindows windows;
    TSearchForm& form = windows.form;
    TArchiveCD& window = *windows.window;
    MediaWatcher watcher(
        [app](unsigned message, std::uintptr_t wParam) { app->dispatchMessage(message, wParam); });
    ASSERT_TRUE(watcher.start());

    // Read the disc as a user does.
    testing::FuseMount mount;
    const std::string first = dir.mkdir("mnt1");
    ASSERT_TRUE(mount.mount(iso, first));
    bool saved = false;
    QTimer::singleShot(0, &window, [&] {
        QString entry;
        waitUntil([&] {
            for (const Drive& drive : driveTable().drives()) {
                if (drive.root == first)
                    entry =
                        QString(QChar(drive.letter)) + ": [" + QString::fromStdString(label) + "]";
            }
            return !entry.isEmpty() && entryIndex(*window.DriveComboBox1, entry) >= 0;
        });
        // The watcher's own look at the mount, as it comes before a user starts typing: its
        // arrival must not replace the description typed below.
        watcher.checkDrives();
        const int index = entryIndex(*window.DriveComboBox1, entry);
        if (index >= 0) {
            for (int attempt = 0; attempt < 2 && window.DriveComboBox1->text() != entry;
                 ++attempt) {
                window.DriveComboBox1->setCurrentIndex(entryIndex(*window.DriveComboBox1, entry));
                emit window.DriveComboBox1->activated(entryIndex(*window.DriveComboBox1, entry));
            }
            window.Edit1->setText(QStringLiteral("Briefe"));
            QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
            if (window.saveMode())
                QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
        }
        saved = !window.isVisible();
        if (window.isVisible())
            window.done(QDialog::Rejected);
    });
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(saved);
    const std::vector<RegisterEntry> entries =
        ArchiveRegister(program + "/CDArchiv.ini").LoadArchiveRegister();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].volume, (VolumeIdentity{label, volume->uuid}));

    // Search, and show the hit while the disc is in.
    form.ComboBox1->setCurrentText(QStringLiteral("brief*"));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    const int row = rowOf(form, QStringLiteral("brief an oma.txt"));
    ASSERT_GE(row, 0);
    form.ListView1->setFocus();
    form.ListView1->setCurrentIndex(form.ListView1->model()->index(row, 0));
    QTest::keyClick(form.ListView1, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return recorder.shown.size() == 1; }));
    EXPECT_EQ(recorder.shown[0],
              QString::fromStdString("file://" + first + "/Texte/Brief%20an%20Oma.TXT"));

    // Out with the disc: the box asks for it; in again at another place: shown there.
    ASSERT_TRUE(mount.unmount());
    const std::string second = dir.mkdir("mnt2");
    QString asked;
    bool boxClosed = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<InsertDiscBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        asked = box->text();
        EXPECT_TRUE(mount.mount(iso, second));
        boxClosed = waitUntil([&] { return !box->isVisible(); });
        if (box->isVisible())
            box->buttons().first()->click();
    });
    form.resultActions()->openFolder(row);
    EXPECT_EQ(asked, QStringLiteral("Bitte legen Sie die CD »Briefe« ein."));
    EXPECT_TRUE(boxClosed) << "mounting the image closed the box";
    ASSERT_TRUE(waitUntil([&] { return recorder.shown.size() == 2; }));
    EXPECT_EQ(recorder.shown[1],
              QString::fromStdString("file://" + second + "/Texte/Brief%20an%20Oma.TXT"));
    EXPECT_TRUE(dialogs.boxes.empty());

    form.BitBtn3Click();
    setDialogs(nullptr);
    recorderBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("recorder"));
}

// Without a file manager on the bus the folder opens through the desktop's handler for
// folders: here one of a temporary XDG folder that writes down what xdg-open gave it.
TEST(OpenFolderEndToEnd, WithoutAFileManagerOnTheBusTheDesktopsFolderHandlerOpensTheFolder) {
    if (!g_skipReason.empty())
        GTEST_SKIP() << g_skipReason;
    if (::access("/usr/bin/xdg-open", X_OK) != 0)
        GTEST_SKIP() << "xdg-open fehlt (xdg-utils)";
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    ASSERT_NE(bus, nullptr);
    ASSERT_FALSE(bus->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")).value());

    testing::TempDir dir("korvanex-folder-handler");
    const std::string recorded = dir / "recorded";
    const std::string handler =
        dir.write("record.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + recorded + "'\n");
    ASSERT_EQ(::chmod(handler.c_str(), 0755), 0);
    dir.write("data/applications/korvanex-recorder.desktop",
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + handler +
                  " %f\nMimeType=inode/directory;\n");
    dir.write("config/mimeapps.list",
              "[Default Applications]\ninode/directory=korvanex-recorder.desktop\n");
    const std::string item = dir.write("disc/Texte/Brief an Oma.txt", "x");

    // A desktop of its own: no desktop session that would pick its own file manager.
    QByteArrayList saved;
    const QByteArrayList names = {"XDG_DATA_HOME",           "XDG_CONFIG_HOME", "XDG_DATA_DIRS",
                                  "XDG_CURRENT_DESKTOP",     "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                  "GNOME_DESKTOP_SESSION_ID"};
    for (const QByteArray& name : names)
        saved << qgetenv(name.constData());
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir / "data"));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir / "config"));
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(dir / "none"));
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        qunsetenv(name);

    setFileManager(nullptr);
    fileManager().showItem(item);
    const bool opened = waitUntil([&] { return !testing::readFile(recorded).empty(); }, 15000);
    for (int i = 0; i < names.size(); ++i) {
        if (saved[i].isEmpty())
            qunsetenv(names[i].constData());
        else
            qputenv(names[i].constData(), saved[i]);
    }
    ASSERT_TRUE(opened) << "the folder handler was not started";
    EXPECT_EQ(testing::readFile(recorded), dir / "disc/Texte" + "\n");
}

}  // namespace
}  // namespace korvanex::testing

// Starts Xvfb on a free display and a private session bus before the application exists, so
// that the program's windows and its D-Bus calls use them; both end with the program.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing |= std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0;
    pid_t xvfb = -1;
    pid_t bus = -1;
    korvanex::testing::TempDir busDir("korvanex-bus");
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        const std::optional<std::string> display = korvanex::testing::startAndReadLine(
            {"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, xvfb);
        const std::string config = busDir.write(
            "bus.conf",
            "<busconfig><type>session</type><listen>unix:dir=" + busDir.path() +
                "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow "
                "send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow "
                "own=\"*\"/></policy></busconfig>\n");
        const std::optional<std::string> address = korvanex::testing::startAndReadLine(
            {"dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"}, bus);
        if (!display) {
            korvanex::testing::g_skipReason = "Xvfb liess sich nicht starten";
        } else if (!address) {
            korvanex::testing::g_skipReason = "dbus-daemon liess sich nicht starten";
        } else {
            korvanex::testing::g_busAddress = *address;
            qputenv("DISPLAY", QByteArray(":") + QByteArray::fromStdString(*display));
            qputenv("QT_QPA_PLATFORM", "xcb");
            qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(*address));
        }
        if (!korvanex::testing::g_skipReason.empty())
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        korvanex::Application app(argc, argv, QStringLiteral("Korvanex 1.0"));
        result = RUN_ALL_TESTS();
    }
    korvanex::testing::stop(bus);
    korvanex::testing::stop(xvfb);
    return result;
}

#include "open_folder_end_to_end_test.moc"
