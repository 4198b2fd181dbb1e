/*
 * Tests ejecting a disc against a fake udisks2 service on a private bus, so no real drive is
 * needed. The ejector calls through one connection and the fake answers through another in the
 * same process, so the event loop has to turn before an answer arrives. Tests choose which member
 * fails and check the outcome and the recorded calls. Without the service, the ejector turns to a
 * device file in a temporary folder.
 */
#include "platform/drives/disc_eject.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

#include <optional>

#include "support/private_bus.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

// Handed out as the block device's drive and expected back as the path of the `Eject` call, which
// shows that the ejector follows the property.
const QString kDrivePath = QStringLiteral("/org/freedesktop/UDisks2/drives/Test_DVD");

// udisks2 as far as ejecting goes: every call is recorded as "Interface.Member path"; the
// block device's Drive property names kDrivePath; `failing` names a member that answers
// with an error.
class FakeUdisks : public QDBusVirtualObject {
public:
    QStringList calls;
    QString failing;
    QString failure = QStringLiteral("org.freedesktop.UDisks2.Error.Failed");

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Recorded before the answer is chosen, so a refused call counts too and the list shows
        // where the sequence stopped.
        calls << message.interface() + "." + message.member() + " " + message.path();
        QDBusMessage reply;
        if (message.member() == failing) {
            reply = message.createErrorReply(failure, QStringLiteral("nein"));
        } else if (message.member() == QStringLiteral("Get")) {
            // `Properties.Get` answers with a variant, so the object path is wrapped in one; a
            // bare path would have another signature.
            reply = message.createReply(QVariant::fromValue(
                QDBusVariant(QVariant::fromValue(QDBusObjectPath(kDrivePath)))));
        } else {
            reply = message.createReply();
        }
        connection.send(reply);
        return true;
    }
};

// Turns the callback into a return value. The fake service answers in this same thread, so a
// blocking wait would keep the answer from being sent. After five seconds the result stays empty,
// and the comparison fails instead of the test hanging.
std::optional<DiscEjector::Outcome> ejectAndWait(DiscEjector& ejector, const Drive& drive) {
    std::optional<DiscEjector::Outcome> outcome;
    ejector.eject(drive, [&outcome](DiscEjector::Outcome result) { outcome = result; });
    QElapsedTimer timer;
    timer.start();
    while (!outcome && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return outcome;
}

const Drive kMountedDisc{'D', DriveType::CdRom, "/media/u/DISC", "DISC", "", "optical:sr0", 40};
const Drive kEmptyDrive{'D', DriveType::CdRom, "", "", "", "optical:sr0", 0};
const Drive kImage{'E', DriveType::CdRom, "/tmp/mnt", "IMG", "", "/tmp/a.iso\n/tmp/mnt", 41};

class DiscEjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (m_bus.address().empty()) {
            GTEST_SKIP() << "dbus-daemon liess sich nicht starten";
        }
        m_service = QDBusConnection::connectToBus(QString::fromStdString(m_bus.address()),
                                                  QStringLiteral("udisks"));
        m_client = QDBusConnection::connectToBus(QString::fromStdString(m_bus.address()),
                                                 QStringLiteral("client"));
        ASSERT_TRUE(m_service.isConnected() && m_client.isConnected());
    }
    // Connection names are process-wide. Left open, they would make the next `SetUp` get back a
    // connection to this test's bus, not to its own.
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("udisks"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }
    void offerUdisks() {
        // The object is registered before the service name, so a call cannot arrive with nothing
        // there to answer. `SubPath` lets this one object answer for the block device and drive
        // paths below it.
        ASSERT_TRUE(m_service.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"),
                                                    &m_udisks, QDBusConnection::SubPath));
        ASSERT_TRUE(m_service.registerService(QStringLiteral("org.freedesktop.UDisks2")));
    }

    // Declared first and so destroyed last, after the connections that use it.
    testing::PrivateBus m_bus;
    QDBusConnection m_service{QString()};
    QDBusConnection m_client{QString()};
    FakeUdisks m_udisks;
    testing::TempDir m_dev;
};

TEST_F(DiscEjectTest, AMountedDiscIsUnmountedThenItsDriveEjected) {
    offerUdisks();
    SystemDiscEjector ejector(m_client, m_dev.path());
    EXPECT_EQ(ejectAndWait(ejector, kMountedDisc), DiscEjector::Outcome::Ejected);
    EXPECT_EQ(m_udisks.calls,
              (QStringList{
                  "org.freedesktop.UDisks2.Filesystem.Unmount "
                  "/org/freedesktop/UDisks2/block_devices/sr0",
                  "org.freedesktop.DBus.Properties.Get /org/freedesktop/UDisks2/block_devices/sr0",
                  "org.freedesktop.UDisks2.Drive.Eject " + kDrivePath}));

    m_udisks.calls.clear();
    EXPECT_EQ(ejectAndWait(ejector, kEmptyDrive), DiscEjector::Outcome::Ejected);
    EXPECT_EQ(m_udisks.calls.size(), 2)
        << "nothing to unmount: " << m_udisks.calls.join(", ").toStdString();
}

TEST_F(DiscEjectTest, RefusalsAreFailuresExceptAnUnmountThatCameFirst) {
    offerUdisks();
    SystemDiscEjector ejector(m_client, m_dev.path());
    m_udisks.failing = QStringLiteral("Unmount");  // busy: a file on the disc is open
    EXPECT_EQ(ejectAndWait(ejector, kMountedDisc), DiscEjector::Outcome::Failed);
    EXPECT_EQ(m_udisks.calls.size(), 1);

    // `Unmount` still fails, but this error means the disc is already unmounted, so the ejector
    // goes on to the drive.
    m_udisks.failure = QStringLiteral("org.freedesktop.UDisks2.Error.NotMounted");
    EXPECT_EQ(ejectAndWait(ejector, kMountedDisc), DiscEjector::Outcome::Ejected);

    m_udisks.failing = QStringLiteral("Eject");
    m_udisks.failure = QStringLiteral("org.freedesktop.UDisks2.Error.Failed");
    EXPECT_EQ(ejectAndWait(ejector, kEmptyDrive), DiscEjector::Outcome::Failed);
}

// Without udisks2 the drive itself is asked; a device that is no CD drive refuses.
TEST_F(DiscEjectTest, WithoutUdisksTheDriveIsAskedDirectly) {
    SystemDiscEjector ejector(m_client, m_dev.path());
    // The folder has no `sr0` yet: a missing device fails as well.
    EXPECT_EQ(ejectAndWait(ejector, kEmptyDrive), DiscEjector::Outcome::Failed);
    m_dev.write("sr0", "kein Laufwerk");
    EXPECT_EQ(ejectAndWait(ejector, kMountedDisc), DiscEjector::Outcome::Failed);
}

// A disc image stays mounted: nothing is asked of anyone, and the answer comes at once.
TEST_F(DiscEjectTest, ADiscImageIsLeftMounted) {
    offerUdisks();
    SystemDiscEjector ejector(m_client, m_dev.path());
    std::optional<DiscEjector::Outcome> outcome;
    ejector.eject(kImage, [&outcome](DiscEjector::Outcome result) { outcome = result; });
    // No event loop has run since the call, so the callback must have come before `eject`
    // returned.
    EXPECT_EQ(outcome, DiscEjector::Outcome::LeftMounted);
    EXPECT_TRUE(m_udisks.calls.isEmpty());
    EXPECT_EQ(opticalDeviceOf(kImage), "");
    EXPECT_EQ(opticalDeviceOf(kEmptyDrive), "sr0");
}

}  // namespace
}  // namespace korvanex::testing
