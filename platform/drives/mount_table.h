#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvanex {

// One line of /proc/self/mountinfo, with the octal escapes (\040 and the like) undone.
struct MountEntry {
    int id = 0;
    int parentId = 0;
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;        // the mounted folder of the file system
    std::string mountPoint;  // where it is mounted
    std::string fsType;      // such as "ext4", "fuse", "fuse.sshfs"
    std::string source;      // device, image file or server name
};

// Parses the text of a mountinfo file. Lines that do not have the form are passed over.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// The mounts that are visible: where a mount point was mounted more than once, only the last
// (topmost) mount stays. Mount-table order is kept.
std::vector<MountEntry> visibleMounts(const std::vector<MountEntry>& mounts);

// Reads a whole file; empty when it cannot be read.
std::string readWholeFile(const std::string& path);

}  // namespace korvanex
