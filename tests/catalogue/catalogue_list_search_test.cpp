#include "catalogue/catalogue_list_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvanex {
namespace {

// Records the run as text: "start i description", "row i name|folder", "error message".
class RecordingSink : public CatalogueListSink {
public:
    void processPendingEvents() override {
        ++lines;
        if (onLine)
            onLine();
    }
    bool stopRequested() override { return stop; }
    void catalogueStarted(std::size_t index, const ListedCatalogue& catalogue) override {
        log.push_back("start " + std::to_string(index) + " " + catalogue.description);
        if (onStart)
            onStart(index);
    }
    void addResultRow(std::size_t index, std::string_view name, std::string_view folder) override {
        log.push_back("row " + std::to_string(index) + " " + std::string(name) + "|" +
                      std::string(folder));
    }
    void showReadError(const std::string& message) override { log.push_back("error " + message); }

    std::vector<std::string> log;
    bool stop = false;
    int lines = 0;
    std::function<void()> onLine;
    std::function<void(std::size_t)> onStart;
};

const std::string E = "\r\n";
// A disc with a file in the root and a ZIP with a member in a folder.
const std::string kDisc =
    "\x02"
    "D:\\" +
    E +
    "\x01"
    "eins.txt" +
    E +
    "\x02"
    "D:\\DATEN\\" +
    E +
    "\x03"
    "paket.zip" +
    E +
    "\x04"
    "bilder/zwei.txt" +
    E +
    "\x01"
    "drei.bmp" +
    E;

class CatalogueListSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/korvanex-list-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = m_folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string m_folder;
    RecordingSink sink;
};

// Every catalogue in order, rows tagged with its index; a missing one is reported and the run
// goes on; members are listed with their archive's path.
TEST_F(CatalogueListSearchTest, SearchesEachCatalogueInOrder) {
    const std::string a = write("a.qmv", kDisc);
    const std::string c = write("c.qmv",
                                "\x02"
                                "E:\\" +
                                    E +
                                    "\x01"
                                    "vier.txt" +
                                    E);
    const std::string missing = m_folder + "/fehlt.qmv";
    const std::size_t started =
        SearchCatalogueList({{a, "Eins"}, {missing, "Zwei"}, {c, "Drei"}}, {"*.txt"}, sink);
    EXPECT_EQ(started, 3u);
    EXPECT_EQ(sink.log, (std::vector<std::string>{
                            "start 0 Eins",
                            "row 0 eins.txt|D:\\",
                            "row 0 bilder/zwei.txt|D:\\DATEN\\paket.zip",  // member: archive path
                            "start 1 Zwei",
                            "error Konnte " + missing + " nicht öffnen!",
                            "start 2 Drei",
                            "row 2 vier.txt|E:\\",
                        }));
}

TEST_F(CatalogueListSearchTest, ZipSwitchOffPassesMembersOver) {
    const std::string a = write("a.qmv", kDisc);
    CatalogueListRequest request{"*", /*searchInZip=*/false};
    SearchCatalogueList({{a, "Eins"}}, request, sink);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"start 0 Eins", "row 0 eins.txt|D:\\",
                                                  "row 0 paket.zip|D:\\DATEN\\",
                                                  "row 0 drei.bmp|D:\\DATEN\\"}));
}

// The registered path names the catalogue; `locate` says where it is opened.
TEST_F(CatalogueListSearchTest, OpensWhereLocateSaysAndReportsTheRegisteredPath) {
    const std::string real = write("a.qmv", kDisc);
    CatalogueListRequest request{"eins.txt"};
    request.locate = [&](const std::string& path) { return path == "A:\\A.QMV" ? real : path; };
    SearchCatalogueList({{"A:\\A.QMV", "Eins"}, {"B:\\B.QMV", "Zwei"}}, request, sink);
    EXPECT_EQ(sink.log,
              (std::vector<std::string>{"start 0 Eins", "row 0 eins.txt|D:\\", "start 1 Zwei",
                                        "error Konnte B:\\B.QMV nicht öffnen!"}));
}

// The run reads its own copy: the caller's list changing under it (a command run during the
// events) changes neither what is read nor the descriptions.
TEST_F(CatalogueListSearchTest, TheCallersListMayChangeDuringTheRun) {
    std::vector<ListedCatalogue> list{{write("a.qmv", kDisc), "Eins"},
                                      {write("b.qmv", kDisc), "Zwei"}};
    sink.onStart = [&](std::size_t) {
        list.erase(list.begin());
        if (!list.empty())
            list[0].description = "Umbenannt";
    };
    SearchCatalogueList(list, {"eins.txt"}, sink);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"start 0 Eins", "row 0 eins.txt|D:\\",
                                                  "start 1 Zwei", "row 1 eins.txt|D:\\"}));
}

// A stop ends the run after the line being handled and starts no further catalogue; one
// requested before the run starts none.
TEST_F(CatalogueListSearchTest, StopEndsTheRunAfterTheCurrentLine) {
    const std::string a = write("a.qmv", kDisc);
    const std::string b = write("b.qmv", kDisc);
    sink.onLine = [&] {
        if (sink.lines == 2)
            sink.stop = true;
    };
    EXPECT_EQ(SearchCatalogueList({{a, "Eins"}, {b, "Zwei"}}, {"*"}, sink), 1u);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"start 0 Eins", "row 0 eins.txt|D:\\"}));

    sink.log.clear();
    EXPECT_EQ(SearchCatalogueList({{a, "Eins"}}, {"*"}, sink), 0u);
    EXPECT_TRUE(sink.log.empty());
}

}  // namespace
}  // namespace korvanex
