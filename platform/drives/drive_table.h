#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvanex {

// Drive types with the numbers the programs test for.
enum class DriveType : int {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

// One drive letter: where its medium is mounted here (empty: no medium), its label, and for
// network drives the mount source.
struct Drive {
    char letter = 'C';  // upper case
    DriveType type = DriveType::Unknown;
    std::string root;         // native mount point; empty when no medium is mounted
    std::string label;        // volume label as read; empty when none
    std::string networkName;  // network drives: the mount source
    // What the letter stands for, so that a drive is told from another that later took its
    // letter: an optical drive's device name, a mount's source and mount point. Empty in
    // tables that do not say; the root then stands for it.
    std::string identity = {};
    // The mount that holds the medium (its mount id); another value at the same drive is
    // another medium. 0 when no medium is mounted or the table does not say.
    int mountId = 0;
    std::string uuid = {};  // the medium's file system UUID where libblkid reads one
};

// True when `a` and `b` are the same drive of the same letter (its medium may differ).
bool isSameDrive(const Drive& a, const Drive& b);
// True when `a` and `b` are the same drive holding the same medium under the same label.
bool isSameMedium(const Drive& a, const Drive& b);

// The drive letters of this machine: C: is "/", optical drives and mounted disc images are
// CD-ROM drives, then the user-visible mounts. Built from /proc/self/mountinfo and sysfs by
// SystemDriveTable; tests inject a table of their own with setDriveTable.
class DriveTable {
public:
    virtual ~DriveTable() = default;

    // The drives present now, letters ascending.
    virtual std::vector<Drive> drives() = 0;

    // The drive of `letter` (either case), if present.
    std::optional<Drive> drive(char letter);
    // Its type; NoRootDir for a letter not in the table.
    DriveType driveType(char letter);
    // The native path of a path in the disc's form ("D:\DATEN\X.ZIP" -> root + "/DATEN/X.ZIP");
    // empty when the drive is missing or holds no medium.
    std::string nativePath(const std::string& drivePath);
    // The letter of the drive whose root holds the native folder `path` (longest root prefix);
    // 'C' when none other does.
    char letterOf(const std::string& path);
};

// The table in use: the system's unless a test installed another (not owned; nullptr resets).
DriveTable& driveTable();
void setDriveTable(DriveTable* replacement);

}  // namespace korvanex
