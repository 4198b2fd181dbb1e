#include "catalogue/replace_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue_error.h"
#include "catalogue/catalogue_list_search.h"
#include "support/catalogue_bytes.h"
#include "support/file_size_limit.h"
#include "support/search_recorder.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using testing::TempDir;

// A disc of `count` files name0.txt ... in its root.
std::deque<std::string> disc(const std::string& name, int count) {
    std::deque<std::string> lines = {folder("D:\\")};
    for (int i = 0; i < count; ++i) {
        lines.push_back(file(name + std::to_string(i) + ".txt"));
    }
    return lines;
}

std::string bytesOf(const std::deque<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

// The names a search of the catalogue finds; `duringRun` runs at its first hit.
std::vector<std::string> search(const std::string& path, std::function<void()> duringRun = {}) {
    testing::SearchRecorder sink;
    sink.onRow = [&] {
        if (sink.rows.size() == 1 && duringRun)
            duringRun();
    };
    searchCatalogueList({{path, "CD"}}, {"*.txt"}, sink);
    EXPECT_TRUE(sink.errors.empty());
    std::vector<std::string> names;
    for (const std::string& row : sink.rows)
        names.push_back(row.substr(0, row.find('|')));
    return names;
}

TEST(ReplaceCatalogue, ReplacesTheFileWhole) {
    TempDir dir;
    const std::string path = dir.write("CD.qmv", bytesOf(disc("alt", 3)));
    replaceCatalogueFile(path, disc("neu", 2));
    EXPECT_EQ(testing::readFile(path), bytesOf(disc("neu", 2)));
    const std::string missing = dir / "NEU.qmv";
    replaceCatalogueFile(missing, disc("x", 1));
    EXPECT_EQ(testing::readFile(missing), bytesOf(disc("x", 1)));
    // Nothing of the writing is left beside them.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CD.qmv", "NEU.qmv"}));
}

// A search that has the catalogue open when it is replaced reads the old one to its end; the
// next search reads the new one.
TEST(ReplaceCatalogue, ASearchRunningMeanwhileReadsTheOldCatalogueWhole) {
    TempDir dir;
    // Large enough that the reader is still inside the file at its first hit.
    const std::string path = dir.write("CD.qmv", bytesOf(disc("alt", 20000)));
    std::vector<std::string> before =
        search(path, [&] { replaceCatalogueFile(path, disc("neu", 5)); });
    ASSERT_EQ(before.size(), 20000u);
    EXPECT_EQ(before.front(), "alt0.txt");
    EXPECT_EQ(before.back(), "alt19999.txt");
    EXPECT_EQ(search(path), (std::vector<std::string>{"neu0.txt", "neu1.txt", "neu2.txt",
                                                      "neu3.txt", "neu4.txt"}));
}

// A write that fails (as on a full disk) throws and leaves the old catalogue as it was.
TEST(ReplaceCatalogue, AFailedWriteKeepsTheOldCatalogue) {
    TempDir dir;
    const std::string old = bytesOf(disc("alt", 3));
    const std::string path = dir.write("CD.qmv", old);
    {
        testing::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.armed());
        EXPECT_THROW(replaceCatalogueFile(path, disc("neu", 1000)), CatalogueError);
    }
    EXPECT_EQ(testing::readFile(path), old);
    EXPECT_THROW(replaceCatalogueFile(dir / "fehlt/CD.qmv", disc("neu", 1)), CatalogueError);
}

}  // namespace
}  // namespace korvanex::testing
