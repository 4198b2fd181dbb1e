#pragma once

#include <utility>
#include <vector>

#include "platform/drives/drive_table.h"

namespace korvanex {

// A drive table with fixed contents, for tests and tools: the drives given, sorted by letter.
class StaticDriveTable : public DriveTable {
public:
    StaticDriveTable() = default;
    explicit StaticDriveTable(std::vector<Drive> drives) { set(std::move(drives)); }

    // Replaces the table (such as "inserting" or "ejecting" a disc).
    void set(std::vector<Drive> drives);

    std::vector<Drive> drives() override { return m_drives; }

private:
    std::vector<Drive> m_drives;
};

}  // namespace korvanex
