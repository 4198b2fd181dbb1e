#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives/drive_table.h"

class QSocketNotifier;

namespace korvanex {

// Turns changes of the drive table into the device-change message (0x219 with 0x8000 for an
// arrival, 0x8004 for a removal). Every mount or unmount in the mount table, and where libudev
// is present every block device event, makes it read the drive table again and compare it with
// the last one: a drive or medium that appeared sends an arrival, one that went a removal, a
// medium exchanged or relabelled both. A mount that is no drive of the table (a tmpfs
// elsewhere, another user's FUSE mount) sends nothing. Runs on the event thread; sends nothing
// before start().
class MediaWatcher : public QObject {
    Q_OBJECT
public:
    // send: where each message goes (in the program: the application's hook list).
    using Sender = std::function<void(unsigned message, std::uintptr_t wParam)>;

    // drives: the table compared (not owned); nullptr stands for driveTable() at each check.
    // mountInfoPath: the file whose changes wake the watcher.
    explicit MediaWatcher(Sender send, DriveTable* drives = nullptr,
                          std::string mountInfoPath = "/proc/self/mountinfo", bool watchUdev = true,
                          QObject* parent = nullptr);
    ~MediaWatcher() override;

    // Opens the mount table and the udev monitor and remembers the drive table as it is now.
    // False when the mount table cannot be opened; the udev monitor is optional.
    bool start();

    // Reads the drive table again and sends one message per change against the last reading:
    // removals first, then arrivals. Runs whenever the mount table or udev signals a change.
    void checkDrives();

private:
    DriveTable& table() const;
    void startUdev();
    void readUdevEvent();

    Sender m_send;
    std::string m_mountInfoPath;
    bool m_watchUdev;
    DriveTable* m_table;
    int m_mountInfoFd = -1;
    std::vector<Drive> m_drives;
    std::unique_ptr<QSocketNotifier> m_mountNotifier;
    struct Udev;
    std::unique_ptr<Udev> m_udev;
};

}  // namespace korvanex
