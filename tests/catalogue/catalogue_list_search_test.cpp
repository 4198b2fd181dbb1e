#include "catalogue/catalogue_list_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/catalogue_bytes.h"
#include "support/search_recorder.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

// A disc with a file in the root and a ZIP with a member in a folder.
const std::string kDisc =
    catalogueBytes({folder("D:\\"), file("eins.txt"), folder("D:\\DATEN\\"), zip("paket.zip"),
                    member("bilder/zwei.txt"), file("drei.bmp")});

class CatalogueListSearchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_folder.empty()); }

    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = m_folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    TempDir m_dir{"korvanex-list"};
    const std::string m_folder = m_dir.path();
    testing::SearchRecorder sink;
};

// Every catalogue in order, rows tagged with its index; a missing one is reported and the run
// goes on; members are listed with their archive's path.
TEST_F(CatalogueListSearchTest, SearchesEachCatalogueInOrder) {
    const std::string a = write("a.qmv", kDisc);
    const std::string c = write("c.qmv", catalogueBytes({folder("E:\\"), file("vier.txt")}));
    const std::string missing = m_folder + "/fehlt.qmv";
    const std::size_t started =
        searchCatalogueList({{a, "Eins"}, {missing, "Zwei"}, {c, "Drei"}}, {"*.txt"}, sink);
    EXPECT_EQ(started, 3u);
    EXPECT_EQ(sink.log, (std::vector<std::string>{
                            "start 0",
                            "row 0 eins.txt|D:\\",
                            "row 0 bilder/zwei.txt|D:\\DATEN\\paket.zip",  // member: archive path
                            "start 1",
                            "failed 1",
                            "start 2",
                            "row 2 vier.txt|E:\\",
                        }));
    EXPECT_EQ(sink.errors, std::vector<int>{ENOENT});
}

TEST_F(CatalogueListSearchTest, ZipSwitchOffPassesMembersOver) {
    const std::string a = write("a.qmv", kDisc);
    SearchRequest request{"*", /*searchInZip=*/false};
    searchCatalogueList({{a, "Eins"}}, request, sink);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"start 0", "row 0 eins.txt|D:\\",
                                                  "row 0 paket.zip|D:\\DATEN\\",
                                                  "row 0 drei.bmp|D:\\DATEN\\"}));
}

// `locate` says where a registered path is opened.
TEST_F(CatalogueListSearchTest, OpensWhereLocateSaysAndReportsTheRegisteredPath) {
    const std::string real = write("a.qmv", kDisc);
    SearchRequest request{"eins.txt"};
    request.locate = [&](const std::string& path) { return path == "A:\\A.QMV" ? real : path; };
    searchCatalogueList({{"A:\\A.QMV", "Eins"}, {"B:\\B.QMV", "Zwei"}}, request, sink);
    EXPECT_EQ(sink.log,
              (std::vector<std::string>{"start 0", "row 0 eins.txt|D:\\", "start 1", "failed 1"}));
}

// The run reads its own copy: the caller's list changing under it (a command run during the
// events) does not change what is read.
TEST_F(CatalogueListSearchTest, TheCallersListMayChangeDuringTheRun) {
    std::vector<ListedCatalogue> list{{write("a.qmv", kDisc), "Eins"},
                                      {write("b.qmv", catalogueBytes({file("zwei.txt")})), "Zwei"}};
    sink.onStart = [&](std::size_t) {
        if (!list.empty())
            list.erase(list.begin());
    };
    searchCatalogueList(list, {"*.txt"}, sink);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"start 0", "row 0 eins.txt|D:\\",
                                                  "row 0 bilder/zwei.txt|D:\\DATEN\\paket.zip",
                                                  "start 1", "row 1 zwei.txt|"}));
}

// A row call that says stop ends the run there and starts no further catalogue; a stop flag
// set before the run starts none.
TEST_F(CatalogueListSearchTest, StopEndsTheRunAtOnce) {
    const std::string a = write("a.qmv", kDisc);
    const std::string b = write("b.qmv", kDisc);
    sink.stopAtRow = 1;
    EXPECT_EQ(searchCatalogueList({{a, "Eins"}, {b, "Zwei"}}, {"*"}, sink), 1u);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"start 0", "row 0 eins.txt|D:\\"}));

    sink.log.clear();
    std::atomic<bool> stop{true};
    SearchControl control;
    control.stop = &stop;
    EXPECT_EQ(searchCatalogueList({{a, "Eins"}}, {"*"}, sink, control), 0u);
    EXPECT_TRUE(sink.log.empty());
}

}  // namespace
}  // namespace korvanex::testing
