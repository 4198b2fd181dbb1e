#include "catalogue/checksum_pass.h"

#include <cerrno>
#include <vector>

#include "catalogue/sha256.h"
#include "platform/fs/read_file.h"

namespace korvanex {

namespace {

// Large enough that the hash runs at memory speed, small enough that a cancel and the progress
// display follow within a few milliseconds.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;

}  // namespace

void takeChecksums(ScanState& state, ScanHost& host) {
    if (state.sources.size() != state.details.size())
        return;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < state.details.size(); ++i) {
        if (!state.sources[i].nativePath.empty() && state.details[i].size != kUnknownSize)
            total += state.details[i].size;
    }

    std::uint64_t done = 0;
    host.checksumProgress(done, total);
    host.processPendingEvents();
    std::vector<char> buffer(kPieceSize);
    Sha256 hash;
    // The walk put every line in front, so its first file is the last entry.
    for (std::size_t i = state.details.size(); i-- > 0;) {
        if (!state.running)
            return;
        const std::string path = state.sources[i].nativePath;
        if (path.empty())
            continue;
        ReadFile file;
        const int opened = file.openRegular(path);
        if (opened == 0)
            file.adviseSequential();
        bool whole = opened == 0;
        if (opened == ELOOP || opened == EINVAL)
            continue;  // a link or a special file has no content of its own to check
        while (whole) {
            const long n = file.read(buffer.data(), buffer.size());
            if (n == 0)
                break;
            if (n < 0) {
                whole = false;
                break;
            }
            hash.add(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
            done += static_cast<std::uint64_t>(n);
            host.checksumProgress(done, total);
            host.processPendingEvents();
            if (!state.running)
                return;  // a cancel may have emptied the state: nothing more is touched
        }
        FileDetails& details = state.details[i];
        if (whole) {
            details.sha256 = hash.finish();
            details.flags |= kDetailHasChecksum;
        } else {
            hash.finish();
            details.flags |= kDetailUnreadable;
            state.unreadable.push_back(state.sources[i].discPath);
        }
    }
}

}  // namespace korvanex
