#include "platform/drives/media_watcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>

#include "platform/drives/mount_table.h"

#ifdef KORVANEX_HAVE_UDEV
#include <libudev.h>
#endif

namespace korvanex {

namespace {
constexpr unsigned kDeviceChange = 0x219;
constexpr std::uintptr_t kArrival = 0x8000;
constexpr std::uintptr_t kRemoval = 0x8004;
}  // namespace

struct MediaWatcher::Udev {
#ifdef KORVANEX_HAVE_UDEV
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    ~Udev() {
        if (monitor != nullptr) {
            udev_monitor_unref(monitor);
        }
        if (context != nullptr) {
            udev_unref(context);
        }
    }
#endif
    std::unique_ptr<QSocketNotifier> notifier;
};

MediaWatcher::MediaWatcher(Sender send, DriveTable* drives, std::string mountInfoPath,
                           bool watchUdev, QObject* parent)
    : QObject(parent),
      m_send(std::move(send)),
      m_mountInfoPath(std::move(mountInfoPath)),
      m_watchUdev(watchUdev),
      m_table(drives) {}

DriveTable& MediaWatcher::table() const {
    return m_table != nullptr ? *m_table : driveTable();
}

MediaWatcher::~MediaWatcher() {
    m_mountNotifier.reset();
    m_udev.reset();
    if (m_mountInfoFd >= 0) {
        ::close(m_mountInfoFd);
    }
}

bool MediaWatcher::start() {
    if (m_mountInfoFd >= 0) {
        return true;
    }
    m_mountInfoFd = ::open(m_mountInfoPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_mountInfoFd < 0) {
        return false;
    }
    m_drives = table().drives();
    // The mount table is always readable; a change shows as an exceptional condition
    // (POLLPRI), so a Read notifier would fire without pause.
    m_mountNotifier = std::make_unique<QSocketNotifier>(m_mountInfoFd, QSocketNotifier::Exception);
    connect(m_mountNotifier.get(), &QSocketNotifier::activated, this, &MediaWatcher::checkDrives);
    if (m_watchUdev) {
        startUdev();
    }
    return true;
}

namespace {

const Drive* withLetter(const std::vector<Drive>& drives, char letter) {
    for (const Drive& drive : drives) {
        if (drive.letter == letter) {
            return &drive;
        }
    }
    return nullptr;
}

// The messages that turn the table `before` into `now`: removals, then arrivals.
std::vector<std::uintptr_t> changesBetween(const std::vector<Drive>& before,
                                           const std::vector<Drive>& now) {
    std::vector<std::uintptr_t> removals;
    std::vector<std::uintptr_t> arrivals;
    for (const Drive& old : before) {
        const Drive* current = withLetter(now, old.letter);
        if (current == nullptr || !isSameDrive(old, *current)) {
            removals.push_back(kRemoval);  // the drive went (another may hold its letter)
        } else if (!isSameMedium(old, *current) && !old.root.empty()) {
            removals.push_back(kRemoval);  // its medium went or was exchanged
        }
    }
    for (const Drive& drive : now) {
        const Drive* old = withLetter(before, drive.letter);
        if (old == nullptr || !isSameDrive(*old, drive)) {
            arrivals.push_back(kArrival);
        } else if (!isSameMedium(*old, drive) && (!drive.root.empty() || old->root.empty())) {
            arrivals.push_back(kArrival);  // a medium came, or the label changed
        }
    }
    removals.insert(removals.end(), arrivals.begin(), arrivals.end());
    return removals;
}

}  // namespace

void MediaWatcher::checkDrives() {
    if (m_mountInfoFd >= 0) {
        // Reading the file to its end acknowledges the change, so poll waits for the next.
        char buffer[8192];
        ::lseek(m_mountInfoFd, 0, SEEK_SET);
        for (;;) {
            const ssize_t n = ::read(m_mountInfoFd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
        }
    }
    std::vector<Drive> now = table().drives();
    const std::vector<std::uintptr_t> events = changesBetween(m_drives, now);
    m_drives = std::move(now);
    // Sent after the state is up to date: a receiver may run the event loop.
    for (std::uintptr_t event : events) {
        m_send(kDeviceChange, event);
    }
}

void MediaWatcher::startUdev() {
#ifdef KORVANEX_HAVE_UDEV
    auto watch = std::make_unique<Udev>();
    watch->context = udev_new();
    if (watch->context == nullptr) {
        return;
    }
    watch->monitor = udev_monitor_new_from_netlink(watch->context, "udev");
    if (watch->monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(watch->monitor, "block", nullptr) < 0 ||
        udev_monitor_enable_receiving(watch->monitor) < 0) {
        return;
    }
    const int fd = udev_monitor_get_fd(watch->monitor);
    if (fd < 0) {
        return;
    }
    watch->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(watch->notifier.get(), &QSocketNotifier::activated, this, &MediaWatcher::readUdevEvent);
    m_udev = std::move(watch);
#endif
}

void MediaWatcher::readUdevEvent() {
#ifdef KORVANEX_HAVE_UDEV
    if (!m_udev) {
        return;
    }
    udev_device* device = udev_monitor_receive_device(m_udev->monitor);
    if (device == nullptr) {
        return;
    }
    // A device that came or went, or a medium inserted or ejected, counts only as far as it
    // changed the drive table.
    udev_device_unref(device);
    checkDrives();
#endif
}

}  // namespace korvanex
