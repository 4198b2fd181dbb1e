// The result table writer against a plain RFC 4180 reading of what it wrote: every CSV row
// reads back as exactly three fields, each the name's display text, with an apostrophe in
// front exactly where a spreadsheet would take the text for a formula; the tab-separated form
// reads back as the display texts exactly.

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/result_table.h"
#include "fuzz/scratch_file.h"
#include "platform/text/display_text.h"

namespace {

using namespace korvanex;

bool startsLikeAFormula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Reads one row of fields separated by `separator` and ended by `end`; nullopt when the bytes
// are not one such row.
std::optional<std::vector<std::string>> readRow(std::string_view row, char separator,
                                                std::string_view end) {
    if (row.size() < end.size() || row.substr(row.size() - end.size()) != end)
        return std::nullopt;
    row.remove_suffix(end.size());
    std::vector<std::string> fields;
    std::size_t i = 0;
    for (;;) {
        std::string field;
        if (i < row.size() && row[i] == '"') {
            ++i;
            for (;;) {
                if (i >= row.size())
                    return std::nullopt;
                if (row[i] == '"') {
                    if (i + 1 < row.size() && row[i + 1] == '"') {
                        field.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.push_back(row[i++]);
            }
        } else {
            while (i < row.size() && row[i] != separator) {
                // An unquoted field holds nothing that would need its quotes.
                if (row[i] == '"' || row[i] == '\r' || row[i] == '\n')
                    return std::nullopt;
                field.push_back(row[i++]);
            }
        }
        fields.push_back(field);
        if (i == row.size())
            return fields;
        if (row[i] != separator)
            return std::nullopt;
        ++i;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string name = input.ConsumeRandomLengthString(300);
    const std::string description = input.ConsumeRandomLengthString(300);
    const std::string folder = input.ConsumeRemainingBytesAsString();
    const std::string fields[3] = {name, description, folder};

    std::string csvRow;
    ResultTableWriter(ResultTableWriter::Form::Csv).appendRow(csvRow, name, description, folder);
    const auto csv = readRow(csvRow, ',', "\r\n");
    testing::check(csv && csv->size() == 3);
    for (int i = 0; i < 3; ++i) {
        const std::string text = displayUtf8(fields[i]);
        const std::string& cell = (*csv)[i];
        testing::check(!startsLikeAFormula(cell));
        testing::check(cell == (startsLikeAFormula(text) ? "'" + text : text));
    }

    std::string tabRow;
    ResultTableWriter(ResultTableWriter::Form::TabSeparated)
        .appendRow(tabRow, name, description, folder);
    const auto tab = readRow(tabRow, '\t', "\n");
    testing::check(tab && tab->size() == 3);
    for (int i = 0; i < 3; ++i)
        testing::check((*tab)[i] == displayUtf8(fields[i]));
    return 0;
}
