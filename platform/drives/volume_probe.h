#pragma once

#include <optional>
#include <string>

namespace korvanex {

// What libblkid tells of a file system in a device or image file.
struct VolumeInfo {
    std::string type;       // such as "iso9660", "udf", "ext4"; empty when unknown
    std::string label;      // the volume label; empty when it has none
    std::string uuid = {};  // the file system's UUID (ISO 9660: its creation stamp); may be empty
};

// Probes the device or image file at `path` for a file system (superblocks with type and
// label and UUID, safe probe). Nothing when the file cannot be opened or holds no known file
// system. Only block devices and regular files are opened. Never waits for a medium: the caller
// probes only what is mounted.
std::optional<VolumeInfo> probeVolume(const std::string& path);

}  // namespace korvanex
