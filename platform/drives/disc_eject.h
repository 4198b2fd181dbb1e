#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <string>

#include "platform/drives/drive_table.h"

namespace korvanex {

// Takes a read disc out of its drive, so that the next one can go in.
class DiscEjector {
public:
    enum class Outcome {
        Ejected,      // the optical drive was asked to open and did
        LeftMounted,  // not an optical drive (a mounted disc image): nothing was done
        Failed,       // the drive could not be unmounted or opened
    };
    using Done = std::function<void(Outcome)>;

    virtual ~DiscEjector() = default;
    // Ejects the medium of `drive`; `done` runs once, on the event thread, when it is known
    // how that went (at once for a drive that is left alone). The caller keeps waiting for the
    // drive's next medium through the media-change messages either way.
    virtual void eject(const Drive& drive, Done done) = 0;
};

// The ejector of this machine. An optical drive (/dev/srN) is unmounted and opened through
// udisks2 on the system bus (Filesystem.Unmount, then Drive.Eject), asynchronously so the
// window stays live while the tray moves; without udisks2 the drive gets the eject request
// itself (CDROMEJECT), which the kernel grants only when the medium is not mounted. Any other
// drive, a mounted disc image above all, is left mounted.
class SystemDiscEjector : public QObject, public DiscEjector {
    Q_OBJECT
public:
    // bus: where udisks2 is asked (tests give a private bus); devFolder: where srN lives.
    explicit SystemDiscEjector(QDBusConnection bus = QDBusConnection::systemBus(),
                               std::string devFolder = "/dev", QObject* parent = nullptr);

    void eject(const Drive& drive, Done done) override;

private:
    void unmountThenEject(const QString& device, Done done);
    void ejectDrive(const QString& device, Done done);
    void ejectByRequest(const QString& device, Done done);

    QDBusConnection m_bus;
    std::string m_devFolder;
};

// The device name of an optical drive ("sr0"), empty for any other drive.
std::string opticalDeviceOf(const Drive& drive);

// The ejector in use: the system's unless a test installed another (not owned; nullptr resets).
DiscEjector& discEjector();
void setDiscEjector(DiscEjector* replacement);

}  // namespace korvanex
