// The search over a list with several reader threads against the same search with one: the
// same calls in the same order (catalogue by catalogue, row by row, failures at their place),
// and stops that end it at once. Also built alone under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catalogue_list_search.h"
#include "support/catalogue_bytes.h"
#include "support/search_recorder.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

// A disc of `files` files in `folders` folders, one ZIP with members among them.
std::string disc(const std::string& tag, int folders, int files) {
    std::vector<std::string> lines;
    for (int f = 0; f < folders; ++f) {
        lines.push_back(folder("D:\\" + tag + std::to_string(f) + "\\"));
        for (int i = 0; i < files; ++i)
            lines.push_back(file("datei" + std::to_string(i) + (i % 3 == 0 ? ".txt" : ".bin")));
        if (f == 1)
            lines.insert(lines.end(), {zip("paket.zip"), member("innen.txt"), member("bild.bmp")});
    }
    return catalogueBytes(lines);
}

class ThreadedSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_folder.empty());
        // Small, empty, large and middling catalogues, and two that cannot be read.
        const std::vector<std::string> contents = {disc("a", 3, 10), "", disc("b", 40, 500),
                                                   disc("c", 2, 1), disc("d", 20, 300)};
        for (std::size_t i = 0; i < contents.size(); ++i) {
            const std::string path = m_folder + "/cd" + std::to_string(i) + ".qmv";
            std::ofstream(path, std::ios::binary) << contents[i];
            m_good.push_back({path, "CD " + std::to_string(i)});
        }
        m_missing = {m_folder + "/fehlt.qmv", "Fehlt"};
        m_folderEntry = {m_folder, "Ordner"};
    }

    // The recorder's calls for `list`, read by `threads` readers.
    testing::SearchRecorder run(const std::vector<ListedCatalogue>& list, unsigned threads,
                                const std::string& pattern = "*.txt", std::size_t stopAtRow = 0,
                                bool folderNames = false) {
        testing::SearchRecorder recorder;
        recorder.stopAtRow = stopAtRow;
        SearchRequest request{pattern};
        request.folderNames = folderNames;
        SearchControl control;
        control.threads = threads;
        searchCatalogueList(list, request, recorder, control);
        return recorder;
    }

    TempDir m_dir{"korvanex-threads"};
    const std::string m_folder = m_dir.path();
    std::vector<ListedCatalogue> m_good;
    ListedCatalogue m_missing;
    ListedCatalogue m_folderEntry;
};

TEST_F(ThreadedSearch, DeliversWhatOneThreadDeliversInItsOrder) {
    const ListedCatalogue& a = m_good[0];
    const ListedCatalogue& empty = m_good[1];
    const ListedCatalogue& big = m_good[2];
    const ListedCatalogue& tiny = m_good[3];
    const ListedCatalogue& mid = m_good[4];
    const struct {
        const char* label;
        std::vector<ListedCatalogue> list;
    } cases[] = {
        {"failing first", {m_missing, a, big, mid}},
        {"failing between", {a, big, m_missing, tiny, m_folderEntry, mid}},
        {"failing last", {big, mid, a, m_missing}},
        {"only failing", {m_missing, m_folderEntry}},
        {"empty catalogues", {empty, empty, tiny, empty}},
        {"many", {big, a, m_missing, mid, big, tiny, empty, mid, a, big, m_missing, big}},
        {"one", {mid}},
        {"none", {}},
    };
    for (const auto& c : cases) {
        // With folder names, "*" and "b1*" find folders (b1, b10, ...) among the files.
        const struct {
            const char* pattern;
            bool folderNames;
        } searches[] = {
            {"*.txt", false}, {"*", false}, {"innen", false}, {"*", true}, {"b1*", true}};
        for (const auto& s : searches) {
            const testing::SearchRecorder one = run(c.list, 1, s.pattern, 0, s.folderNames);
            for (unsigned threads : {2u, 3u, 8u}) {
                const testing::SearchRecorder many =
                    run(c.list, threads, s.pattern, 0, s.folderNames);
                const std::string what = std::string(c.label) + ", " + s.pattern + ", " +
                                         std::to_string(threads) +
                                         (s.folderNames ? ", folder names" : "");
                ASSERT_EQ(many.log, one.log) << what;
                ASSERT_EQ(many.offsets, one.offsets) << what;
                ASSERT_EQ(many.folderRows, one.folderRows) << what;
                ASSERT_EQ(many.errors, one.errors) << what;
            }
        }
    }
}

// A row call that says stop ends the run there, in the middle of a catalogue or at its last
// row, whatever the readers ahead found.
TEST_F(ThreadedSearch, StopsAtTheRowThatSaysSo) {
    const std::vector<ListedCatalogue> list = {m_good[0], m_missing, m_good[2], m_good[4],
                                               m_good[2]};
    const std::size_t total = run(list, 1).rows.size();
    for (std::size_t at : {std::size_t{1}, std::size_t{5}, std::size_t{1000}, total}) {
        const testing::SearchRecorder one = run(list, 1, "*.txt", at);
        const testing::SearchRecorder many = run(list, 4, "*.txt", at);
        ASSERT_EQ(one.rows.size(), at);
        ASSERT_EQ(many.log, one.log) << "stop at row " << at;
    }
}

// The stop flag, set from the liveness hook while a large catalogue is delivered, ends the run
// within a few rows: what was delivered is the start of the full run, no later catalogue is
// started.
TEST_F(ThreadedSearch, StopFlagEndsTheRunInTheMiddleOfACatalogue) {
    const std::vector<ListedCatalogue> list = {m_good[0], m_good[2], m_good[4], m_good[2]};
    const std::vector<std::string> full = run(list, 1, "*").log;
    for (unsigned threads : {1u, 4u}) {
        testing::SearchRecorder recorder;
        std::atomic<bool> stop{false};
        int calls = 0;
        SearchControl control;
        control.threads = threads;
        control.stop = &stop;
        control.keepAlive = [&] {
            if (++calls == 6)
                stop = true;
        };
        const std::size_t started = searchCatalogueList(list, {"*"}, recorder, control);
        ASSERT_LT(recorder.log.size(), full.size() / 2) << threads;
        ASSERT_GT(recorder.rows.size(), 0u) << threads;
        EXPECT_LE(started, 2u) << threads;
        for (std::size_t i = 0; i < recorder.log.size(); ++i)
            ASSERT_EQ(recorder.log[i], full[i]) << threads;
    }
}

}  // namespace
}  // namespace korvanex::testing
