// The ZIP member lister against a step-by-step transcription of its walk: the archive sits
// behind filler bytes (as in a self-extracting program), a cancel comes at the K-th event, and
// the member lines, counts, events and ending must agree. No member line may exceed the name
// buffer's 256 bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <deque>
#include <string>

#include "catalogue/zip_lister.h"
#include "fuzz/scratch_file.h"

namespace {

using namespace korvanex;

constexpr std::size_t kNameBuffer = 256;
constexpr int kMaxSearchSteps = 60000;
constexpr std::int64_t kEndRecord = 22;

class CancellingHost : public ScanHost {
public:
    CancellingHost(ScanState& state, int cancelAt) : m_state(state), m_cancelAt(cancelAt) {}
    TreeNode addTreeNode(TreeNode, const std::string&) override { return 1; }
    void expandTreeNode(TreeNode) override {}
    TreeNode treeNodeParent(TreeNode) override { return kNoNode; }
    void setStatusLine(const std::string& text) override { status = text; }
    void processPendingEvents() override {
        if (++events == m_cancelAt)
            m_state.running = false;
    }
    void showError(const Failure&) override { ++errors; }

    int events = 0;
    int errors = 0;
    std::string status;

private:
    ScanState& m_state;
    int m_cancelAt;
};

struct Walk {
    ZipWalkResult result = ZipWalkResult::Failed;
    std::deque<std::string> lines;  // front insertion, as the scan state holds them
    int events = 0;
};

std::uint32_t le(const std::string& d, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(d[at + static_cast<std::size_t>(i)]);
    return v;
}

// The walk as its description reads, on the bytes in memory.
Walk transcription(const std::string& d, int cancelAt) {
    Walk w;
    bool running = true;
    const auto events = [&] {
        if (++w.events == cancelAt)
            running = false;
    };
    const std::int64_t size = static_cast<std::int64_t>(d.size());
    std::int64_t pos = 0;
    const auto byte = [&](unsigned char& out) {
        if (pos >= size)
            return false;
        out = static_cast<unsigned char>(d[static_cast<std::size_t>(pos++)]);
        return true;
    };
    for (int steps = 0;;) {
        events();
        if (!running) {
            w.result = ZipWalkResult::Stopped;
            return w;
        }
        unsigned char b = 0;
        if (!byte(b) || ++steps > kMaxSearchSteps)
            return w;
        if (b != 0x50)
            continue;
        bool found = true;
        for (const unsigned char want : {0x4B, 0x03, 0x04}) {
            if (!byte(b))
                return w;
            if (b != want) {
                found = false;
                break;
            }
        }
        if (found)
            break;
    }
    std::uint32_t signature = 0x04034B50;
    for (;;) {
        if (signature == 0x04034B50) {
            if (size - pos < 26)
                return w;
            const std::size_t at = static_cast<std::size_t>(pos);
            const std::int64_t compressed = le(d, at + 14, 4);
            const std::int64_t nameLength = le(d, at + 22, 2);
            const std::int64_t extra = le(d, at + 24, 2);
            pos += 26;
            if (size - pos < nameLength)
                return w;
            std::string name = d.substr(static_cast<std::size_t>(pos),
                                        std::min<std::size_t>(nameLength, kNameBuffer));
            name = name.substr(0, name.find('\0'));
            // Lower case (ASCII letters only); CR and 0x1A, which would cut the line or the
            // catalogue for every reader, become "_" as every writer of lines has them.
            for (char& c : name) {
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
                else if (c == '\r' || c == '\x1a')
                    c = '_';
            }
            pos += nameLength;
            w.lines.push_front("\x04" + name);
            events();
            if (pos + extra + compressed > size - kEndRecord)
                return w;
            pos += extra + compressed;
        } else if (signature == 0x02014B50 || signature == 0x06054B50) {
            w.result = ZipWalkResult::Completed;
            return w;
        }
        if (!running) {
            w.result = ZipWalkResult::Stopped;
            return w;
        }
        if (size - pos < 4)
            return w;
        signature = le(d, static_cast<std::size_t>(pos), 4);
        pos += 4;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const testing::ScratchFile archive("lister.zip");
    FuzzedDataProvider input(data, size);
    const int cancelAt = input.ConsumeIntegralInRange<int>(0, 40);  // 0: never
    // Filler of one byte value ('P' starts false matches): a few bytes, or about as many as the
    // search may step over.
    const bool longFiller = input.ConsumeBool();
    const std::size_t filler = longFiller ? input.ConsumeIntegralInRange<std::size_t>(59990, 60003)
                                          : input.ConsumeIntegralInRange<std::size_t>(0, 63);
    const char fill =
        input.ConsumeBool() ? 'P' : static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
    const std::string bytes = std::string(filler, fill) + input.ConsumeRemainingBytesAsString();
    archive.write(bytes);

    ScanState state;
    state.running = true;
    state.zipOption = true;
    CancellingHost host(state, cancelAt);
    std::int32_t listed = -1;
    const ZipWalkResult result = ListZipMembers("D:\\A.ZIP", archive.path(), state, host, &listed);
    const Walk expected = transcription(bytes, cancelAt);

    testing::check(host.errors == 0);
    testing::check(result == expected.result);
    testing::check(host.events == expected.events);
    testing::check(state.lines == expected.lines);
    testing::check(listed == static_cast<std::int32_t>(expected.lines.size()));
    testing::check(state.foundFiles == listed);
    for (const std::string& line : state.lines)
        testing::check(line.size() <= 1 + kNameBuffer);
    if (listed > 0)
        testing::check(host.status == std::to_string(listed) + " Datei(en) gefunden");
    return 0;
}
