#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "catalogue/disc_details.h"
#include "platform/text/failure.h"

namespace korvanex {

// Opaque handle of a node in the read-CD window's folder tree; kNoNode stands for "none".
using TreeNode = std::uintptr_t;
inline constexpr TreeNode kNoNode = 0;

// The scan state that the read-CD window owns and the scanner and ZIP lister work on.
struct ScanState {
    bool running = false;            // cleared by the window's cancel: the scan's stop request
    std::int32_t foundFiles = 0;     // +1 per file line, ZIP line and member line
    TreeNode currentNode = kNoNode;  // node of the folder being walked
    std::deque<std::string> lines;   // catalogue lines (marker byte + text), first line at front
    bool zipOption = false;          // list members of archives named *.ZIP
    bool archivesOption = false;     // with zipOption: also 7z, RAR, CAB, LZH, TAR and *.zip

    // In step with the lines that are not folder lines (file, ZIP and member lines), first at
    // front: each one's size and time; after a scan with checksumOption also the SHA-256 of
    // every file that could be read. The line offsets are set when the catalogue is written.
    std::deque<FileDetails> details;
    // With checksumOption, in step with details: where each file lies here and its path in the
    // disc's form; empty for an archive member, whose content is not read.
    struct FileSource {
        std::string nativePath;
        std::string discPath;
    };
    std::deque<FileSource> sources;
    bool checksumOption = false;          // read every file once for its SHA-256
    std::vector<std::string> unreadable;  // disc paths of files that could not be read

    // Adds the details of the line just put in front of `lines`.
    void addDetails(std::uint64_t size, std::int64_t modifiedNs, std::uint32_t flags = 0,
                    FileSource source = {}) {
        details.push_front(FileDetails{0, size, modifiedNs, flags, {}});
        if (checksumOption)
            sources.push_front(std::move(source));
    }

    // Empties the lines with everything kept in step with them.
    void clearLines() {
        lines.clear();
        details.clear();
        sources.clear();
        unreadable.clear();
    }
};

// The surroundings of a scan: the window's tree, status line and event processing.
// The read-CD window, the command-line tool and tests each provide one.
class ScanHost {
public:
    virtual ~ScanHost() = default;

    // Adds a node with `text` as last child of `parent` (as last top-level node for kNoNode).
    virtual TreeNode addTreeNode(TreeNode parent, const std::string& text) = 0;
    // Expands `node` and every node below it.
    virtual void expandTreeNode(TreeNode node) = 0;
    // The parent of `node`, kNoNode for a top-level node.
    virtual TreeNode treeNodeParent(TreeNode node) = 0;
    // Replaces the text of the status line.
    virtual void setStatusLine(const std::string& text) = 0;
    // Handles pending user-interface events; called after every file and inside archives, so
    // it must be cheap when nothing is pending. May clear ScanState::running (cancel).
    virtual void processPendingEvents() = 0;
    // Shows a failure in the program's error box (the window) or on standard error, worded
    // by failureText; the scan goes on.
    virtual void showError(const Failure& failure) = 0;
    // Progress of the checksum pass after the walk: bytes read of all files' bytes. Called at
    // its start and after every piece read, each time followed by processPendingEvents.
    virtual void checksumProgress(std::uint64_t bytesDone, std::uint64_t bytesTotal) {
        (void)bytesDone;
        (void)bytesTotal;
    }
};

}  // namespace korvanex
