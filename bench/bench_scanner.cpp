// Scanner benchmarks over a generated tree. With KORVANEX_SCAN_DIR set, scans that folder once
// (ZIP option on when KORVANEX_SCAN_ZIP=1), prints the number of catalogue lines and exits:
// compare_scanner.sh times that mode against find.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/scanner.h"
#include "catalogue/zip_lister.h"
#include "platform/fs/posix_folder_enumerator.h"

namespace {

using namespace korvanex;

// A host whose every operation is as cheap as can be, so that only the walk is measured.
class NullHost : public ScanHost {
public:
    // Nodes are only numbers, counted from 1; no tree is kept, so treeNodeParent answers kNoNode
    // for each of them.
    TreeNode addTreeNode(TreeNode, const std::string&) override { return ++m_nodes; }
    void expandTreeNode(TreeNode) override {}
    TreeNode treeNodeParent(TreeNode) override { return kNoNode; }
    void setStatusLine(const std::string& text) override { m_statusBytes += text.size(); }
    void processPendingEvents() override {}
    void showError(const Failure&) override {}

private:
    TreeNode m_nodes = 0;
    std::size_t m_statusBytes = 0;
};

// Each scan gets a state of its own, so lines never pile up from one iteration to the next. The
// running flag is set first because a walk takes a cleared one as the order to stop.
std::size_t scanOnce(const std::string& root, bool zipOption) {
    ScanState state;
    state.running = true;
    state.zipOption = zipOption;
    NullHost host;
    PosixFolderEnumerator folders;
    DriveScanner(state, host, folders).scan("D:", root);
    return state.lines.size();
}

// A uniquely named folder, removed with all its contents on destruction. Do not copy an object:
// each copy would remove the same folder.
class TempTree {
public:
    TempTree() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvanex-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
    }
    ~TempTree() {
        // With an error code a failed removal does not throw; an exception leaving a destructor
        // would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

// folders x files empty files, in two levels of folders.
void fillTree(const std::filesystem::path& root, int folders, int files) {
    for (int f = 0; f < folders; ++f) {
        // Ten TEIL folders share one ORDNER: f = 37 gives ORDNER3/TEIL37.
        const auto dir = root / ("ORDNER" + std::to_string(f / 10)) / ("TEIL" + std::to_string(f));
        std::filesystem::create_directories(dir);
        for (int i = 0; i < files; ++i)
            std::ofstream(dir / ("DATEI" + std::to_string(i) + ".TXT"));
    }
}

void BM_ScanTree(benchmark::State& bm) {
    TempTree tree;
    fillTree(tree.root(), static_cast<int>(bm.range(0)), static_cast<int>(bm.range(1)));
    std::size_t lines = 0;
    for (auto _ : bm) {
        lines = scanOnce(tree.root().string(), false);
        benchmark::DoNotOptimize(lines);
    }
    bm.SetItemsProcessed(static_cast<std::int64_t>(bm.iterations()) * bm.range(0) * bm.range(1));
    bm.counters["lines"] = static_cast<double>(lines);
}
// Both cases have 5,000 files, in 50 folders and in 500, so the gap between their times shows what
// the folders cost.
BENCHMARK(BM_ScanTree)->Args({50, 100})->Args({500, 10})->Unit(benchmark::kMillisecond);

// Low byte first. The braces make a string of exactly two characters, so zero bytes stay in: 1024
// becomes 00 04.
std::string le16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string le32(unsigned v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}

// An archive of `members` stored members of 1 KiB each, walked header by header.
void BM_ZipWalk(benchmark::State& bm) {
    TempTree tree;
    const auto path = tree.root() / "GROSS.ZIP";
    {
        // The enclosing block closes the file before the walk starts; until then its last part may
        // still sit in the stream's buffer.
        std::ofstream out(path, std::ios::binary);
        const std::string data(1024, 'd');
        for (int i = 0; i < bm.range(0); ++i) {
            const std::string name = "ordner/datei" + std::to_string(i) + ".txt";
            // A local header of 30 bytes with method 0 (stored) and both sizes equal, then name
            // and data: the first member takes 30 + 17 + 1024 = 1071 bytes.
            out << std::string("PK\x03\x04", 4) << le16(10) << le16(0) << le16(0) << le16(0)
                << le16(0) << le32(0) << le32(data.size()) << le32(data.size()) << le16(name.size())
                << le16(0) << name << data;
        }
        // The end record, 22 bytes with all counts 0. No central directory is written, so only the
        // local headers name the members.
        out << std::string("PK\x05\x06", 4) << std::string(18, '\0');
    }
    for (auto _ : bm) {
        ScanState state;
        state.running = true;
        NullHost host;
        benchmark::DoNotOptimize(ListZipMembers("D:\\GROSS.ZIP", path.string(), state, host));
    }
    bm.SetItemsProcessed(static_cast<std::int64_t>(bm.iterations()) * bm.range(0));
}
BENCHMARK(BM_ZipWalk)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* dir = std::getenv("KORVANEX_SCAN_DIR")) {
        const char* zip = std::getenv("KORVANEX_SCAN_ZIP");
        std::printf("%zu\n", scanOnce(dir, zip && std::string(zip) == "1"));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows; one left over, such as a mistyped flag, ends
    // the program before any timing.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
