#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/search_contract.h"

namespace korvanex::testing {

// Records what a search hands on, in order, as text: "start I", "row I name|folder" and
// "failed I" (with the error number in errors). Can stop the search at a row.
class SearchRecorder : public SearchSink {
public:
    void catalogueStarted(std::size_t index) override {
        log.push_back("start " + std::to_string(index));
        if (onStart)
            onStart(index);
    }
    bool row(std::size_t index, const SearchRow& row) override {
        const std::string text = std::string(row.name) + "|" + std::string(row.folder);
        rows.push_back(text);
        offsets.push_back(row.lineOffset);
        folderRows.push_back(row.isFolder);
        log.push_back("row " + std::to_string(index) + " " + text);
        if (onRow)
            onRow();
        return stopAtRow == 0 || rows.size() < stopAtRow;
    }
    void catalogueFailed(std::size_t index, int errorNumber) override {
        log.push_back("failed " + std::to_string(index));
        errors.push_back(errorNumber);
    }

    std::vector<std::string> log;
    std::vector<std::string> rows;       // "name|folder" of every row
    std::vector<std::uint64_t> offsets;  // each row's line offset
    std::vector<bool> folderRows;        // each row's isFolder
    std::vector<int> errors;             // error numbers of the failed catalogues
    std::size_t stopAtRow = 0;           // the row call of this row (1, 2, ...) says stop
    std::function<void(std::size_t)> onStart;
    std::function<void()> onRow;
};

}  // namespace korvanex::testing
