#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/drives/drive_table.h"
#include "platform/drives/mount_table.h"
#include "platform/drives/volume_probe.h"

namespace korvanex {

// True when the calling user may list and enter `folder` (read and search permission). Another
// user's FUSE mount refuses even root.
bool canEnterFolder(const std::string& folder);

// Where the system drive table reads the machine's state; tests point these at fixtures.
struct SystemPaths {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string classBlock = "/sys/class/block";  // optical drives sr0, sr1, ...
    std::string devBlock = "/sys/dev/block";      // MAJOR:MINOR -> device, for "removable"
    std::string byLabel = "/dev/disk/by-label";   // udev's label links, where udev runs
    // Probes a device or image file; probeVolume unless a test replaces it.
    std::function<std::optional<VolumeInfo>(const std::string&)> probe = probeVolume;
    // Whether this user can enter a mount point; canEnterFolder unless a test replaces it.
    std::function<bool(const std::string&)> canEnter = canEnterFolder;
};

// The drive table of this machine, built anew from the mount table and sysfs at every call:
// C: the root file system; then each optical drive, with or without a medium; then every
// mounted disc image (iso9660 or udf by type, or a loop device or FUSE image file that
// libblkid identifies as such); then the user-visible mounts under /media, /run/media, /mnt
// and /home. Mounts the user cannot enter are left out. At most C: to Z:.
//
// Letters are handed out in that order, but a drive keeps its letter for the lifetime of the
// table: an optical drive with or without a medium, any other drive while it is mounted (the
// same mount source at the same mount point). A new drive takes the lowest free letter, so
// unmounting one image never moves another to its letter.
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
    std::map<std::string, char> m_letters;  // drive identity -> its letter
};

}  // namespace korvanex
