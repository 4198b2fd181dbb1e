#include "catalogue/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/result_order.h"

namespace korvanex::testing {
namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(NameOrder, ComparesAsAGermanReaderExpects) {
    struct Row {
        const char* a;
        const char* b;
        int order;  // sign of compareNames(a, b)
    };
    const Row rows[] = {
        {"modell_2", "modell_10", -1},
        {"modell_10", "modell_9", 1},
        {"x9.txt", "x10.txt", -1},
        {"x007", "x7", 0},  // leading zeros do not count
        {"x0", "x1", -1},
        {"x", "x0", -1},
        {"bild 2", "bild10", -1},    // a space before a digit
        {"_liesmich", "1.txt", -1},  // signs, then digits, then letters
        {"1.txt", "a.txt", -1},
        {"Apfel", "apfel", 0},
        {"\xC3\xA4pfel", "apfel", 0},     // ä as a (UTF-8)
        {"\xE4pfel", "\xC3\xA4pfel", 0},  // the same in Windows-1252
        {"\xC3\x84rger", "zebra", -1},
        {"\xC3\x84rger", "arg", 1},
        {"stra\xC3\x9F"
         "e",
         "strasse", 0},                 // ß as ss
        {"\xC5\x93uvre", "oeuvre", 0},  // œ as oe
        {"\xC5\x91s", "zz", 1},         // ő is no letter of the table: after the letters
        {"caf\xE9", "cafe", 0},
        {"\x80uro", "zz", 1},  // € in Windows-1252
        {"a", "a.b", -1},
        {"", "a", -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(sign(compareNames(row.a, row.b)), row.order) << row.a << " / " << row.b;
        EXPECT_EQ(sign(compareNames(row.b, row.a)), -row.order) << row.b << " / " << row.a;
    }
}

TEST(NameOrder, NumbersOfAnyLengthInOrder) {
    std::vector<std::string> names;
    for (int i : {100, 3, 20, 1000000, 0, 99, 7})
        names.push_back("teil" + std::to_string(i) + ".dat");
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return compareNames(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"teil0.dat", "teil3.dat", "teil7.dat", "teil20.dat",
                                               "teil99.dat", "teil100.dat", "teil1000000.dat"}));
}

// Rows the column holds equal keep the order found, ascending and descending.
TEST(ResultOrder, EqualRowsKeepTheFoundOrder) {
    const std::vector<std::string> names{"b10", "Apfel", "b9", "apfel", "\xC3\xA4pfel", "c"};
    auto text = [&](std::size_t r) { return std::string_view(names[r]); };
    EXPECT_EQ(orderRowsByName(names.size(), text, /*descending=*/false),
              (std::vector<std::uint32_t>{1, 3, 4, 2, 0, 5}));
    EXPECT_EQ(orderRowsByName(names.size(), text, /*descending=*/true),
              (std::vector<std::uint32_t>{5, 0, 2, 1, 3, 4}));

    // Folders shared by rows: "D:\B\" twice under two spellings of a folder.
    const std::vector<std::string> folders{"D:\\B\\", "D:\\A10\\", "D:\\A9\\", "d:\\b\\"};
    const std::vector<std::uint32_t> folderOf{0, 1, 3, 2, 0, 1};
    auto group = [&](std::size_t r) { return folderOf[r]; };
    auto folder = [&](std::size_t g) { return std::string_view(folders[g]); };
    EXPECT_EQ(orderRowsByGroup(6, group, folders.size(), folder, false),
              (std::vector<std::uint32_t>{3, 1, 5, 0, 2, 4}));
    EXPECT_EQ(orderRowsByGroup(6, group, folders.size(), folder, true),
              (std::vector<std::uint32_t>{0, 2, 4, 1, 5, 3}));

    const std::vector<std::int64_t> sizes{500, -1, 20, 500, 3};
    auto size = [&](std::size_t r) { return sizes[r]; };
    EXPECT_EQ(orderRowsByValue(5, size, false), (std::vector<std::uint32_t>{1, 4, 2, 0, 3}));
    EXPECT_EQ(orderRowsByValue(5, size, true), (std::vector<std::uint32_t>{0, 3, 2, 4, 1}));
    EXPECT_TRUE(orderRowsByName(0, text, false).empty());
}

}  // namespace
}  // namespace korvanex::testing
