#include "catalogue/disc_check_run.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <unordered_map>

#include "catalogue/details_file.h"
#include "catalogue/format.h"
#include "catalogue/reader.h"
#include "catalogue/scanner.h"
#include "catalogue/sha256.h"
#include "platform/fs/file_system.h"
#include "platform/fs/read_file.h"

namespace korvanex {

namespace {

// Every file, ZIP and member line of a catalogue, in its order, with the offset of its line.
class LineCollector : public SearchSink {
public:
    LineCollector(std::vector<FileFacts>& files, std::vector<std::uint64_t>& offsets)
        : m_files(files), m_offsets(offsets) {}
    bool row(std::size_t, const SearchRow& row) override {
        FileFacts file;
        file.folder = row.folder;
        file.name = row.name;
        m_files.push_back(std::move(file));
        m_offsets.push_back(row.lineOffset);
        return true;
    }

private:
    std::vector<FileFacts>& m_files;
    std::vector<std::uint64_t>& m_offsets;
};

// A member's folder column is its archive's path, which never ends in a backslash.
bool isMember(const FileFacts& file) {
    return file.folder.empty() || file.folder.back() != '\\';
}

// What the walk of the folder found: the facts of each file as its catalogue line names it, and
// where it lies here.
struct FoundFiles {
    std::vector<FileFacts> files;
    std::vector<std::string> nativePaths;
};

// The scanner's surroundings during a check: no tree, no status line; a stop request ends the
// walk.
class QuietScanHost : public ScanHost {
public:
    QuietScanHost(ScanState& state, CheckProgress& progress)
        : m_state(state), m_progress(progress) {}
    TreeNode addTreeNode(TreeNode, const std::string&) override { return ++m_nodes; }
    void expandTreeNode(TreeNode) override {}
    TreeNode treeNodeParent(TreeNode) override { return kNoNode; }
    void setStatusLine(const std::string&) override {}
    void processPendingEvents() override {
        if (m_progress.stop)
            m_state.running = false;
    }
    void showError(const Failure& failure) override {
        if (!m_error)
            m_error = failure;
    }
    const std::optional<Failure>& error() const { return m_error; }

private:
    ScanState& m_state;
    CheckProgress& m_progress;
    TreeNode m_nodes = kNoNode;
    std::optional<Failure> m_error;
};

// Walks the folder as a scan walks a disc (the same folders and files, named as their catalogue
// lines name them), archives as plain files, and takes each file's size and time.
FoundFiles walkFolder(const std::string& folder, FolderEnumerator& folders, CheckProgress& progress,
                      bool forContent) {
    ScanState state;
    state.running = true;
    // Only to learn where each file lies: the content is read when the comparison asks.
    state.checksumOption = forContent;
    QuietScanHost host(state, progress);
    DriveScanner(state, host, folders).ScanFolder("D:", folder, /*folderName=*/"");
    if (const std::optional<Failure>& failure = host.error()) {
        throw CatalogueError(failure->kind(), failure->path(), failure->errorNumber(),
                             failure->value());
    }

    FoundFiles found;
    std::string folderText;
    std::size_t next = 0;  // details and sources are in step with the non-folder lines
    for (const std::string& line : state.lines) {
        if (line.empty())
            continue;
        if (line[0] == kFolderLine) {
            folderText = line.substr(1);
            continue;
        }
        const FileDetails& details = state.details[next];
        FileFacts file;
        file.folder = folderText;
        file.name = line.substr(1);
        if (details.size != kUnknownSize)
            file.size = static_cast<std::int64_t>(details.size);
        if (details.modifiedNs != kUnknownTime)
            file.mtime = details.modifiedNs / 1'000'000'000;
        found.files.push_back(std::move(file));
        found.nativePaths.push_back(forContent ? state.sources[next].nativePath : std::string());
        ++next;
    }
    return found;
}

// The content of the files found, hashed when the comparison asks for it.
class FoundContent : public CheckContent {
public:
    FoundContent(const FoundFiles& found, CheckProgress& progress)
        : m_found(found), m_progress(progress) {}

    std::optional<Checksum> checksum(std::size_t foundIndex) override {
        const std::string& path = m_found.nativePaths[foundIndex];
        ReadFile file;
        if (path.empty() || file.openRegular(path) != 0)
            return std::nullopt;
        file.adviseSequential();
        Sha256 hash;
        for (;;) {
            const auto n = file.read(m_buffer.data(), m_buffer.size());
            if (n == 0)
                return hash.finish();
            if (n < 0 || m_progress.stop)
                return std::nullopt;
            hash.add(std::string_view(m_buffer.data(), static_cast<std::size_t>(n)));
            m_progress.bytesDone += static_cast<std::uint64_t>(n);
        }
    }
    bool stopRequested() override { return m_progress.stop; }
    void fileChecked() override { ++m_progress.filesDone; }

private:
    const FoundFiles& m_found;
    CheckProgress& m_progress;
    std::vector<char> m_buffer = std::vector<char>(std::size_t{1} << 20);
};

}  // namespace

std::string checkOutcomeText(const DiscCheckReport& report, const DiscCheckRequest& request) {
    std::size_t counts[4] = {};
    for (const CheckFinding& finding : report.outcome.findings)
        ++counts[static_cast<int>(finding.kind)];
    std::string text = request.anywhere ? "Sicherung " + request.folder : std::string("CD");
    if (report.outcome.findings.empty())
        return text + " in Ordnung (" + std::to_string(report.filesRecorded) + " Dateien)";
    text += ": " + std::to_string(counts[0]) + " fehlen, " + std::to_string(counts[1]) +
            " ge\xC3\xA4ndert, " + std::to_string(counts[2]) + " unlesbar";
    if (!request.anywhere)
        text += ", " + std::to_string(counts[3]) + " neu";
    return text;
}

RecordedFiles readRecordedFiles(const std::string& catalogPath, const std::string& nativePath) {
    RecordedFiles recorded;
    std::vector<std::uint64_t> offsets;
    LineCollector collector(recorded.files, offsets);
    SearchRequest everything;
    everything.pattern = "*";
    everything.searchInZip = true;
    if (searchCatalogue(nativePath, everything, collector).errorNumber != 0)
        throw CatalogueError(FailureKind::CatalogueNotOpened, catalogPath);
    for (const FileFacts& file : recorded.files)
        recorded.member.push_back(isMember(file));

    const CatalogueDetails details = CatalogueDetails::load(nativePath);
    recorded.detailsState = details.state();
    if (!details.valid())
        return recorded;
    recorded.details = true;
    recorded.checksums = details.view().checksums();
    // Lines and records both ascend by offset: one pass pairs them.
    const DetailsView& view = details.view();
    std::size_t next = 0;
    for (std::size_t i = 0; i < recorded.files.size(); ++i) {
        while (next < view.fileCount() && view.file(next).lineOffset < offsets[i])
            ++next;
        if (next == view.fileCount())
            break;
        const FileDetails record = view.file(next);
        if (record.lineOffset != offsets[i])
            continue;
        FileFacts& file = recorded.files[i];
        if (record.size != kUnknownSize)
            file.size = static_cast<std::int64_t>(record.size);
        if (record.modifiedNs != kUnknownTime)
            file.mtime = record.modifiedNs / 1'000'000'000;
        if (record.flags & kDetailHasChecksum)
            file.checksum = record.sha256;
        file.unreadable = (record.flags & kDetailUnreadable) != 0;
    }
    return recorded;
}

DiscFiles readDiscFiles(const std::string& description, const std::string& catalogPath,
                        const std::string& nativePath) {
    DiscFiles disc;
    disc.description = description;
    disc.files = readRecordedFiles(catalogPath, nativePath).files;
    return disc;
}

}  // namespace korvanex

namespace korvanex {

namespace {

// Runs work(i) for i in [0, count) on all cores; stops handing out work once `stop` is set.
void forEachInParallel(std::size_t count, const std::atomic_bool& stop,
                       const std::function<void(std::size_t, unsigned worker)>& work) {
    const unsigned threads = std::max(
        1u, std::min<unsigned>(std::thread::hardware_concurrency(), static_cast<unsigned>(count)));
    std::atomic<std::size_t> next{0};
    const auto run = [&](unsigned worker) {
        for (std::size_t i; !stop && (i = next++) < count;)
            work(i, worker);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(run, t);
    run(0);
    for (std::thread& thread : pool)
        thread.join();
}

}  // namespace

std::vector<DiscFiles> readDiscs(const std::vector<DiscToRead>& catalogues, CheckProgress& progress,
                                 std::size_t& failed) {
    // A file can only have a copy of its size. The sizes come from the details alone, without
    // reading a catalogue, so that only the files of sizes found more than once are kept.
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::unordered_map<std::int64_t, std::uint32_t>> counted(workers);
    forEachInParallel(catalogues.size(), progress.stop, [&](std::size_t i, unsigned worker) {
        const CatalogueDetails details = CatalogueDetails::load(catalogues[i].nativePath);
        if (!details.valid())
            return;
        auto& counts = counted[worker];
        for (std::size_t r = 0; r < details.view().fileCount(); ++r) {
            const std::uint64_t size = details.view().file(r).size;
            if (size != kUnknownSize)
                ++counts[static_cast<std::int64_t>(size)];
        }
    });
    std::unordered_map<std::int64_t, std::uint32_t>& sizeCounts = counted[0];
    for (unsigned w = 1; w < workers; ++w) {
        for (const auto& [size, n] : counted[w])
            sizeCounts[size] += n;
        counted[w].clear();
    }

    std::vector<DiscFiles> discs(catalogues.size());
    std::atomic<std::size_t> failures{0};
    forEachInParallel(catalogues.size(), progress.stop, [&](std::size_t i, unsigned) {
        const DiscToRead& catalogue = catalogues[i];
        try {
            discs[i] =
                readDiscFiles(catalogue.description, catalogue.catalogPath, catalogue.nativePath);
            auto& files = discs[i].files;
            files.erase(std::remove_if(files.begin(), files.end(),
                                       [&](const FileFacts& file) {
                                           const auto it = sizeCounts.find(file.size);
                                           return it == sizeCounts.end() || it->second < 2;
                                       }),
                        files.end());
            files.shrink_to_fit();
        } catch (const CatalogueError&) {
            discs[i].description = catalogue.description;
            ++failures;
        }
        ++progress.filesDone;
    });
    failed = failures;
    return discs;
}

DiscCheckReport runDiscCheck(const DiscCheckRequest& request, FolderEnumerator& folders,
                             CheckProgress& progress) {
    RecordedFiles recorded = readRecordedFiles(request.catalogPath, request.nativeCatalog);
    // Members are checked with their archive: a changed member changes the archive's bytes.
    std::vector<FileFacts> files;
    for (std::size_t i = 0; i < recorded.files.size(); ++i) {
        if (!recorded.member[i])
            files.push_back(std::move(recorded.files[i]));
    }
    DiscCheckReport report;
    report.filesRecorded = files.size();
    report.details = recorded.details;
    report.checksums = recorded.checksums;
    progress.filesTotal = files.size();
    if (recorded.checksums) {
        std::uint64_t bytes = 0;
        for (const FileFacts& file : files)
            bytes += file.size > 0 ? static_cast<std::uint64_t>(file.size) : 0;
        progress.bytesTotal = bytes;
    }

    if (fileKind(request.folder) != FileKind::Folder)
        throw CatalogueError(FailureKind::FolderNotThere, request.folder);
    const FoundFiles found =
        walkFolder(request.folder, folders, progress, /*forContent=*/recorded.checksums);

    FoundContent content(found, progress);
    report.outcome = request.anywhere ? findAnywhere(files, found.files, content)
                                      : compareInPlace(files, found.files, content);
    if (!report.outcome.stopped && recorded.details) {
        // A details file that cannot be written loses only this record; the check stands.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        recordLastCheck(request.nativeCatalog,
                        std::chrono::duration_cast<std::chrono::seconds>(now).count(),
                        checkOutcomeText(report, request));
    }
    return report;
}

}  // namespace korvanex
