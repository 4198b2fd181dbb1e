/*
 * Runs word searches over small catalogues in a temporary directory and demands the same hits in
 * the same order whether they come from a built name index or from reading the catalogues
 * directly. The fixture's search() turns hits into texts and resolves each one back from its
 * catalogue by location and stamp. An index describes the paths and contents it was built from, so
 * a test that changes either must call buildIndex() again before the index can answer alone.
 */
#include "catalogue/name_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/name_index.h"
#include "catalogue/search_key.h"
#include "support/catalogue_bytes.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using namespace std::string_literals;
using testing::TempDir;
using testing::writeFile;

// Catalogue bytes from lines written as marker and text.
// The disc of the format's worked example, and a second one with names in both encodings.
const std::string kExample = catalogueBytes(
    {folder("D:\\"), file("setup.exe"), file("readme.txt"), folder("D:\\LEER\\UNTER\\"),
     file("x.dat"), folder("D:\\DATEN\\"), zip("paket.zip"), member("bilder/b.bmp"),
     member("a.txt"), file("liesmich.txt")});
// The literal ending in \x9f stands apart from "e.txt" because the e would otherwise be read as a
// further digit of the hex escape.
const std::string kUmlauts =
    catalogueBytes({file("readme"),  // before any folder line
                    folder("E:\\TEXTE\\"),
                    file("\xc4nderung.txt"),      // Windows-1252 Ä
                    file("\xc3\xa4nderung.doc"),  // UTF-8 ä
                    file("Gr\xc3\x96\xc3\x9f"
                         "e.txt"),
                    zip("alt.zip"), member("readme.txt"), folder("E:\\LEER\\"),
                    member("waise.txt")});  // a member with no ZIP line

TEST(SearchKey, FoldsCaseInBothEncodingsAndKeepsTheBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string key;
    };
    // The multiplication sign U+00D7 lies among the capitals U+00C0 to U+00DE; adding 0x20 as for
    // a letter would turn it into the division sign U+00F7.
    const Case cases[] = {
        {"ASCII", "ReadMe.TXT", "readme.txt"},
        {"UTF-8 umlaut", "\xc3\x84nderung", "\xc3\xa4nderung"},
        {"Windows-1252 umlaut", "\xc4nderung", "\xe4nderung"},
        {"sharp s and multiplication sign stay", "\xc3\x9f\xc3\x97", "\xc3\x9f\xc3\x97"},
        {"control bytes", "a\nb\tc",
         "a\x1f"
         "b\x1f"
         "c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(searchKey(c.bytes), c.key) << c.what;

    const SearchWords words = makeSearchWords({"Read ME", "\t\xc3\x84nd "});
    // Two terms give three words: the space and the tab separate, and the joined form has single
    // spaces and none at its ends.
    ASSERT_EQ(words.words.size(), 3u);
    EXPECT_EQ(words.words[0].utf8, "read");
    EXPECT_EQ(words.words[0].windows1252, "") << "ASCII has one form";
    EXPECT_EQ(words.words[2].utf8, "\xc3\xa4nd");
    EXPECT_EQ(words.words[2].windows1252, "\xe4nd");
    EXPECT_EQ(words.joined.utf8, "read me \xc3\xa4nd");
    EXPECT_EQ(words.joined.windows1252, "read me \xe4nd");
}

TEST(SearchKey, RanksEqualThenBeginningThenHolding) {
    struct Case {
        const char* key;
        std::vector<std::string> terms;
        int rank;
    };
    // All words must occur, then the joined phrase decides: "read me" begins "read me.txt", rank
    // 1, but is not in "me.txt read", where the two words apart give rank 2. No words at all give
    // -1, not a match with everything.
    const Case cases[] = {
        {"readme", {"ReadMe"}, 0},
        {"readme.txt", {"readme"}, 1},
        {"old readme", {"readme"}, 2},
        {"read me.txt", {"read", "me"}, 1},
        {"me.txt read", {"read me"}, 2},
        {"\xe4nderung", {"\xc3\x84nderung"}, 0},  // the Windows-1252 form of the word
        {"readme.txt", {"readme", "doc"}, -1},
        {"readme", {}, -1},
        {"readme", {" "}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(searchRank(c.key, makeSearchWords(c.terms)), c.rank) << c.key;
}

class NameSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The position in paths is the catalogue number in each hit: 0 is the example, 1 the
        // umlauts.
        paths = {dir.write("example.qmv", kExample), dir.write("umlauts.qmv", kUmlauts)};
    }
    void buildIndex() {
        indexBytes = buildNameIndex(paths, /*threads=*/2);
        index = NameIndex::fromBytes(indexBytes);
        ASSERT_TRUE(index);
    }
    // Hits as "catalogue:name|folder"; each must also resolve from its file to the same.
    std::vector<std::string> search(std::vector<std::string> terms, const NameIndex* with,
                                    NameSearchOutcome* outcome = nullptr) {
        NameSearchRequest request;
        request.terms = std::move(terms);
        const NameSearchOutcome found = searchNames(paths, with, request);
        if (outcome != nullptr)
            *outcome = found;
        std::vector<std::string> texts;
        for (const NameHit& hit : found.hits) {
            // Location and stamp must lead back to the same name and folder. A wrong offset, from
            // the index or from direct reading, fails here even when the hit's text is right.
            const auto resolved = resolveHit(paths[hit.catalogue], hit.location, hit.stamp);
            EXPECT_TRUE(resolved && resolved->name == hit.name && resolved->folder == hit.folder)
                << hit.name;
            texts.push_back(std::to_string(hit.catalogue) + ":" + hit.name + "|" + hit.folder);
        }
        return texts;
    }

    TempDir dir{"korvanex-name-search"};
    std::vector<std::string> paths;
    // Declared before index and so destroyed after it: the bytes last as long as the index.
    std::string indexBytes;
    std::optional<NameIndex> index;
};

TEST_F(NameSearchTest, IndexAndDirectReadingGiveTheSameHitsBestFirst) {
    buildIndex();
    struct Case {
        std::vector<std::string> terms;
        std::vector<std::string> hits;
    };
    // For TXT and a, the phrase "txt a" is in no name, so all four hits have rank 2 and the length
    // decides: 5, 9, 10 and 10 bytes. The two of equal length come in catalogue order.
    const Case cases[] = {
        // Equal, then beginning (shorter first), then holding; folders as the reader lists them.
        {{"readme"}, {"1:readme|", "0:readme.txt|D:\\", "1:readme.txt|E:\\TEXTE\\alt.zip"}},
        {{"TXT", "a"},
         {"0:a.txt|D:\\DATEN\\paket.zip", "1:waise.txt|E:\\LEER\\", "0:readme.txt|D:\\",
          "1:readme.txt|E:\\TEXTE\\alt.zip"}},  // the a of änderung is no a
        // One typed word finds the name in either encoding.
        {{"\xc3\x84NDERUNG"},
         {"1:\xc4nderung.txt|E:\\TEXTE\\", "1:\xc3\xa4nderung.doc|E:\\TEXTE\\"}},
        {{"gr\xc3\xb6\xc3\x9f"
          "e"},
         {"1:Gr\xc3\x96\xc3\x9f"
          "e.txt|E:\\TEXTE\\"}},
        {{"paket"}, {"0:paket.zip|D:\\DATEN\\"}},
        {{"bilder/"}, {"0:bilder/b.bmp|D:\\DATEN\\paket.zip"}},
        {{"LEER"}, {}},  // folder lines are never hits
        {{"nirgends"}, {}},
        {{" "}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(search(c.terms, &*index), c.hits) << c.terms[0] << " from the index";
        EXPECT_EQ(search(c.terms, nullptr), c.hits) << c.terms[0] << " read directly";
    }
    NameSearchOutcome outcome;
    search({"readme"}, &*index, &outcome);
    EXPECT_EQ(outcome.readDirectly, 0u);
    EXPECT_FALSE(outcome.indexOutdated);
}

TEST_F(NameSearchTest, LimitKeepsTheBestHits) {
    std::vector<std::string> lines{folder("D:\\")};
    for (int i = 0; i < 50; ++i)
        lines.push_back(file("bild" + std::to_string(100 + i) + ".jpg"));
    // The best hit is the last line, so a search that stopped after three finds would miss it.
    lines.push_back(file("bild"));
    paths = {dir.write("many.qmv", catalogueBytes(lines))};
    buildIndex();
    // The casts give both elements one type; with a bare nullptr beside a pointer the list's type
    // could not be deduced.
    for (const NameIndex* with :
         {static_cast<const NameIndex*>(&*index), static_cast<const NameIndex*>(nullptr)}) {
        NameSearchRequest request;
        request.terms = {"bild"};
        request.limit = 3;
        const NameSearchOutcome outcome = searchNames(paths, with, request);
        ASSERT_EQ(outcome.hits.size(), 3u);
        EXPECT_EQ(outcome.hits[0].key, "bild");
        EXPECT_EQ(outcome.hits[1].key, "bild100.jpg");
        EXPECT_EQ(outcome.hits[2].key, "bild101.jpg");
    }
}

TEST_F(NameSearchTest, ChangedMissingAndUnlistedCataloguesAreNeverAnsweredFromTheIndex) {
    buildIndex();
    // The first catalogue is rewritten: the index's offsets no longer fit it.
    writeFile(paths[0], catalogueBytes({folder("D:\\NEU\\"), file("neu-readme.txt")}));
    NameSearchOutcome outcome;
    // Hits from both sources share one ranking: the new name only holds the word, so it comes last
    // although its catalogue is number 0.
    EXPECT_EQ(search({"readme"}, &*index, &outcome),
              (std::vector<std::string>{"1:readme|", "1:readme.txt|E:\\TEXTE\\alt.zip",
                                        "0:neu-readme.txt|D:\\NEU\\"}));
    EXPECT_EQ(outcome.readDirectly, 1u);
    EXPECT_TRUE(outcome.indexOutdated);

    // A missing catalogue is left out; one that is no longer listed gives no hits.
    paths = {dir / "fehlt.qmv", paths[1]};
    EXPECT_EQ(search({"readme"}, &*index, &outcome),
              (std::vector<std::string>{"1:readme|", "1:readme.txt|E:\\TEXTE\\alt.zip"}));
    EXPECT_EQ(outcome.leftOut, 1u);
    EXPECT_TRUE(outcome.indexOutdated);

    // Once built again for the list as it is, the index answers alone.
    buildIndex();
    search({"readme"}, &*index, &outcome);
    EXPECT_EQ(outcome.readDirectly, 0u);
    EXPECT_EQ(outcome.leftOut, 1u);
    // One catalogue is still missing, yet the index counts as current: it was built for this very
    // list, so an absent file does not ask for another build.
    EXPECT_FALSE(outcome.indexOutdated);
}

TEST_F(NameSearchTest, CataloguesPastTheBudgetAreLeftOut) {
    NameSearchRequest request;
    request.terms = {"readme"};
    // Used up before the first catalogue, so the result does not depend on how fast the machine
    // reads.
    request.directBudget = std::chrono::milliseconds(-1);
    const NameSearchOutcome outcome = searchNames(paths, nullptr, request);
    EXPECT_TRUE(outcome.hits.empty());
    EXPECT_EQ(outcome.leftOut, 2u);
}

TEST_F(NameSearchTest, DamagedIndexBytesGiveNoIndexOrFewerHitsNeverACrash) {
    buildIndex();
    EXPECT_FALSE(NameIndex::fromBytes(indexBytes.substr(0, indexBytes.size() - 8)));
    // The right first bytes are not enough. At 208 bytes the text is longer than the 160-byte
    // header, so it is not refused for a short header.
    EXPECT_FALSE(NameIndex::fromBytes("KVXNAMES"s + std::string(200, '\0')));
    EXPECT_FALSE(NameIndex::fromBytes(""));
    // Every byte past the header in turn set to 0xff: whatever the index still gives must not
    // crash the search (the sanitizers watch every read), and every hit it gives is a real
    // line that holds the word.
    const std::size_t header = 8 + 8 * 19;
    for (std::size_t at = header; at < indexBytes.size(); ++at) {
        std::string damaged = indexBytes;
        damaged[at] = '\xff';
        const std::optional<NameIndex> broken = NameIndex::fromBytes(damaged);
        if (!broken)
            continue;
        // search() also resolves each hit in the catalogue file, which shows that it is a real
        // line. The bar directly follows the name, so ".txt|" means a name that ends in .txt.
        for (const std::string& hit : search({"txt"}, &*broken))
            EXPECT_NE(hit.find(".txt|"), std::string::npos) << hit;
    }
}

TEST_F(NameSearchTest, HitIdentitiesRoundTripAndGoStaleWithTheirCatalogue) {
    NameSearchRequest request;
    request.terms = {"liesmich"};
    const NameSearchOutcome outcome = searchNames(paths, nullptr, request);
    ASSERT_EQ(outcome.hits.size(), 1u);
    // The number text holds a slash itself, so the parser must take everything after the fixed
    // fields as one text.
    const HitIdentity identity{"12/x", outcome.hits[0].location, outcome.hits[0].stamp};
    const std::optional<HitIdentity> back = parseHitIdentity(hitIdentityText(identity));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->numberText, "12/x");
    EXPECT_EQ(back->location.line, identity.location.line);
    EXPECT_EQ(back->location.folder, identity.location.folder);
    EXPECT_EQ(back->location.zip, kNoLine);
    EXPECT_EQ(back->stamp, identity.stamp);
    for (const char* text :
         {"", "k1/", "k1/x/1/2/3/4/5/6/n", "k2/1/2/3/4/5/6/7/n", "k1/-/1/2/3/4/5/6/n"})
        EXPECT_FALSE(parseHitIdentity(text)) << text;

    const auto resolved = resolveHit(paths[0], back->location, back->stamp);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->name, "liesmich.txt");
    EXPECT_EQ(resolved->folder, "D:\\DATEN\\");
    HitLocation wrong = back->location;
    wrong.line += 1;  // no line begins there
    EXPECT_FALSE(resolveHit(paths[0], wrong, back->stamp));
    // The old bytes stay where they were and the offset still fits; the hit goes stale through the
    // stamp.
    writeFile(paths[0], kExample + catalogueBytes({file("neu.txt")}));
    EXPECT_FALSE(resolveHit(paths[0], back->location, back->stamp));
}

}  // namespace
}  // namespace korvanex::testing
