#include "catalogue/scanner.h"

#include <algorithm>
#include <vector>

#include "catalogue/archive_lister.h"
#include "catalogue/checksum_pass.h"
#include "catalogue/format.h"
#include "catalogue/zip_lister.h"
#include "platform/text/ascii_case.h"
#include "platform/text/size_text.h"

namespace korvanex {

namespace {

// One enumeration serves both passes: every entry but volume labels is asked for once, and
// each pass picks what its own mask would have delivered, so the entries are the same as with
// two enumerations. Together with asking only for the flags the passes look at (no status call
// per file), this made a scan of 50,000 files about three times faster.
constexpr std::uint32_t kBothPassesMask =
    kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive;

// The flags the passes look at; read-only never keeps an entry out of either pass.
constexpr std::uint32_t kScanLooksAt =
    kAttrHidden | kAttrSystem | kAttrVolumeLabel | kAttrDirectory;

// What the folder pass's mask (directory only) admits and walks: directories that are neither
// hidden nor system and whose name does not begin with a full stop.
bool isWalkedFolder(const DirEntry& entry) {
    if (!(entry.attributes & kAttrDirectory))
        return false;
    if (entry.attributes & (kAttrHidden | kAttrSystem))
        return false;
    return !entry.name.empty() && entry.name[0] != '.';
}

// What the file pass's mask (read-only, hidden, system, archive) admits: every non-directory.
bool isFilePassEntry(const DirEntry& entry) {
    return !(entry.attributes & kAttrDirectory);
}

// The part of the name from its last full stop on; empty without a full stop.
std::string_view extensionOf(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    return std::string_view(name).substr(dot);
}

std::string withClosing(const std::string& path, char separator) {
    if (path.empty() || path.back() == separator)
        return path;
    return path + separator;
}

}  // namespace

DriveScanner::DriveScanner(ScanState& state, ScanHost& host, FolderEnumerator& folders,
                           const ArchiveLimits& limits)
    : m_state(state),
      m_host(host),
      m_folders(folders),
      m_limits(limits),
      m_decodeBudget(limits.maxDecodedBytesPerScan) {}

void DriveScanner::scan(const std::string& drive, const std::string& nativeRoot) {
    ScanFolder(drive, nativeRoot, /*folderName=*/"");
    if (m_state.checksumOption && m_state.running)
        takeChecksums(m_state, m_host);
}

void DriveScanner::ScanFolder(const std::string& folderPath, const std::string& nativePath,
                              const std::string& folderName) {
    if (!m_state.running)
        return;

    if (!folderName.empty()) {
        m_state.currentNode = m_host.addTreeNode(m_state.currentNode, folderName);
    }

    const std::string path = withClosing(folderPath, '\\');
    // An empty native path stays empty: appending "/" would turn "no medium" into the root.
    const std::string native = withClosing(nativePath, '/');

    std::vector<DirEntry> entries;
    if (!native.empty())
        m_folders.enumerateFor(native, kBothPassesMask, kScanLooksAt | kWantSizeAndTime, entries);

    // Folder pass: subfolders before the folder's own files.
    for (const DirEntry& entry : entries) {
        if (!m_state.running)
            break;
        if (isWalkedFolder(entry))
            ScanFolder(path + entry.name, native + entry.name, entry.name);
    }

    // File pass; a folder whose pass delivers nothing gets no folder line.
    bool anyFile = false;
    for (const DirEntry& entry : entries) {
        if (!isFilePassEntry(entry))
            continue;
        anyFile = true;
        if (!m_state.running)
            break;
        if (!addFileEntry(path, native, entry))
            break;
    }
    if (anyFile && m_state.running) {
        m_state.lines.push_front(makeLine(kFolderLine, toUpperAscii(path)));
    }

    if (!folderName.empty() && m_state.running) {
        m_host.expandTreeNode(m_state.currentNode);
        m_state.currentNode = m_host.treeNodeParent(m_state.currentNode);
    }
}

ZipWalkResult DriveScanner::listOtherArchive(const std::string& displayPath,
                                             const std::string& nativePath, std::int32_t& members) {
    ArchiveLimits limits = m_limits;
    limits.maxDecodedBytes = std::min(m_limits.maxDecodedBytes, m_decodeBudget);
    std::int64_t decoded = 0;
    const ZipWalkResult result =
        listArchiveMembers(displayPath, nativePath, m_state, m_host, &members, limits, &decoded);
    m_decodeBudget -= std::min(decoded, m_decodeBudget);
    return result;
}

bool DriveScanner::addFileEntry(const std::string& folderPath, const std::string& nativePath,
                                const DirEntry& entry) {
    const std::string& name = entry.name;
    const bool zipWalk = m_state.zipOption && extensionOf(name) == ".ZIP";
    const bool otherArchive =
        !zipWalk && m_state.zipOption && m_state.archivesOption && isOtherArchiveName(name);
    if (zipWalk || otherArchive) {
        std::int32_t members = 0;
        const ZipWalkResult result =
            zipWalk
                ? ListZipMembers(folderPath + name, nativePath + name, m_state, m_host, &members)
                : listOtherArchive(folderPath + name, nativePath + name, members);
        // A cancel seen inside the walk (also one handled in its last event processing before
        // it failed) ends the pass: nothing more may be added or counted.
        if (result == ZipWalkResult::Stopped || !m_state.running)
            return false;
        const bool listed = result == ZipWalkResult::Completed || members > 0;
        m_state.lines.push_front(makeLine(listed ? kZipLine : kFileLine, toLowerAscii(name)));
    } else {
        m_state.lines.push_front(makeLine(kFileLine, toLowerAscii(name)));
    }
    m_state.addDetails(entry.size, entry.modifiedNs, /*flags=*/0,
                       {nativePath + name, folderPath + name});

    ++m_state.foundFiles;
    m_host.setStatusLine(foundFilesText(m_state.foundFiles));
    m_host.processPendingEvents();
    return true;
}

}  // namespace korvanex
