#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

#include "catalogue/catalogue_error.h"
#include "catalogue/catalogue_name.h"
#include "catalogue/disc_save.h"
#include "catalogue/format.h"
#include "catalogue/new_catalogue.h"
#include "catalogue/reread_in_place.h"
#include "catalogue/scan_details.h"
#include "catalogue/scanner.h"
#include "cli/commands.h"
#include "platform/drives/disc_identifiers.h"
#include "platform/fs/case_path.h"
#include "platform/fs/file_system.h"
#include "platform/fs/mapped_file.h"
#include "platform/fs/posix_folder_enumerator.h"
#include "platform/process/end_signals.h"
#include "platform/text/ascii_case.h"
#include "platform/text/failure_text.h"
#include "platform/text/size_text.h"
#include "platform/text/system_error_text.h"
#include "register/archive_register.h"
#include "register/known_disc.h"

namespace korvanex {

namespace {

// The scan's surroundings on a terminal: the folder tree only needs parents for the walk back
// up, the running count goes to standard error while that is a terminal, and Ctrl+C stops.
class TerminalScanHost : public ScanHost {
public:
    explicit TerminalScanHost(ScanState& state) : m_state(state), m_tty(isTerminal(/*fd=*/2)) {}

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
        if (endRequested())
            m_state.running = false;
    }

    void showError(const Failure& failure) override {
        if (m_tty && !m_status.empty())
            std::fputs("\r\033[K", stderr);
        std::fprintf(stderr, "%s\n", failureText(failure).c_str());
        if (m_tty)
            showStatus();
    }

    // "Prüfsummen: 1,2 von 4,7 GB, 85 MB/s, noch 0:55", redrawn at most ten times a second.
    void checksumProgress(std::uint64_t done, std::uint64_t total) override {
        if (!m_tty)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (done == 0) {
            m_checksumStart = now;
            std::fputc('\n', stderr);
        } else if (done < total && now - m_lastShown < std::chrono::milliseconds(100)) {
            return;
        }
        m_lastShown = now;
        const double seconds = std::chrono::duration<double>(now - m_checksumStart).count();
        m_status = checksumProgressText(done, total, seconds);
        std::fprintf(stderr, "\r\033[K%s", m_status.c_str());
        std::fflush(stderr);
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
    std::chrono::steady_clock::time_point m_checksumStart{};
};

// The identifiers of the disc mounted at `root`, when it is a mount point of a device or an
// image file; the label falls back to the folder's own name.
DiscRecord discAt(const std::string& root) {
    DiscRecord disc;
    if (const std::string source = mountedSourceOf(root); !source.empty())
        readDiscIdentifiers(source, disc);
    return disc;
}

void writeDetails(const std::string& catalog, const std::string& root, const ScanState& state) {
    if (const std::optional<Failure> failure =
            writeScanDetails(resolvePathCase(catalog), state, discAt(root)))
        throw CommandError("Kann die Details zu " + catalog +
                           " nicht schreiben: " + systemErrorText(failure->errorNumber()));
}

// The lines as the catalogue file holds them.
std::string catalogueBytes(const std::deque<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines)
        bytes.append(line).append("\r\n");
    return bytes;
}

// Walks the folder into `state`; false when Ctrl+C stopped it.
bool walk(const ScanOptions& options, const std::string& root, ScanState& state) {
    state.running = true;
    state.zipOption = options.zip;
    state.archivesOption = options.archives;
    state.checksumOption = options.checksums;
    TerminalScanHost host(state);
    PosixFolderEnumerator folders;
    try {
        DriveScanner(state, host, folders).scan(options.drive, root);
    } catch (const CatalogueError& e) {
        // A disc that went away mid-walk: no catalogue of what was read before.
        host.finish();
        throw CommandError(failureText(e));
    }
    host.finish();
    return !endRequested();
}

// --details-only: the folder must give the catalogue as it is, byte for byte; then only its
// details file is written. Unless the call says, the drive is the catalogue's own and the
// archive options are tried as the catalogue's ZIP lines suggest.
int writeDetailsOnly(ScanOptions options, const std::string& root) {
    MappedFile existing;
    if (!existing.open(resolvePathCase(options.catalog)))
        throw CommandError("Kann " + options.catalog + " nicht lesen: " + systemErrorText(errno));
    const std::string_view bytes = existing.bytes();
    if (!options.driveGiven && bytes.size() >= 3 && bytes[0] == kFolderLine && bytes[2] == ':')
        options.drive = std::string(1, bytes[1]) + ":";
    std::vector<ScanOptions> tries{options};
    if (!options.zipGiven && bytes.find(std::string("\r\n") + kZipLine) != std::string::npos) {
        tries[0].zip = true;
        tries.push_back(tries[0]);
        tries[1].archives = true;
    }
    for (const ScanOptions& attempt : tries) {
        // The checksums are taken only once the catalogue is known to match.
        ScanOptions names = attempt;
        names.checksums = false;
        ScanState state;
        if (!walk(names, root, state)) {
            std::fputs("Abgebrochen\n", stderr);
            return kExitInterrupted;
        }
        if (catalogueBytes(state.lines) != bytes)
            continue;
        if (attempt.checksums) {
            state = ScanState{};
            if (!walk(attempt, root, state) || catalogueBytes(state.lines) != bytes) {
                std::fputs("Abgebrochen\n", stderr);
                return kExitInterrupted;
            }
        }
        writeDetails(options.catalog, root, state);
        return kExitOk;
    }
    throw CommandError("Der Ordner " + options.folder + " ergibt nicht den Katalog " +
                       options.catalog +
                       " (ein anderer Datenträger, ein anderes Laufwerk oder andere Optionen?); "
                       "keine Details geschrieben");
}

// The folder the register lies in, as an absolute path: the new catalogues go beside it, as
// the windows put them beside theirs.
std::string registerFolder(const std::string& settings) {
    const std::size_t slash = settings.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : settings.substr(0, slash);
    if (settings.empty() || settings[0] != '/') {
        const std::string current = currentFolder();
        folder = folder.empty() ? current : (current == "/" ? "" : current) + "/" + folder;
    }
    return folder.empty() ? std::string("/") : folder;
}

// --register: saves the scan as a new entry, or with --again over the catalogue of the entry
// that holds the disc already. Names and the register are checked before the walk, so that no
// time is lost on a scan that could not be saved.
int scanAndRegister(const ScanOptions& options, const std::string& root) {
    const ArchiveRegister archive(options.settings);
    std::vector<RegisterEntry> entries;
    try {
        entries = archive.LoadArchiveRegister();
        archive.checkCanAddEntry();  // a register that cannot hand out a number refuses now
    } catch (const RegisterError& e) {
        throw CommandError(failureText(e));
    }
    const DiscRecord disc = discAt(root);
    const std::optional<RegisterEntry> known =
        findKnownDisc(entries, VolumeIdentity{disc.label, disc.uuid});
    if (known && !options.again && !options.asNew) {
        std::fprintf(stderr, "Diese CD ist schon erfasst als »%s«.\n", known->Description.c_str());
        return kExitKnownDisc;
    }
    if (options.again && !known)
        throw CommandError("Diese CD ist noch nicht erfasst");

    const std::string& description = options.catalog;
    std::string file;
    if (!options.again) {
        if (descriptionReadsEmpty(description))
            throw CommandError(failureText(Failure(FailureKind::EmptyDescription)));
        if (!descriptionNamesAFile(description))
            throw CommandError(failureText(Failure(FailureKind::NotAFileName, {}, 0, description)));
        file = catalogueFileName(registerFolder(options.settings), description);
        if (pathExists(file))
            throw CommandError("Die Datei " + file + " existiert bereits");
        if (!registerHoldsPath(toUpperAscii(file)))
            throw CommandError("Der Pfad " + file + " passt nicht in das Register");
    }

    ScanState state;
    if (!walk(options, root, state)) {
        std::fputs("Abgebrochen\n", stderr);
        return kExitInterrupted;
    }

    RegisterEntry saved;
    std::optional<Failure> detailsFailure;
    std::string catalogue;
    try {
        if (options.again) {
            saved = *known;
            catalogue = resolvePathCase(known->CatalogPath);
            detailsFailure = saveDiscAgain(archive, *known, state, disc, resolvePathCase);
        } else {
            // The names were checked before the walk; one taken meanwhile is refused, not
            // asked about.
            auto refuse = [](const std::string& refused, const Failure&) -> OtherName {
                throw CommandError(pathExists(refused)
                                       ? "Die Datei " + refused + " existiert bereits"
                                       : "Kann " + refused + " nicht anlegen");
            };
            const std::optional<SavedDisc> made = saveReadDisc(
                archive, registerFolder(options.settings),
                ReadDisc{state, description, VolumeIdentity{disc.label, disc.uuid}, disc}, refuse);
            catalogue = made->nativePath;
            detailsFailure = made->detailsFailure;
            saved = {description, std::to_string(made->number), made->registeredPath, {}};
        }
    } catch (const CatalogueError& e) {
        throw CommandError("Kann nicht nach " + (catalogue.empty() ? file : catalogue) +
                           " schreiben: " + failureText(e));
    } catch (const RegisterError& e) {
        throw CommandError(failureText(e));
    }
    // The entry as "register list" shows it.
    printRow(saved.NumberText, saved.Description, saved.CatalogPath);
    std::fflush(stdout);
    // The command line's own words for it: the catalogue stands, only its details are missing.
    if (detailsFailure)
        throw CommandError("Kann die Details zu " + detailsFailure->path() +
                           " nicht schreiben: " + systemErrorText(detailsFailure->errorNumber()));
    return kExitOk;
}

}  // namespace

int runScan(const ScanOptions& options) {
    if (fileKind(options.folder) != FileKind::Folder)
        throw CommandError("Ordner " + options.folder + " nicht gefunden");
    const std::string root = resolvePathCase(options.folder);
    if (options.registerIt)
        return scanAndRegister(options, root);
    // Checked before the walk so that no time is lost; names that differ only in letter case
    // count as the same file, as everywhere else in the program.
    const std::string alreadyThere = "Die Datei " + options.catalog + " existiert bereits";
    if (options.detailsOnly && fileKind(options.catalog) != FileKind::File)
        throw CommandError("Katalog " + options.catalog + " nicht gefunden");
    if (!options.detailsOnly && pathExists(options.catalog))
        throw CommandError(alreadyThere);

    if (options.detailsOnly)
        return writeDetailsOnly(options, root);
    ScanState state;
    if (!walk(options, root, state)) {
        std::fputs("Abgebrochen\n", stderr);
        return kExitInterrupted;
    }

    NewCatalogueFile catalogue;
    try {
        catalogue.create(options.catalog);
    } catch (const CatalogueError& e) {
        if (e.errorNumber() == EEXIST)
            throw CommandError(alreadyThere);
        throw CommandError(failureText(e));
    }
    try {
        catalogue.write(state.lines);
    } catch (const CatalogueError& e) {
        throw CommandError("Kann nicht nach " + options.catalog + " schreiben: " + failureText(e));
    }
    writeDetails(options.catalog, root, state);
    return kExitOk;
}

}  // namespace korvanex
