/*
 * Builds the drive list anew on each call from the mount table, sysfs and volume probes. drives()
 * goes through the mounts in passes (root, optical drives, disc images, user-visible mounts), and
 * a set of used mount ids keeps a mount claimed by an earlier pass from becoming a second drive.
 * Letters are given out only after all drives are found, by matching their identities against
 * those of the previous call. Probe results and letters live in members that drives() rewrites
 * without a lock, so calls must not overlap.
 */
#include "platform/drives/system_drive_table.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include "platform/fs/file_system.h"

namespace korvanex {

namespace {

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// True when `path` is `folder` or lies below it.
bool isAtOrBelow(const std::string& path, std::string_view folder) {
    // The character after the prefix must be a slash, so "/mnt/usb" lies below "/mnt" but "/mntx"
    // does not.
    return startsWith(path, folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// Sysfs attributes end in a newline, which would spoil comparisons such as the one with "1".
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// Names in a folder, sorted; empty when it cannot be read.
std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    // readdir gives no fixed order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// The number of an optical drive's name "sr<N>", or -1 for any other name.
int opticalNumber(const std::string& name) {
    if (name.size() < 3 || name.compare(0, 2, "sr") != 0) {
        return -1;
    }
    int number = 0;
    for (std::size_t i = 2; i < name.size(); ++i) {
        // The limit is tested before the next digit is added, so the number stays at or below
        // 1000009 and cannot overflow an int. "sr12" gives 12, "sr1a" gives -1.
        if (name[i] < '0' || name[i] > '9' || number > 100000) {
            return -1;
        }
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// udev writes blanks and other special bytes of by-label names as \xHH.
std::string decodeUdevName(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Both digits are checked first, so std::stoi cannot throw. "\x20" becomes a blank; an
        // incomplete escape is copied unchanged.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            out.push_back(static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

// True when `source` is an absolute path to an existing regular file or, with `blockDevice` set,
// to a block device. Sources such as "tmpfs" or "server:/share" fail at the first character.
bool isSourceFile(const std::string& source, bool blockDevice) {
    struct stat info {};
    if (source.empty() || source[0] != '/' || ::stat(source.c_str(), &info) != 0) {
        return false;
    }
    return blockDevice ? S_ISBLK(info.st_mode) || S_ISREG(info.st_mode) : S_ISREG(info.st_mode);
}

bool isFuse(const std::string& fsType) {
    return fsType == "fuse" || fsType == "fuseblk" || startsWith(fsType, "fuse.");
}

bool isDiscType(const std::string& fsType) {
    return fsType == "iso9660" || fsType == "udf";
}

// Mounts a user would see as a drive of their own.
bool isUserVisible(const MountEntry& mount) {
    if (mount.fsType == "autofs") {
        return false;  // a placeholder until something is mounted over it
    }
    const std::string& point = mount.mountPoint;
    // A mount exactly at one of these folders counts too, so a separate /home file system becomes
    // a drive.
    return isAtOrBelow(point, "/media") || isAtOrBelow(point, "/run/media") ||
           isAtOrBelow(point, "/mnt") || isAtOrBelow(point, "/home");
}

}  // namespace

bool canEnterFolder(const std::string& folder) {
    // access() checks with the real user and group ids, not the effective ones.
    return ::access(folder.c_str(), R_OK | X_OK) == 0;
}

SystemDriveTable::SystemDriveTable(SystemPaths paths) : m_paths(std::move(paths)) {}

// Looks first in this call's results, then in those of the previous call, and probes only when
// neither has the mount. A failed probe is stored as an empty value and is not repeated while the
// mount stays. The returned reference survives later insertions, as map nodes do not move, but
// ends when the next drives() clears the map.
const std::optional<VolumeInfo>& SystemDriveTable::probed(const MountEntry& mount) {
    // The kernel can reuse the id of a mount that is gone, so the source is part of the key.
    const std::string key = std::to_string(mount.id) + '\n' + mount.source;
    auto found = m_probesInUse.find(key);
    if (found != m_probesInUse.end()) {
        return found->second;
    }
    auto cached = m_probes.find(key);
    std::optional<VolumeInfo> info;
    if (cached != m_probes.end()) {
        info = cached->second;
    } else if (!mount.source.empty() && mount.source[0] == '/') {
        info = m_paths.probe(mount.source);
    }
    return m_probesInUse.emplace(key, std::move(info)).first->second;
}

bool SystemDriveTable::isDiscImage(const MountEntry& mount) {
    if (isDiscType(mount.fsType)) {
        return true;
    }
    // Probing reads the source itself, so it is kept to loop devices and FUSE mounts backed by a
    // regular file. A loop device holding ext4 is probed but is no disc.
    const bool loop = startsWith(mount.source, "/dev/loop");
    const bool fuseImage = isFuse(mount.fsType) && isSourceFile(mount.source, false);
    if (!loop && !fuseImage) {
        return false;
    }
    const std::optional<VolumeInfo>& info = probed(mount);
    return info && isDiscType(info->type);
}

// Tries the label in the superblock, then udev's label links, then the name of the mount folder;
// the first that yields something wins.
std::string SystemDriveTable::labelOf(const MountEntry& mount) {
    const std::optional<VolumeInfo>& info = probed(mount);
    if (info && !info->label.empty()) {
        return info->label;
    }
    if (isSourceFile(mount.source, /*blockDevice=*/true)) {
        const std::string device = resolvedPath(mount.source);
        for (const std::string& name : folderNames(m_paths.byLabel)) {
            // Both sides are resolved because the label entry is a link and the mount source may
            // be one too. Without the test for empty, a source that resolved to nothing would
            // match a link that did the same.
            if (!device.empty() && resolvedPath(m_paths.byLabel + "/" + name) == device) {
                return decodeUdevName(name);
            }
        }
    }
    // udisks mounts media at /media/USER/NAME or /run/media/USER/NAME.
    for (std::string_view base : {std::string_view("/media/"), std::string_view("/run/media/")}) {
        if (startsWith(mount.mountPoint, base)) {
            const std::string rest = mount.mountPoint.substr(base.size());
            const std::size_t slash = rest.find('/');
            // At least two levels below the base are needed: "/media/user/DISK" gives "DISK",
            // while "/media/DISK" gives no label.
            if (slash != std::string::npos && slash + 1 < rest.size()) {
                return rest.substr(rest.rfind('/') + 1);
            }
        }
    }
    return {};
}

// The file system type decides first, as network and memory mounts have no disk in sysfs to ask.
DriveType SystemDriveTable::typeOf(const MountEntry& mount) const {
    static const std::set<std::string> network = {"nfs",   "nfs4",  "cifs",      "smb3",
                                                  "smbfs", "sshfs", "fuse.sshfs"};
    if (network.count(mount.fsType) != 0) {
        return DriveType::Remote;
    }
    if (mount.fsType == "tmpfs" || mount.fsType == "ramfs") {
        return DriveType::RamDisk;
    }
    // The MAJOR:MINOR entry is a link, and the kernel follows it before applying "..", so the
    // second read below lands in the folder of the whole disk.
    const std::string device =
        m_paths.devBlock + "/" + std::to_string(mount.major) + ":" + std::to_string(mount.minor);
    std::string removable = trimmed(readWholeFile(device + "/removable"));
    if (removable.empty()) {
        // A partition: the whole disk says whether it is removable.
        removable = trimmed(readWholeFile(device + "/../removable"));
    }
    // Anything other than "1" counts as Fixed, including an attribute missing in both places.
    return removable == "1" ? DriveType::Removable : DriveType::Fixed;
}

std::vector<Drive> SystemDriveTable::drives() {
    // Starting empty means that only mounts looked at in this call are carried over to the next.
    m_probesInUse.clear();
    const std::vector<MountEntry> mounts =
        visibleMounts(parseMountInfo(readWholeFile(m_paths.mountInfo)));
    // The drives in the order in which new ones are lettered; letters come afterwards.
    std::vector<Drive> found;
    std::set<int> used;  // mount ids already taken by a drive
    // An empty canEnter function lets every mount through.
    auto enterable = [this](const MountEntry& mount) {
        return !m_paths.canEnter || m_paths.canEnter(mount.mountPoint);
    };

    // C: is listed even when the mount table has no entry for "/"; its label then stays empty and
    // its mount id 0.
    Drive rootDrive{'C', DriveType::Fixed, "/", "", "", "/", 0};
    for (const MountEntry& mount : mounts) {
        if (mount.mountPoint == "/") {
            rootDrive.label = labelOf(mount);
            rootDrive.mountId = mount.id;
            used.insert(mount.id);
        }
    }

    std::vector<std::pair<int, std::string>> optical;
    for (const std::string& name : folderNames(m_paths.classBlock)) {
        const int number = opticalNumber(name);
        if (number >= 0) {
            optical.emplace_back(number, name);
        }
    }
    // Sorting by number puts sr2 before sr10, which sorting by name would not.
    std::sort(optical.begin(), optical.end());
    for (const auto& [number, name] : optical) {
        const std::string devNumbers =
            trimmed(readWholeFile(m_paths.classBlock + "/" + name + "/dev"));
        Drive drive{'?', DriveType::CdRom, "", "", "", "optical:" + name, 0};
        for (const MountEntry& mount : mounts) {
            const std::string numbers =
                std::to_string(mount.major) + ":" + std::to_string(mount.minor);
            // The device numbers also catch a disc mounted through another name for the device,
            // whose source differs from "/dev/" plus the name.
            if (used.count(mount.id) == 0 && (mount.source == "/dev/" + name ||
                                              (!devNumbers.empty() && numbers == devNumbers))) {
                // Marked before the access test, so a disc the user cannot enter does not come
                // back as a disc image.
                used.insert(mount.id);
                // A medium mounted where this user cannot enter is no medium of theirs.
                if (enterable(mount)) {
                    drive.root = mount.mountPoint;
                    drive.label = labelOf(mount);
                    drive.mountId = mount.id;
                }
                // Only the first matching mount belongs to the optical drive; a second mount of
                // the same disc stays free for the later passes.
                break;
            }
        }
        // Added with or without a medium; without one the root stays empty.
        found.push_back(std::move(drive));
    }

    auto mountDrive = [&](const MountEntry& mount, DriveType type, std::string network) {
        // The '?' marks a drive without a letter yet. Source and mount point together form the
        // identity, so the same image mounted elsewhere is another drive.
        return Drive{'?',
                     type,
                     mount.mountPoint,
                     labelOf(mount),
                     std::move(network),
                     mount.source + '\n' + mount.mountPoint,
                     mount.id};
    };
    for (const MountEntry& mount : mounts) {
        // The used test comes first and spares claimed mounts a probe.
        if (used.count(mount.id) == 0 && isDiscImage(mount)) {
            used.insert(mount.id);
            if (enterable(mount)) {
                found.push_back(mountDrive(mount, DriveType::CdRom, ""));
            }
        }
    }
    for (const MountEntry& mount : mounts) {
        if (used.count(mount.id) != 0 || !isUserVisible(mount) || !enterable(mount)) {
            continue;
        }
        const DriveType type = typeOf(mount);
        found.push_back(
            mountDrive(mount, type, type == DriveType::Remote ? mount.source : std::string()));
    }

    // A drive seen before keeps its letter; a new one takes the lowest free letter.
    std::map<std::string, char> letters;
    std::set<char> taken = {'C'};
    // Known drives claim their letters before any new one is served. If D: was unmounted while E:
    // stays and an optical drive is added, the newcomer comes first in `found` but gets D:, and E:
    // is untouched.
    for (Drive& drive : found) {
        const auto before = m_letters.find(drive.identity);
        // insert() reports false for a letter already taken; such a drive is treated as new below.
        if (before != m_letters.end() && taken.insert(before->second).second) {
            drive.letter = before->second;
            letters[drive.identity] = drive.letter;
        }
    }
    std::vector<Drive> result = {rootDrive};
    for (Drive& drive : found) {
        if (drive.letter == '?') {
            char free = 'D';
            while (free <= 'Z' && taken.count(free) != 0) {
                ++free;
            }
            // With D: to Z: all taken, the drive is left out and no letter is remembered for it; a
            // later call can still give it one.
            if (free > 'Z') {
                continue;  // at most C: to Z:
            }
            drive.letter = free;
            taken.insert(free);
            letters[drive.identity] = free;
        }
        result.push_back(std::move(drive));
    }
    std::sort(result.begin(), result.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    // Only drives lettered in this call are kept, so an unmounted one loses its claim to its
    // letter.
    m_letters = std::move(letters);

    // The identity of each mounted medium, for finding a catalogued disc again.
    for (Drive& drive : result) {
        for (const MountEntry& mount : mounts) {
            // The mount id is the exact match; the mount point serves only when no id is known. An
            // optical drive without a medium has neither and keeps an empty UUID.
            const bool holds = drive.mountId != 0
                                   ? mount.id == drive.mountId
                                   : !drive.root.empty() && mount.mountPoint == drive.root;
            if (holds) {
                const std::optional<VolumeInfo>& info = probed(mount);
                drive.uuid = info ? info->uuid : std::string();
            }
        }
    }

    m_probes = m_probesInUse;  // forget the probes of mounts that are gone
    return result;
}

}  // namespace korvanex
