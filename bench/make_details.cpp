// Writes a details file beside each catalogue given, as a scan would have: one record per
// file, ZIP and member line with a size and a time made from the line's place, so that the
// benchmark collection can be searched with and without details. Not a benchmark itself.
//   make_details CATALOG...

#include <cstdio>
#include <string>
#include <string_view>

#include "catalogue/details_file.h"
#include "platform/fs/mapped_file.h"

int main(int argc, char** argv) {
    using namespace korvanex;
    for (int i = 1; i < argc; ++i) {
        MappedFile catalogue;
        if (!catalogue.open(argv[i])) {
            std::fprintf(stderr, "make_details: %s cannot be read\n", argv[i]);
            return 1;
        }
        const std::string_view bytes = catalogue.bytes();
        DiscDetails details;
        details.disc.label = "BENCH";
        details.disc.scannedAt = 1798238305;
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find("\r\n", start);
            if (end == std::string_view::npos)
                end = bytes.size();
            if (bytes[start] != 0x02) {
                details.files.push_back({start,
                                         start % 100000,
                                         (1600000000 + std::int64_t(start)) * 1000000000,
                                         bytes[start] == 0x04 ? kDetailMember : 0u,
                                         {}});
            }
            start = end + 2;
        }
        if (const std::optional<Failure> failure = writeDetailsFile(argv[i], details)) {
            std::fprintf(stderr, "make_details: %s: error %d\n", argv[i], failure->errorNumber());
            return 1;
        }
    }
    return 0;
}
