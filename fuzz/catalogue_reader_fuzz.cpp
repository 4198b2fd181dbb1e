// The catalogue reader against a plain reading of the line rules: the same rows in the same
// order, with the ZIP flag on and off, the matching options and folder names, and a stop at the
// K-th row.
// Built twice: as the program has it, and with a tiny block size and line limit
// (KORVANEX_READER_BLOCK_SIZE, KORVANEX_READER_LINE_LIMIT) so that short inputs cross every
// block boundary and cut long lines.

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/matcher.h"
#include "catalogue/reader.h"
#include "catalogue/search_pattern.h"
#include "fuzz/scratch_file.h"
#include "platform/text/display_text.h"
#include "support/search_recorder.h"

#ifdef KORVANEX_READER_LINE_LIMIT
constexpr std::size_t kLimit = KORVANEX_READER_LINE_LIMIT;
#else
constexpr std::size_t kLimit = korvanex::kMaxLineText;
#endif

namespace {

using namespace korvanex;

// The rules as the format states them, one line at a time: data ends at 0x1A; a line is its
// marker byte and the text up to the next CR; a LF right after that CR belongs to the line end;
// a line that starts with its CR is empty; at most kLimit bytes of a text are kept.
// Rows as "name|folder", their lines' offsets into `offsets`; at most `stopAt` rows when it is
// not 0.
// With folders: a folder line names, after its drive, each folder of its path that the previous
// folder line did not hold; one whose name (ASCII letters in lower case) matches becomes a row
// "NAME\|PARENT" at the folder line's offset.
std::vector<std::string> plainReading(const std::string& file, const SearchRequest& request,
                                      std::size_t stopAt, std::vector<std::uint64_t>& offsets) {
    const std::string& pattern = request.pattern;
    const bool zip = request.searchInZip;
    const auto matchesPattern = [&](const std::string& text, const std::string& p) {
        // A pattern also matches in its Windows-1252 form (the same bytes when ASCII).
        const std::optional<std::string> windows1252 = windows1252FromUtf8(p);
        return MatchName(text, p, request.match) ||
               (windows1252 && MatchName(text, *windows1252, request.match));
    };
    const auto matches = [&](const std::string& text) { return matchesPattern(text, pattern); };
    std::string lowered = pattern;
    for (char& c : lowered)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    const std::string data = file.substr(0, file.find('\x1a'));
    std::vector<std::string> out;
    std::string folder;
    std::string archive;
    bool haveArchive = false;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::size_t cr = data.find('\r', pos);
        const std::size_t end = cr == std::string::npos ? data.size() : cr;
        const std::string line = data.substr(pos, end - pos);
        const std::size_t start = pos;
        pos = cr == std::string::npos ? data.size() : cr + 1;
        if (cr != std::string::npos && pos < data.size() && data[pos] == '\n')
            ++pos;
        if (!line.empty()) {
            const std::string text = line.substr(1, kLimit);
            switch (line[0]) {
                case '\x02':
                    if (request.folderNames) {
                        std::vector<std::size_t> slashes;
                        for (std::size_t i = 0; i < text.size(); ++i) {
                            if (text[i] == '\\')
                                slashes.push_back(i);
                        }
                        for (std::size_t k = 1; k < slashes.size(); ++k) {
                            const std::string path = text.substr(0, slashes[k] + 1);
                            const std::string name =
                                text.substr(slashes[k - 1] + 1, slashes[k] - slashes[k - 1] - 1);
                            if (folder.compare(0, path.size(), path) == 0 || name.empty())
                                continue;
                            std::string key = name;
                            for (char& c : key)
                                c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
                            if (matchesPattern(key, lowered)) {
                                out.push_back(name + "\\|" + text.substr(0, slashes[k - 1] + 1));
                                offsets.resize(out.size(), start);
                                if (stopAt > 0 && out.size() >= stopAt)
                                    return out;
                            }
                        }
                    }
                    folder = text;
                    haveArchive = false;
                    break;
                case '\x03':
                    if (matches(text))
                        out.push_back(text + "|" + folder);
                    if (zip) {
                        archive = folder + text;
                        haveArchive = true;
                    }
                    break;
                case '\x04':
                    if (zip && matches(text))
                        out.push_back(text + "|" + (haveArchive ? archive : folder));
                    break;
                default:
                    if (matches(text))
                        out.push_back(text + "|" + folder);
                    break;
            }
        }
        offsets.resize(out.size(), start);
        if (stopAt > 0 && out.size() >= stopAt)
            break;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const testing::ScratchFile catalogue("reader.qmv");
    FuzzedDataProvider input(data, size);
    SearchRequest request;
    request.searchInZip = input.ConsumeBool();
    const auto stopAt = input.ConsumeIntegralInRange<std::size_t>(0, 12);  // 0: no stop
    request.match.ignoreCase = input.ConsumeBool();
    request.match.wholeName = input.ConsumeBool();
    request.folderNames = input.ConsumeBool();
    request.pattern = input.ConsumeRandomLengthString(24);
    const std::string file = input.ConsumeRemainingBytesAsString();
    catalogue.write(file);

    korvanex::testing::SearchRecorder host;
    host.stopAtRow = stopAt;
    const CatalogueEnd end = searchCatalogue(catalogue.path(), request, host);
    std::vector<std::uint64_t> offsets;
    const std::vector<std::string> expected = plainReading(file, request, stopAt, offsets);
    testing::check(end.errorNumber == 0);
    testing::check(host.rows == expected);
    testing::check(host.offsets == offsets);
    testing::check(end.stopped == (stopAt > 0 && expected.size() == stopAt));
    return 0;
}
