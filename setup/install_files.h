#pragma once

#include <cstdint>
#include <string>

namespace korvanex {

// A progress display with a maximum and a position (a progress bar of the wizard).
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual int maximum() const = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual int position() const = 0;
    virtual void setPosition(int position) = 0;
};

// One file the installer copies from its own folder into the target folder.
struct InstallRow {
    const char* sourceName;
    const char* targetName;
    std::uint16_t weight;  // progress units
    bool program;          // made executable once written
};

inline constexpr std::uint8_t kInstallRowCount = 3;
inline constexpr InstallRow kInstallTable[kInstallRowCount] = {
    {"Korvanex.ex_", "Korvanex.exe", 94, true},
    {"Hinweise.tx_", "Hinweise.txt", 2, false},
    {"Lizenz.txt", "Lizenz.txt", 2, false},
};

// Copies every row of the install table from `sourceFolder` to `targetFolder` (both ending in
// "/"), expanding compressed sources. The display's maximum becomes the sum of the weights and
// its position grows by a row's weight when that row's contents were written. A failing row
// (source missing, target not creatable, expansion or close error) makes the result false but
// does not stop the others; whatever was written stays.
bool installFiles(ProgressDisplay& progress, const std::string& sourceFolder,
                  const std::string& targetFolder);

// The folder text as a native absolute path: a text without a leading "/" lies below
// `driveRoot` (the root folder of the drive box's drive). Texts that are absolute already come
// back unchanged; with an empty drive root (no medium) so does any text.
std::string resolveFolderText(const std::string& text, const std::string& driveRoot);

// Creates the chain of folders for `text` (resolved as above) from the root down. An existing
// level passes; the first level that fails otherwise ends the chain with false, and the levels
// made before it stay. A relative text on a drive without a medium fails.
bool createFolderChain(const std::string& text, const std::string& driveRoot);

}  // namespace korvanex
