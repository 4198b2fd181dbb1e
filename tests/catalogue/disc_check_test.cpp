/*
 * Checks three comparisons of file lists: compareInPlace matches files by their place on the disc,
 * findAnywhere looks for recorded files wherever they may lie now, and findDuplicates groups
 * copies across discs. The lists come from file(), where a size, date or checksum left out is
 * unknown. FakeContent supplies checksums by index into the found list and notes each request, so
 * the tests can also prove which files were not read. The describe() functions turn results into
 * text, so that one comparison covers kind, place and order.
 */
#include "catalogue/disc_check.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "catalogue/duplicate_files.h"

namespace korvanex {
namespace {

Checksum sumOf(std::uint8_t seed) {
    Checksum sum{};
    // Every byte gets the seed, so two sums are equal exactly when their seeds are.
    sum.fill(seed);
    return sum;
}

// The value -1 stands for an unknown size or date, as in a catalogue without details.
FileFacts file(std::string folder, std::string name, std::int64_t size = -1,
               std::int64_t mtime = -1, std::optional<std::uint8_t> checksum = std::nullopt) {
    FileFacts facts;
    facts.folder = std::move(folder);
    facts.name = std::move(name);
    facts.size = size;
    facts.mtime = mtime;
    if (checksum)
        facts.checksum = sumOf(*checksum);
    return facts;
}

// Content of the found files as a map from index to checksum seed; a missing index cannot be
// read. Records which files were read.
class FakeContent : public CheckContent {
public:
    std::map<std::size_t, std::uint8_t> sums;
    // A multiset, so a file read twice shows as two entries.
    std::multiset<std::size_t> read;
    std::size_t stopAfter = static_cast<std::size_t>(-1);
    std::size_t asked = 0;

    std::optional<Checksum> checksum(std::size_t index) override {
        // Noted before the lookup, so an attempt on an unreadable file counts as a read too.
        read.insert(index);
        const auto it = sums.find(index);
        if (it == sums.end())
            return std::nullopt;
        return sumOf(it->second);
    }
    // With stopAfter at 2 the first two questions get false and the third true; the default is the
    // largest possible number, so such a run is not stopped.
    bool stopRequested() override { return asked++ >= stopAfter; }
};

std::string describe(const std::vector<CheckFinding>& findings) {
    std::string text;
    for (const CheckFinding& f : findings)
        text += std::string(findingWord(f.kind)) + " " + f.folder + f.name + "\n";
    return text;
}

TEST(CompareInPlace, FindsEachKindOfDifferenceInCatalogueOrder) {
    const std::vector<FileFacts> recorded = {
        file("D:\\", "gleich.txt", 10, 100, 1),       file("D:\\TEXTE\\", "fehlt.txt", 5, 100, 2),
        file("D:\\TEXTE\\", "inhalt.txt", 7, 100, 3),  // same size and date, other bytes
        file("D:\\TEXTE\\", "laenge.txt", 7, 100, 4),  // size differs: not even read
        file("D:\\TEXTE\\", "kaputt.txt", 9, 100, 5),  // cannot be read now
    };
    // Checked as F:, and the walk lists its files in another order.
    const std::vector<FileFacts> found = {
        file("F:\\TEXTE\\", "kaputt.txt", 9, 100),  // 0
        file("F:\\TEXTE\\", "laenge.txt", 8, 100),  // 1
        file("F:\\TEXTE\\", "inhalt.txt", 7, 100),  // 2
        file("F:\\", "gleich.txt", 10, 100),        // 3
        file("F:\\NEU\\", "dazu.txt", 1, 100),      // 4
    };
    FakeContent content;
    // Index 2 (inhalt.txt) gives 33 where 3 was recorded, so it is changed; index 3 (gleich.txt)
    // gives the recorded 1. Index 0 (kaputt.txt) has no entry and so is unreadable.
    content.sums = {{2, 33}, {3, 1}};
    const CheckOutcome outcome = compareInPlace(recorded, found, content);
    // Findings follow the recorded list, whatever the order of the walk, and new files come last.
    // Recorded files keep their D: path; the new one is shown under F:, where it was found.
    EXPECT_EQ(describe(outcome.findings),
              "fehlt D:\\TEXTE\\fehlt.txt\n"
              "ge\xC3\xA4ndert D:\\TEXTE\\inhalt.txt\n"
              "ge\xC3\xA4ndert D:\\TEXTE\\laenge.txt\n"
              "unlesbar D:\\TEXTE\\kaputt.txt\n"
              "neu F:\\NEU\\dazu.txt\n");
    // laenge.txt (1) is settled by its size and dazu.txt (4) has nothing to be compared with, so
    // neither is read.
    EXPECT_EQ(content.read, (std::multiset<std::size_t>{0, 2, 3}));
    // Recorded files are counted, the missing one included.
    EXPECT_EQ(outcome.filesChecked, 5u);
    EXPECT_FALSE(outcome.stopped);
}

TEST(CompareInPlace, WithoutChecksumsComparesSizeAndDateAndReadsNothing) {
    const std::vector<FileFacts> recorded = {
        file("D:\\", "a.txt", 10, 100), file("D:\\", "b.txt", 10, 100),
        file("D:\\", "c.txt"),  // an older catalogue: no details
    };
    const std::vector<FileFacts> found = {
        file("D:\\", "a.txt", 10, 100),
        file("D:\\", "b.txt", 10, 101),
        file("D:\\", "c.txt", 3, 5),
    };
    FakeContent content;
    const CheckOutcome outcome = compareInPlace(recorded, found, content);
    // b.txt differs by one in its date. c.txt has neither size nor date recorded, so the 3 and 5
    // found now are no difference.
    EXPECT_EQ(describe(outcome.findings), "ge\xC3\xA4ndert D:\\b.txt\n");
    EXPECT_TRUE(content.read.empty());
}

TEST(CompareInPlace, NamesDifferingOnlyInFolderOrCaseAreDifferentFiles) {
    const std::vector<FileFacts> recorded = {file("D:\\A\\", "x"), file("D:\\B\\", "x")};
    // The second entry gives the same text D:\B\x when joined, but is split differently into
    // folder and name. It must not match, so that path is reported both as missing and as new.
    const std::vector<FileFacts> found = {file("D:\\A\\", "x"), file("D:\\", "B\\x"),
                                          file("D:\\B\\", "X")};
    FakeContent content;
    EXPECT_EQ(describe(compareInPlace(recorded, found, content).findings),
              "fehlt D:\\B\\x\nneu D:\\B\\x\nneu D:\\B\\X\n");
}

TEST(CompareInPlace, AStopEndsWithTheFindingsSoFarAndNoNewFiles) {
    const std::vector<FileFacts> recorded = {file("D:\\", "a"), file("D:\\", "b"),
                                             file("D:\\", "c")};
    const std::vector<FileFacts> found = {file("D:\\", "z")};
    FakeContent content;
    // The stop is asked for before each recorded file: a and b are dealt with and c is not. z goes
    // unreported, as new files are left out of a stopped run.
    content.stopAfter = 2;
    const CheckOutcome outcome = compareInPlace(recorded, found, content);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.filesChecked, 2u);
    EXPECT_EQ(describe(outcome.findings), "fehlt D:\\a\nfehlt D:\\b\n");
}

TEST(FindAnywhere, AReorganisedBackupIsCompleteAndWhatIsNowhereIsListed) {
    const std::vector<FileFacts> recorded = {
        file("D:\\FOTOS\\", "urlaub.jpg", 1000, 1, 7),
        file("D:\\FOTOS\\", "kopie.jpg", 1000, 1, 7),   // same content, found once
        file("D:\\FOTOS\\", "anders.jpg", 1000, 1, 8),  // same size, other content
        file("D:\\TEXTE\\", "brief.txt", 20, 1),        // no checksum: size is enough
        file("D:\\TEXTE\\", "weg.txt", 21, 1),
        file("D:\\TEXTE\\", "alt.txt"),  // no details: by name
        file("D:\\TEXTE\\", "kaputt.bin", 55, 1, 9),
    };
    const std::vector<FileFacts> found = {
        file("/", "sicherung/2001/bild_0001.jpg", 1000, 9),  // 0
        file("/", "irgendwo.txt", 20, 9),                    // 1
        file("/", "alt.txt", 3, 9),                          // 2
        file("/", "gross.bin", 55, 9),                       // 3: unreadable
        file("/", "kleiner.jpg", 999, 9),                    // 4: never read
    };
    FakeContent content;
    // Index 4 has the content of anders.jpg but 999 bytes instead of 1000. It must neither be read
    // nor matched, so anders.jpg stays missing.
    content.sums = {{0, 7}, {4, 8}};
    const CheckOutcome outcome = findAnywhere(recorded, found, content);
    // kaputt.bin is unreadable and not missing, because the one file of its size, 55 bytes, could
    // not be read and may be the one sought.
    EXPECT_EQ(describe(outcome.findings),
              "fehlt D:\\FOTOS\\anders.jpg\n"
              "fehlt D:\\TEXTE\\weg.txt\n"
              "unlesbar D:\\TEXTE\\kaputt.bin\n");
    // Three recorded files of 1000 bytes are compared with index 0, which is read once for all of
    // them. brief.txt and alt.txt have no checksum, so their matches are not read.
    EXPECT_EQ(content.read, (std::multiset<std::size_t>{0, 3}));
}

// Groups as text: "size:disc/name,disc/name" per group, in the order found.
std::string describe(const std::vector<DuplicateGroup>& groups,
                     const std::vector<DiscFiles>& discs) {
    std::string text;
    for (const DuplicateGroup& g : groups) {
        // The # marks a group with byChecksum set. The 500-byte group below prints without it,
        // since a file that has no checksum joined it.
        text += std::to_string(g.size) + (g.byChecksum ? "#" : "") + ":";
        for (const auto& copy : g.copies)
            text +=
                " " + discs[copy.disc].description + "/" + discs[copy.disc].files[copy.file].name;
        text += "\n";
    }
    return text;
}

TEST(FindDuplicates, GroupsByChecksumElseByNameAndSizeAcrossDiscs) {
    const std::vector<DiscFiles> discs = {
        {"A",
         {file("D:\\", "foto.jpg", 500, 1, 1), file("D:\\", "brief.txt", 20),
          file("D:\\", "zweimal.txt", 30), file("D:\\X\\", "zweimal.txt", 30),
          file("D:\\", "ohne.txt"), file("D:\\", "gleich.bin", 40, 1, 3)}},
        {"B",
         {file("D:\\", "umbenannt.jpg", 500, 1, 1), file("D:\\", "brief.txt", 20),
          file("D:\\", "ohne.txt"), file("D:\\", "gleich.bin", 40, 1, 4)}},
        {"C", {file("D:\\", "brief.txt", 21), file("D:\\P.ZIP", "foto.jpg", 500)}},
    };
    // foto.jpg on C has no checksum: it joins the checksum group of its name and size. Files
    // of unknown size, the same name and size with different checksums, and copies on one disc
    // only are no duplicates.
    EXPECT_EQ(describe(findDuplicates(discs), discs),
              "500: A/foto.jpg B/umbenannt.jpg C/foto.jpg\n"
              "20: A/brief.txt B/brief.txt\n");
}

TEST(FindDuplicates, AChecksumLessFileDoesNotJoinTwoDifferentContents) {
    const std::vector<DiscFiles> discs = {
        {"A", {file("D:\\", "x.bin", 8, 1, 1)}}, {"B", {file("D:\\", "x.bin", 8, 1, 2)}},
        {"C", {file("D:\\", "x.bin", 8)}},       {"D", {file("D:\\", "x.bin", 8)}},
        {"E", {file("D:\\", "y.bin", 8, 1, 1)}},
    };
    // C and D fit both x.bin on A and x.bin on B by name and size, so they join neither and form a
    // group of their own. A pairs with y.bin on E by checksum in spite of the name, and B is left
    // alone.
    EXPECT_EQ(describe(findDuplicates(discs), discs),
              "8#: A/x.bin E/y.bin\n"
              "8: C/x.bin D/x.bin\n");
}

}  // namespace
}  // namespace korvanex
