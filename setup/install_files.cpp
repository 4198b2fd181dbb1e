/*
 * Copies the rows of the install table into a target folder, and creates such a folder level by
 * level from its text. The two jobs share no state, and the chain has to exist before files can be
 * written into it. Failures are collected in a bool, so a caller learns that something failed but
 * not which row or level.
 */
#include "setup/install_files.h"

#include "platform/fs/case_path.h"
#include "platform/install/folder_create.h"
#include "platform/install/lz_expand.h"

namespace korvanex {

namespace {

// One row; returns false when it failed. Moves the display on once the contents are written.
bool installRow(const InstallRow& row, ProgressDisplay& progress, const std::string& sourcePath,
                const std::string& targetPath) {
    const ExpandedFile expanded = expandFile(resolvePathCase(sourcePath), targetPath, row.program);
    // Written contents and a complete row are separate results: the display can move on for a row
    // that still returns false.
    if (expanded.contentsWritten)
        progress.setPosition(progress.position() + row.weight);
    return expanded.complete;
}

}  // namespace

bool installFiles(ProgressDisplay& progress, const std::string& sourceFolder,
                  const std::string& targetFolder) {
    bool result = true;
    progress.setPosition(0);
    // Clears the old maximum before the weights are added up; 94, 2 and 2 give 98.
    progress.setMaximum(0);
    for (const InstallRow& row : kInstallTable)
        progress.setMaximum(progress.maximum() + row.weight);
    for (const InstallRow& row : kInstallTable) {
        if (!installRow(row, progress, sourceFolder + row.sourceName,
                        targetFolder + row.targetName))
            result = false;
    }
    return result;
}

std::string resolveFolderText(const std::string& text, const std::string& driveRoot) {
    if (!text.empty() && text[0] == '/')
        return text;
    if (driveRoot.empty())
        return text;
    if (driveRoot.back() == '/')
        return driveRoot + text;
    return driveRoot + "/" + text;
}

bool createFolderChain(const std::string& text, const std::string& driveRoot) {
    std::string path = resolveFolderText(text, driveRoot);
    if (path.empty() || path[0] != '/')
        return false;
    if (path.back() != '/')
        path += '/';
    std::string root = "/";
    std::string rest = path.substr(1);
    bool result = true;
    std::size_t slash;
    // For "/a/b/" this creates "/a/" and then "/a/b/", so a parent exists before its child. The
    // slash appended above makes the last level count too.
    while (result && (slash = rest.find('/')) != std::string::npos) {
        root += rest.substr(0, slash + 1);
        rest.erase(0, slash + 1);
        const unsigned code = createFolder(root);
        if (code != 0 && code != kErrorAlreadyExists)
            result = false;
    }
    return result;
}

}  // namespace korvanex
