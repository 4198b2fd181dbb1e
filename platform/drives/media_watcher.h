#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

class QSocketNotifier;

namespace korvanex {

// Turns media changes into the device-change message (0x219 with 0x8000 for an arrival,
// 0x8004 for a removal): every mount or unmount in the mount table, and, where libudev is
// present, a medium inserted into or ejected from a drive and block devices that come or go.
// Runs on the event thread; sends nothing before start().
class MediaWatcher : public QObject {
    Q_OBJECT
public:
    // send: where each message goes (in the program: the application's hook list).
    using Sender = std::function<void(unsigned message, std::uintptr_t wParam)>;

    explicit MediaWatcher(Sender send, std::string mountInfoPath = "/proc/self/mountinfo",
                          bool watchUdev = true, QObject* parent = nullptr);
    ~MediaWatcher() override;

    // Opens the mount table (remembering its mounts as they are now) and the udev monitor.
    // False when the mount table cannot be opened; the udev monitor is optional.
    bool start();

    // Reads the mount table again and sends an arrival for every new mount and a removal for
    // every mount that is gone, one message each. Runs whenever the table's file signals a
    // change.
    void checkMounts();

private:
    std::set<std::string> readMounts();
    void startUdev();
    void readUdevEvent();

    Sender m_send;
    std::string m_mountInfoPath;
    bool m_watchUdev;
    int m_mountInfoFd = -1;
    std::set<std::string> m_mounts;
    std::unique_ptr<QSocketNotifier> m_mountNotifier;
    struct Udev;
    std::unique_ptr<Udev> m_udev;
};

}  // namespace korvanex
