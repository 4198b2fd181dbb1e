#include "platform/drives/media_watcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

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

MediaWatcher::MediaWatcher(Sender send, std::string mountInfoPath, bool watchUdev, QObject* parent)
    : QObject(parent),
      m_send(std::move(send)),
      m_mountInfoPath(std::move(mountInfoPath)),
      m_watchUdev(watchUdev) {}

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
    m_mounts = readMounts();
    // The mount table is always readable; a change shows as an exceptional condition
    // (POLLPRI), so a Read notifier would fire without pause.
    m_mountNotifier = std::make_unique<QSocketNotifier>(m_mountInfoFd, QSocketNotifier::Exception);
    connect(m_mountNotifier.get(), &QSocketNotifier::activated, this, &MediaWatcher::checkMounts);
    if (m_watchUdev) {
        startUdev();
    }
    return true;
}

std::set<std::string> MediaWatcher::readMounts() {
    std::string text;
    if (m_mountInfoFd >= 0 && ::lseek(m_mountInfoFd, 0, SEEK_SET) == 0) {
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(m_mountInfoFd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    std::set<std::string> mounts;
    for (const MountEntry& mount : parseMountInfo(text)) {
        // The mount id tells a new medium at the same place from the one before.
        mounts.insert(std::to_string(mount.id) + '\n' + mount.mountPoint + '\n' + mount.source);
    }
    return mounts;
}

void MediaWatcher::checkMounts() {
    std::set<std::string> now = readMounts();
    std::vector<std::uintptr_t> events;
    for (const std::string& mount : m_mounts) {
        if (now.count(mount) == 0) {
            events.push_back(kRemoval);
        }
    }
    for (const std::string& mount : now) {
        if (m_mounts.count(mount) == 0) {
            events.push_back(kArrival);
        }
    }
    m_mounts = std::move(now);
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
    const char* action = udev_device_get_action(device);
    const char* name = udev_device_get_sysname(device);
    std::uintptr_t event = 0;
    if (action != nullptr && std::strcmp(action, "add") == 0) {
        event = kArrival;
    } else if (action != nullptr && std::strcmp(action, "remove") == 0) {
        event = kRemoval;
    } else if (action != nullptr && std::strcmp(action, "change") == 0 && name != nullptr &&
               std::strncmp(name, "sr", 2) == 0) {
        // An optical drive reports media changes as "change"; ID_CDROM_MEDIA says which way.
        const char* media = udev_device_get_property_value(device, "ID_CDROM_MEDIA");
        event = media != nullptr && std::strcmp(media, "1") == 0 ? kArrival : kRemoval;
    }
    udev_device_unref(device);
    if (event != 0) {
        m_send(kDeviceChange, event);
    }
#endif
}

}  // namespace korvanex
