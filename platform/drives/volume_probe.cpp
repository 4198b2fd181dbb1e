/*
 * Reads the type, label and UUID of a file system from its superblock through libblkid. The result
 * is empty when the path is neither a block device nor a regular file, cannot be opened, or gives
 * no clear answer.
 */
#include "platform/drives/volume_probe.h"

#include <blkid/blkid.h>
#include <sys/stat.h>

namespace korvanex {

std::optional<VolumeInfo> probeVolume(const std::string& path) {
    // Only devices and image files: opening a FIFO or a character device could block or act.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 ||
        !(S_ISBLK(status.st_mode) || S_ISREG(status.st_mode))) {
        return std::nullopt;
    }
    blkid_probe probe = blkid_new_probe_from_filename(path.c_str());
    if (probe == nullptr) {
        return std::nullopt;
    }
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe,
                                      BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE | BLKID_SUBLKS_UUID);
    std::optional<VolumeInfo> info;
    // Zero means exactly one file system was recognised; nothing found, conflicting signatures and
    // errors give other values.
    if (blkid_do_safeprobe(probe) == 0) {
        info.emplace();
        const char* value = nullptr;
        std::size_t length = 0;
        // A value the file system lacks leaves its field empty. The pointers belong to the probe,
        // so the strings are copied before it is freed.
        if (blkid_probe_lookup_value(probe, "TYPE", &value, &length) == 0 && value != nullptr) {
            info->type = value;
        }
        if (blkid_probe_lookup_value(probe, "LABEL", &value, &length) == 0 && value != nullptr) {
            info->label = value;
        }
        if (blkid_probe_lookup_value(probe, "UUID", &value, &length) == 0 && value != nullptr) {
            info->uuid = value;
        }
    }
    blkid_free_probe(probe);
    return info;
}

}  // namespace korvanex
