/*
 * Maps between drive letters and native paths, and compares drive entries. The lookups in
 * DriveTable all work on the list from drives(), which the derived table supplies; driveType and
 * nativePath go through drive(). Callers reach the table through driveTable(), which prefers an
 * installed replacement.
 */
#include "platform/drives/drive_table.h"

#include <algorithm>

#include "platform/drives/static_drive_table.h"
#include "platform/drives/system_drive_table.h"
#include "platform/text/ascii_case.h"

namespace korvanex {

namespace {

DriveTable* g_replacement = nullptr;

}  // namespace

bool isSameDrive(const Drive& a, const Drive& b) {
    if (a.letter != b.letter || a.type != b.type || a.identity != b.identity) {
        return false;
    }
    // With an identity, the same drive may have another root, as after a change of disc; without
    // one, the root is all that tells two drives apart.
    return !a.identity.empty() || a.root == b.root;
}

bool isSameMedium(const Drive& a, const Drive& b) {
    return isSameDrive(a, b) && a.root == b.root && a.label == b.label && a.mountId == b.mountId &&
           a.networkName == b.networkName;
}

std::optional<Drive> DriveTable::drive(char letter) {
    for (Drive& drive : drives()) {
        if (drive.letter == asciiUpper(letter)) {
            return std::move(drive);
        }
    }
    return std::nullopt;
}

DriveType DriveTable::driveType(char letter) {
    const std::optional<Drive> found = drive(letter);
    return found ? found->type : DriveType::NoRootDir;
}

std::string DriveTable::nativePath(const std::string& drivePath) {
    if (drivePath.size() < 2 || drivePath[1] != ':') {
        return {};
    }
    const std::optional<Drive> found = drive(drivePath[0]);
    if (!found || found->root.empty()) {
        return {};
    }
    // With the root "/media/cd/", "D:\A\B.TXT" becomes "/media/cd/A/B.TXT", and "D:" alone gives
    // "/media/cd".
    std::string rest = drivePath.substr(2);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    std::string root = found->root;
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    if (rest.empty()) {
        return root;
    }
    // Cleared so that the root directory and "/A" join to "/A", not "//A".
    if (root == "/") {
        root.clear();
    }
    if (rest.front() != '/') {
        rest.insert(rest.begin(), '/');
    }
    return root + rest;
}

char DriveTable::letterOf(const std::string& path) {
    char best = 'C';
    std::size_t bestLength = 0;
    for (const Drive& drive : drives()) {
        std::string root = drive.root;
        while (root.size() > 1 && root.back() == '/') {
            root.pop_back();
        }
        if (root.empty() || root.size() <= bestLength) {
            continue;
        }
        // The match must end at a path separator: "/media/cd" covers "/media/cd/A" but not
        // "/media/cd2". The longest root wins, and 'C' remains when none fits.
        const bool below = path.compare(0, root.size(), root) == 0 &&
                           (path.size() == root.size() || path[root.size()] == '/' || root == "/");
        if (below) {
            best = drive.letter;
            bestLength = root.size();
        }
    }
    return best;
}

void StaticDriveTable::set(std::vector<Drive> drives) {
    for (Drive& drive : drives) {
        drive.letter = asciiUpper(drive.letter);
    }
    // Stable, so entries with the same letter keep their order and drive() finds the one given
    // first.
    std::stable_sort(drives.begin(), drives.end(),
                     [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    m_drives = std::move(drives);
}

DriveTable& driveTable() {
    if (g_replacement != nullptr) {
        return *g_replacement;
    }
    // Built on the first call that finds no replacement installed.
    static SystemDriveTable system;
    return system;
}

void setDriveTable(DriveTable* replacement) {
    g_replacement = replacement;
}

}  // namespace korvanex
