/*
 * Opens the tray of an optical drive, through udisks2 over D-Bus where that answers and with an
 * ioctl on the device node where it does not. The way in is eject, which picks the first step;
 * unmounting runs on into ejectDrive, and both fall back to ejectByRequest when the service is
 * missing. The same callback is handed from step to step, and whichever step ends the chain calls
 * it. The D-Bus steps return at once and go on in reply handlers, so they need a running event
 * loop.
 */
#include "platform/drives/disc_eject.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QVariantMap>

namespace korvanex {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kBlockPrefix = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
// Milliseconds, counted for each call on its own: unmounting, reading the property and ejecting
// may each take this long.
constexpr int kTimeout = 30000;  // a tray can take its time; nothing waits for it

DiscEjector* g_replacement = nullptr;

// udisks2 is not there (or not reachable): the drive is asked directly instead.
bool serviceMissing(const QDBusError& error) {
    // A call that runs into kTimeout also ends as NoReply. Errors that udisks2 itself raises, such
    // as a busy file system, have none of these types and so do not lead to the direct request.
    return error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::NoReply ||
           error.type() == QDBusError::Disconnected || error.type() == QDBusError::NoServer ||
           error.type() == QDBusError::AccessDenied;
}

// Runs `then` with the reply of `call` when it arrives.
void whenAnswered(QDBusConnection& bus, const QDBusMessage& call, QObject* context,
                  std::function<void(const QDBusMessage&)> then) {
    // The watcher is a child of the context: when the context is destroyed first, the watcher goes
    // with it and the handler does not run.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kTimeout), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, then = std::move(then)] {
                         // Deleted later, because the watcher is still emitting its signal here
                         // and its reply is read on the next line.
                         watcher->deleteLater();
                         then(watcher->reply());
                     });
}

}  // namespace

std::string opticalDeviceOf(const Drive& drive) {
    static const std::string kPrefix = "optical:";
    // An identity shorter than the prefix compares unequal, so the substr below starts inside the
    // string or at its end: "optical:sr0" gives "sr0".
    if (drive.type != DriveType::CdRom || drive.identity.compare(0, kPrefix.size(), kPrefix) != 0) {
        return {};
    }
    return drive.identity.substr(kPrefix.size());
}

SystemDiscEjector::SystemDiscEjector(QDBusConnection bus, std::string devFolder, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_devFolder(std::move(devFolder)) {}

void SystemDiscEjector::eject(const Drive& drive, Done done) {
    const std::string device = opticalDeviceOf(drive);
    if (device.empty()) {
        done(Outcome::LeftMounted);
        return;
    }
    const QString name = QString::fromStdString(device);
    // Without a bus there is nobody to ask for an unmount, so the drive is asked directly. With
    // one, a root means a mounted medium, which has to be unmounted before the tray can open.
    if (!m_bus.isConnected()) {
        ejectByRequest(name, std::move(done));
    } else if (!drive.root.empty()) {
        unmountThenEject(name, std::move(done));
    } else {
        ejectDrive(name, std::move(done));
    }
}

void SystemDiscEjector::unmountThenEject(const QString& device, Done done) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kBlockPrefix + device, QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
        QStringLiteral("Unmount"));
    // The method takes a map of options; an empty one asks for the defaults but must be there for
    // the signature to match.
    call << QVariantMap();
    // The handler runs after this method has returned, so it holds its own copies of the device
    // name and the callback.
    whenAnswered(m_bus, call, this, [this, device, done](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
            const QDBusError error(reply);
            if (serviceMissing(error)) {
                ejectByRequest(device, done);
                return;
            }
            // Unmounted meanwhile: the tray may still open.
            if (error.name() != QStringLiteral("org.freedesktop.UDisks2.Error.NotMounted")) {
                done(Outcome::Failed);
                return;
            }
        }
        ejectDrive(device, done);
    });
}

void SystemDiscEjector::ejectDrive(const QString& device, Done done) {
    // Eject belongs to the drive object, not to the block device, so the block device's Drive
    // property is read first to learn that object's path.
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kBlockPrefix + device, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.UDisks2.Block") << QStringLiteral("Drive");
    whenAnswered(m_bus, get, this, [this, device, done](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
            if (serviceMissing(QDBusError(reply))) {
                ejectByRequest(device, done);
            } else {
                done(Outcome::Failed);
            }
            return;
        }
        // The property arrives wrapped in a variant. A reply without arguments or of another type
        // ends as an empty path and is caught below, as is "/", which stands for no drive.
        const QVariant value = reply.arguments().value(0).value<QDBusVariant>().variant();
        const QString drivePath = value.value<QDBusObjectPath>().path();
        if (drivePath.isEmpty() || drivePath == QStringLiteral("/")) {
            done(Outcome::Failed);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            kService, drivePath, QStringLiteral("org.freedesktop.UDisks2.Drive"),
            QStringLiteral("Eject"));
        call << QVariantMap();
        // The service has answered by now, so any error at this last step counts as Failed,
        // without another attempt.
        whenAnswered(m_bus, call, this, [done](const QDBusMessage& answer) {
            done(answer.type() == QDBusMessage::ErrorMessage ? Outcome::Failed : Outcome::Ejected);
        });
    });
}

void SystemDiscEjector::ejectByRequest(const QString& device, Done done) {
    // With the folder "/dev" and the device "sr0" this is "/dev/sr0".
    const std::string path = m_devFolder + "/" + device.toStdString();
    // O_NONBLOCK: an open without a medium must not wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    bool ejected = false;
    if (fd >= 0) {
        ejected = ::ioctl(fd, CDROMEJECT, 0) == 0;
        ::close(fd);
    }
    // No event loop is involved on this path: the callback has already run when this method
    // returns.
    done(ejected ? Outcome::Ejected : Outcome::Failed);
}

DiscEjector& discEjector() {
    if (g_replacement != nullptr) {
        return *g_replacement;
    }
    // Lives with the application, whose event loop carries its calls.
    static QPointer<SystemDiscEjector> system;
    // The pointer becomes null when the application deletes its children, so a later application
    // object gets a new ejector instead of a dangling one.
    if (system.isNull()) {
        system = new SystemDiscEjector(QDBusConnection::systemBus(), "/dev",
                                       QCoreApplication::instance());
    }
    return *system;
}

void setDiscEjector(DiscEjector* replacement) {
    g_replacement = replacement;
}

}  // namespace korvanex
