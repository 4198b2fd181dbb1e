#pragma once

#include <string>
#include <vector>

#include "platform/drives/system_drive_table.h"

namespace korvanex::testing {

// The real drive table of this machine, seen only below one folder, so that mounts other
// programs make on this machine meanwhile do not count. Letters are the real table's.
class DrivesBelow : public DriveTable {
public:
    explicit DrivesBelow(const std::string& folder) : m_folder(folder + "/") {}
    std::vector<Drive> drives() override {
        std::vector<Drive> mine;
        for (const Drive& drive : m_system.drives()) {
            if (drive.root.compare(0, m_folder.size(), m_folder) == 0) {
                mine.push_back(drive);
            }
        }
        return mine;
    }

private:
    std::string m_folder;
    SystemDriveTable m_system;
};

}  // namespace korvanex::testing
