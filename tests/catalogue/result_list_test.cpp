#include "catalogue/result_list.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace korvanex::testing {
namespace {

using Row = std::tuple<std::uint32_t, std::string, std::string>;

std::vector<Row> rowsOf(const ResultList& list) {
    std::vector<Row> rows;
    for (std::size_t i = 0; i < list.size(); ++i) {
        rows.emplace_back(list.catalogue(i), std::string(list.name(i)),
                          std::string(list.folder(i)));
    }
    return rows;
}

// Rows come back as appended, byte for byte, whatever their folders share.
TEST(ResultList, KeepsRowsInOrderWithTheirBytes) {
    const std::vector<Row> rows{
        {0, "readme.txt", "D:\\"},
        {0, "a.txt", "D:\\DATEN\\paket.zip"},
        {0, "", "D:\\DATEN\\"},                // empty name
        {1, "b.txt", "D:\\"},                  // same folder, other catalogue
        {1, "c.txt", "D:\\DATEN\\"},           // a folder seen before, not the last one
        {2, std::string("n\0ll\xe4", 5), ""},  // NUL and a high byte; empty folder
        {3, std::string(70000, 'x'), std::string(300, 'y')},  // longer than any line kept
    };
    ResultList list;
    for (const Row& row : rows)
        list.append(std::get<0>(row), std::get<1>(row), std::get<2>(row));
    EXPECT_EQ(rowsOf(list), rows);
    EXPECT_EQ(list.folderCount(), 5u);
}

// Enough rows and names to fill several blocks of each kind.
TEST(ResultList, RowsAcrossManyBlocks) {
    ResultList list;
    const std::size_t count = 300000;
    for (std::size_t i = 0; i < count; ++i) {
        list.append(static_cast<std::uint32_t>(i % 7), "datei" + std::to_string(i) + ".h",
                    "D:\\ORDNER" + std::to_string(i / 1000) + "\\");
    }
    ASSERT_EQ(list.size(), count);
    for (std::size_t i : {std::size_t{0}, std::size_t{65535}, std::size_t{65536}, count - 1}) {
        EXPECT_EQ(list.name(i), "datei" + std::to_string(i) + ".h");
        EXPECT_EQ(list.catalogue(i), i % 7);
        EXPECT_EQ(list.folder(i), "D:\\ORDNER" + std::to_string(i / 1000) + "\\");
    }
    EXPECT_EQ(list.folderCount(), 300u);
    // Compact: the rows, their names and the folders take well under 100 bytes a row.
    EXPECT_LT(list.reservedBytes() / count, 100u);
}

TEST(ResultList, ClearGivesEverythingBackAndTheListFillsAgain) {
    ResultList list;
    for (int i = 0; i < 100000; ++i)
        list.append(0, "name" + std::to_string(i), "D:\\" + std::to_string(i % 10));
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.folderCount(), 0u);
    EXPECT_LT(list.reservedBytes(), 64u) << "no block left";
    list.append(4, "neu.txt", "D:\\0");
    EXPECT_EQ(rowsOf(list), (std::vector<Row>{{4, "neu.txt", "D:\\0"}}));
    EXPECT_EQ(list.folderCount(), 1u);
}

}  // namespace
}  // namespace korvanex::testing
