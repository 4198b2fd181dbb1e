// The catalogue reader against a plain reading of the line rules: the same rows in the same
// order, the same number of lines seen, with the ZIP flag on and off and a stop after line K.
// Built twice: as the program has it, and with a tiny block size and line limit
// (KORVANEX_READER_BLOCK_SIZE, KORVANEX_READER_LINE_LIMIT) so that short inputs cross every
// block boundary and cut long lines.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <utility>
#include <vector>

#include "catalogue/matcher.h"
#include "catalogue/reader.h"
#include "catalogue/search_pattern.h"
#include "fuzz/scratch_file.h"

#ifdef KORVANEX_READER_LINE_LIMIT
constexpr std::size_t kLimit = KORVANEX_READER_LINE_LIMIT;
#else
constexpr std::size_t kLimit = korvanex::kMaxLineText;
#endif

namespace {

using namespace korvanex;
using Rows = std::vector<std::pair<std::string, std::string>>;

class RecordingHost : public SearchHost {
public:
    explicit RecordingHost(int stopAfter) : m_stopAfter(stopAfter) {}
    void processPendingEvents() override { ++lines; }
    bool stopRequested() override { return m_stopAfter > 0 && lines >= m_stopAfter; }
    void addResultRow(std::string_view name, std::string_view folder) override {
        rows.emplace_back(std::string(name), std::string(folder));
    }
    void showReadError(const std::string&) override { ++errors; }

    int lines = 0;
    int errors = 0;
    Rows rows;

private:
    int m_stopAfter;
};

struct Reading {
    Rows rows;
    int lines = 0;
};

// The rules as the format states them, one line at a time: data ends at 0x1A; a line is its
// marker byte and the text up to the next CR; a LF right after that CR belongs to the line end;
// a line that starts with its CR is empty; at most kLimit bytes of a text are kept.
Reading plainReading(const std::string& file, const std::string& pattern, bool zip, int stopAfter) {
    const SearchPattern forms(pattern);
    const auto matches = [&](const std::string& text) {
        return MatchName(text, pattern) ||
               (forms.windows1252() && MatchName(text, forms.windows1252()->text()));
    };
    const std::string data = file.substr(0, file.find('\x1a'));
    Reading out;
    std::string folder;
    std::string archive;
    bool haveArchive = false;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::size_t cr = data.find('\r', pos);
        const std::size_t end = cr == std::string::npos ? data.size() : cr;
        const std::string line = data.substr(pos, end - pos);
        pos = cr == std::string::npos ? data.size() : cr + 1;
        if (cr != std::string::npos && pos < data.size() && data[pos] == '\n')
            ++pos;
        ++out.lines;
        if (!line.empty()) {
            const std::string text = line.substr(1, kLimit);
            switch (line[0]) {
                case '\x02':
                    folder = text;
                    haveArchive = false;
                    break;
                case '\x03':
                    if (matches(text))
                        out.rows.emplace_back(text, folder);
                    if (zip) {
                        archive = folder + text;
                        haveArchive = true;
                    }
                    break;
                case '\x04':
                    if (zip && matches(text))
                        out.rows.emplace_back(text, haveArchive ? archive : folder);
                    break;
                default:
                    if (matches(text))
                        out.rows.emplace_back(text, folder);
                    break;
            }
        }
        if (stopAfter > 0 && out.lines >= stopAfter)
            break;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFile catalogue("reader.qmv");
    FuzzedDataProvider input(data, size);
    SearchRequest request;
    request.searchInZip = input.ConsumeBool();
    const int stopAfter = input.ConsumeIntegralInRange<int>(0, 12);  // 0: no stop
    request.pattern = input.ConsumeRandomLengthString(24);
    const std::string file = input.ConsumeRemainingBytesAsString();
    catalogue.write(file);

    RecordingHost host(stopAfter);
    SearchCatalogue("D.qmv", catalogue.path(), request, host);
    const Reading expected = plainReading(file, request.pattern, request.searchInZip, stopAfter);
    fuzz::check(host.errors == 0);
    fuzz::check(host.lines == expected.lines);
    fuzz::check(host.rows == expected.rows);
    return 0;
}
