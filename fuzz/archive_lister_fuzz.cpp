// The archive lister (libarchive) on arbitrary bytes as an archive's file, with a cancel at the
// K-th event: it must end, add only member lines (each counted once, at most the name buffer's
// 256 bytes, no CR or 0x1A), complete only after a member, and after a cancel end as stopped
// without another line or status update.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "catalogue/archive_lister.h"
#include "catalogue/format.h"
#include "fuzz/scratch_file.h"

namespace {

using namespace korvanex;

constexpr std::size_t kNameBuffer = 256;

class CancellingHost : public ScanHost {
public:
    CancellingHost(ScanState& state, int cancelAt) : m_state(state), m_cancelAt(cancelAt) {}
    TreeNode addTreeNode(TreeNode, const std::string&) override { return 1; }
    void expandTreeNode(TreeNode) override {}
    TreeNode treeNodeParent(TreeNode) override { return kNoNode; }
    void setStatusLine(const std::string& text) override {
        testing::check(m_state.running);
        status = text;
    }
    void processPendingEvents() override {
        if (++events == m_cancelAt) {
            m_state.running = false;
            linesAtCancel = m_state.lines.size();
        }
    }
    void showError(const Failure&) override { ++errors; }

    int events = 0;
    int errors = 0;
    std::size_t linesAtCancel = 0;
    std::string status;

private:
    ScanState& m_state;
    int m_cancelAt;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const testing::ScratchFile archive("lister.7z");
    FuzzedDataProvider input(data, size);
    const int cancelAt = input.ConsumeIntegralInRange<int>(0, 40);  // 0: never
    archive.write(input.ConsumeRemainingBytesAsString());

    ScanState state;
    state.running = true;
    state.zipOption = true;
    state.archivesOption = true;
    CancellingHost host(state, cancelAt);
    // Small bounds keep every input quick; what they cut off ends as a failure.
    ArchiveLimits limits;
    limits.maxStreamFileBytes = 1 << 20;
    limits.maxDecodedBytes = 16 << 20;
    std::int32_t listed = -1;
    const ZipWalkResult result =
        listArchiveMembers("D:\\A.7Z", archive.path(), state, host, &listed, limits);

    testing::check(host.errors == 0);
    testing::check(listed >= 0 && state.foundFiles == listed);
    testing::check(state.lines.size() == static_cast<std::size_t>(listed));
    if (result == ZipWalkResult::Completed)
        testing::check(listed > 0);
    if (!state.running) {
        testing::check(result == ZipWalkResult::Stopped);
        testing::check(state.lines.size() == host.linesAtCancel);
    } else {
        testing::check(result != ZipWalkResult::Stopped);
    }
    for (const std::string& line : state.lines) {
        testing::check(line.size() >= 1 && line.size() <= 1 + kNameBuffer);
        testing::check(line[0] == kMemberLine);
        testing::check(line.find_first_of("\r\x1a") == std::string::npos);
    }
    if (listed > 0)
        testing::check(host.status == std::to_string(listed) + " Datei(en) gefunden");
    return 0;
}
