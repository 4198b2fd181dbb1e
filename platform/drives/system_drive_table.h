#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/drives/drive_table.h"
#include "platform/drives/mount_table.h"
#include "platform/drives/volume_probe.h"

namespace korvanex {

// Where the system drive table reads the machine's state; tests point these at fixtures.
struct SystemPaths {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string classBlock = "/sys/class/block";  // optical drives sr0, sr1, ...
    std::string devBlock = "/sys/dev/block";      // MAJOR:MINOR -> device, for "removable"
    std::string byLabel = "/dev/disk/by-label";   // udev's label links, where udev runs
    // Probes a device or image file; probeVolume unless a test replaces it.
    std::function<std::optional<VolumeInfo>(const std::string&)> probe = probeVolume;
};

// The drive table of this machine, built anew from the mount table and sysfs at every call:
// C: the root file system; then each optical drive, with or without a medium; then every
// mounted disc image (iso9660 or udf by type, or a loop device or FUSE image file that
// libblkid identifies as such); then the user-visible mounts under /media, /run/media, /mnt
// and /home. At most C: to Z:.
class SystemDriveTable : public DriveTable {
public:
    explicit SystemDriveTable(SystemPaths paths = {});

    std::vector<Drive> drives() override;

private:
    // The probe of a mount's source, remembered per mount so that a rebuild reads each
    // superblock once.
    const std::optional<VolumeInfo>& probed(const MountEntry& mount);
    bool isDiscImage(const MountEntry& mount);
    std::string labelOf(const MountEntry& mount);
    DriveType typeOf(const MountEntry& mount) const;

    SystemPaths m_paths;
    std::map<std::string, std::optional<VolumeInfo>> m_probes;
    std::map<std::string, std::optional<VolumeInfo>> m_probesInUse;
};

}  // namespace korvanex
