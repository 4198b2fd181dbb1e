// The details file reader on hostile bytes: whatever it accepts it reads in bounds, finds each
// record by its own line offset when the offsets ascend, and writes back to bytes it reads the
// same again. The disc record's text rules are checked the same way on the raw input.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue/disc_details.h"

namespace {

using namespace korvanex;

void check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    DiscRecord disc;
    if (decodeDiscRecord(bytes, disc)) {
        DiscRecord again;
        check(decodeDiscRecord(encodeDiscRecord(disc), again) && again == disc);
    }

    DetailsView view;
    if (view.parse(bytes) != DetailsState::Valid) {
        check(view.fileCount() == 0);
        return 0;
    }
    const DiscDetails details = view.all();
    check(details.files.size() == view.fileCount());

    bool ascending = true;
    for (std::size_t i = 1; i < details.files.size(); ++i) {
        if (details.files[i - 1].lineOffset >= details.files[i].lineOffset)
            ascending = false;
    }
    for (std::size_t i = 0; i < details.files.size(); ++i) {
        FileDetails found;
        const bool hit = view.findLine(details.files[i].lineOffset, found);
        check(!hit || found.lineOffset == details.files[i].lineOffset);
        if (ascending)
            check(hit && found == details.files[i]);
    }
    // Lookups in ascending order from a cursor find what the bisection finds, also for
    // offsets between and after the records; in bounds whatever the order.
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < details.files.size(); ++i) {
        for (const std::uint64_t delta : {std::uint64_t{0}, std::uint64_t{1}}) {
            const std::uint64_t offset = details.files[i].lineOffset + delta;
            FileDetails byCursor, bySearch;
            const bool hit = view.findLineFrom(cursor, offset, byCursor);
            check(cursor < details.files.size());
            if (ascending) {
                check(hit == view.findLine(offset, bySearch));
                check(!hit || byCursor == bySearch);
            }
        }
    }

    const std::string written = encodeDetails(details, view.binding());
    DetailsView reread;
    check(reread.parse(written) == DetailsState::Valid);
    check(reread.binding() == view.binding() && reread.all() == details);
    check(encodeDetails(reread.all(), reread.binding()) == written);
    return 0;
}
