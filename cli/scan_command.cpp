#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

#include "catalogue/format.h"
#include "catalogue/new_catalogue.h"
#include "catalogue/scanner.h"
#include "cli/commands.h"
#include "platform/fs/case_path.h"
#include "platform/fs/file_system.h"
#include "platform/fs/posix_folder_enumerator.h"

namespace korvanex::cli {

namespace {

// The scan's surroundings on a terminal: the folder tree only needs parents for the walk back
// up, the running count goes to standard error while that is a terminal, and Ctrl+C stops.
class TerminalScanHost : public ScanHost {
public:
    explicit TerminalScanHost(ScanState& state) : m_state(state), m_tty(::isatty(2) == 1) {}

    TreeNode addTreeNode(TreeNode parent, const std::string&) override {
        m_parents.push_back(parent);
        return m_parents.size();  // handles start at 1; 0 is kNoNode
    }
    void expandTreeNode(TreeNode) override {}
    TreeNode treeNodeParent(TreeNode node) override {
        return node == kNoNode ? kNoNode : m_parents[node - 1];
    }

    void setStatusLine(const std::string& text) override {
        m_status = text;
        if (!m_tty)
            return;
        // Redrawing for every file would make the terminal the bottleneck of a large scan.
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastShown < std::chrono::milliseconds(50))
            return;
        m_lastShown = now;
        showStatus();
    }

    void processPendingEvents() override {
        if (interruptRequested())
            m_state.running = false;
    }

    void showError(const std::string& message) override {
        if (m_tty && !m_status.empty())
            std::fputs("\r\033[K", stderr);
        std::fprintf(stderr, "%s\n", message.c_str());
        if (m_tty)
            showStatus();
    }

    // Leaves the last count standing on its own line.
    void finish() {
        if (m_tty && !m_status.empty()) {
            showStatus();
            std::fputc('\n', stderr);
        }
    }

private:
    void showStatus() {
        std::fprintf(stderr, "\r%s", m_status.c_str());
        std::fflush(stderr);
    }

    ScanState& m_state;
    const bool m_tty;
    std::vector<TreeNode> m_parents;
    std::string m_status;
    std::chrono::steady_clock::time_point m_lastShown{};
};

}  // namespace

int runScan(const ScanOptions& options) {
    if (fileKind(options.folder) != FileKind::Folder)
        throw CommandError("Ordner " + options.folder + " nicht gefunden");
    const std::string root = resolvePathCase(options.folder);
    // Checked before the walk so that no time is lost; names that differ only in letter case
    // count as the same file, as everywhere else in the program.
    const std::string alreadyThere = "Die Datei " + options.catalog + " existiert bereits";
    if (pathExists(options.catalog))
        throw CommandError(alreadyThere);

    ScanState state;
    state.running = true;
    state.zipOption = options.zip;
    state.archivesOption = options.archives;
    TerminalScanHost host(state);
    PosixFolderEnumerator folders;
    try {
        DriveScanner(state, host, folders).Scan(options.drive, root);
    } catch (const CatalogueError& e) {
        // A disc that went away mid-walk: no catalogue of what was read before.
        host.finish();
        throw CommandError(e.what());
    }
    host.finish();
    if (interruptRequested()) {
        std::fputs("Abgebrochen\n", stderr);
        return kExitInterrupted;
    }

    NewCatalogueFile catalogue;
    if (const int error = catalogue.create(options.catalog); error != 0) {
        if (error == EEXIST)
            throw CommandError(alreadyThere);
        throw CommandError("Kann " + options.catalog + " nicht anlegen: " + SystemErrorText(error));
    }
    try {
        catalogue.write(state.lines);
    } catch (const CatalogueError& e) {
        throw CommandError("Kann nicht nach " + options.catalog + " schreiben: " + e.what());
    }
    return kExitOk;
}

}  // namespace korvanex::cli
