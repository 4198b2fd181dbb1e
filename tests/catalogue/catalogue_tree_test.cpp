// The browse tree of a catalogue holds what the catalogue reader finds in it, arranged as the
// disc's folders.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "catalogue/catalogue_error.h"
#include "catalogue/catalogue_tree.h"
#include "catalogue/reader.h"
#include "platform/text/failure_text.h"
#include "support/catalogue_bytes.h"
#include "support/search_recorder.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using Kind = CatalogueTree::Kind;

// Every file, archive and member of the tree as the reader would list it.
std::vector<std::pair<std::string, std::string>> leaves(const CatalogueTree& tree) {
    // Node 0 is left out, and folders are skipped because the reader lists no row for them. The
    // rest come out in the tree's order, so callers sort before comparing.
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 1; i < tree.size(); ++i) {
        const auto id = static_cast<CatalogueTree::Id>(i);
        if (tree.node(id).kind != Kind::Folder)
            out.emplace_back(tree.hitFolder(id), tree.hitName(id));
    }
    return out;
}

// The child of `parent` named `name`; fails the test when there is none.
CatalogueTree::Id child(const CatalogueTree& tree, CatalogueTree::Id parent,
                        const std::string& name) {
    for (const CatalogueTree::Id id : tree.node(parent).children) {
        if (tree.node(id).name == name)
            return id;
    }
    // ADD_FAILURE does not leave the function, so some id must be returned; the top node lets the
    // caller go on without an index outside the tree.
    ADD_FAILURE() << "no " << name;
    return CatalogueTree::kTop;
}

TEST(CatalogueTree, HoldsTheReadersViewAsFolders) {
    testing::TempDir dir;
    // One catalogue holds the special cases: a file before the first folder line, a folder (LEER)
    // known only from a deeper path, archives with and without members, and files after an
    // archive's members, which belong to the folder again.
    const std::string path = dir.write(
        "x.qmv", catalogueBytes({file("vorweg.txt"), folder("D:\\"), file("setup.exe"),
                                 file("readme.txt"), folder("D:\\LEER\\UNTER\\"), file("x.dat"),
                                 folder("D:\\DATEN\\"), zip("paket.zip"), member("bilder/b.bmp"),
                                 member("a.txt"), file("liesmich.txt"), zip("leer.zip"),
                                 file("Zulu.txt"), folder("D:\\DATEN\\ALT\\"), file("alt.txt")}));
    const CatalogueTree tree = CatalogueTree::read(path, path);

    testing::SearchRecorder reader;
    SearchRequest request;
    request.pattern = "*";
    searchCatalogue(path, request, reader);
    // Folder, then name, as the tree gives them.
    std::vector<std::pair<std::string, std::string>> expected;
    // A recorded row reads name|folder. Cut at the first bar and swapped, "x.dat|D:\LEER\UNTER\"
    // becomes the pair ("D:\LEER\UNTER\", "x.dat"), the order leaves() uses.
    for (const std::string& row : reader.rows) {
        const std::size_t bar = row.find('|');
        expected.emplace_back(row.substr(bar + 1), row.substr(0, bar));
    }
    auto actual = leaves(tree);
    // The reader follows the file and the tree its own sorting, so both lists are sorted: this
    // compares what is there, and the checks below compare the order.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);

    // The drive, then folders before files, each by name without regard to case.
    const CatalogueTree::Id drive = child(tree, CatalogueTree::kTop, "D:\\");
    std::vector<std::string> names;
    for (const CatalogueTree::Id id : tree.node(drive).children)
        names.push_back(tree.node(id).name);
    EXPECT_EQ(names, (std::vector<std::string>{"DATEN", "LEER", "readme.txt", "setup.exe"}));
    const CatalogueTree::Id daten = child(tree, drive, "DATEN");
    names.clear();
    for (const CatalogueTree::Id id : tree.node(daten).children)
        names.push_back(tree.node(id).name);
    // Zulu.txt comes last; a plain byte comparison would put its capital Z before leer.zip.
    EXPECT_EQ(names, (std::vector<std::string>{"ALT", "leer.zip", "liesmich.txt", "paket.zip",
                                               "Zulu.txt"}));

    // A folder that holds only folders is there all the same.
    const CatalogueTree::Id leer = child(tree, drive, "LEER");
    // `files` counts what lies directly in a folder, `filesBelow` everything under it. x.dat is in
    // UNTER, so LEER has 0 and 1.
    EXPECT_EQ(tree.node(leer).files, 0u);
    EXPECT_EQ(tree.node(leer).filesBelow, 1u);
    EXPECT_EQ(tree.hitFolder(child(tree, leer, "UNTER")), "D:\\LEER\\UNTER\\");

    const CatalogueTree::Id paket = child(tree, daten, "paket.zip");
    EXPECT_EQ(tree.node(paket).kind, Kind::Archive);
    // Both members count, bilder/b.bmp with its inner folder included.
    EXPECT_EQ(tree.node(paket).files, 2u);
    EXPECT_EQ(tree.node(paket).text, "D:\\DATEN\\paket.zip");
    EXPECT_EQ(tree.hitFolder(child(tree, paket, "a.txt")), "D:\\DATEN\\paket.zip");
    EXPECT_EQ(tree.node(child(tree, daten, "leer.zip")).kind, Kind::File)
        << "an archive without members reads as a file";
    // Directly in DATEN are two archives and two texts, 4. The two members of paket.zip and
    // alt.txt in ALT make 7 below it; setup.exe, readme.txt and x.dat make 10 for the drive.
    EXPECT_EQ(tree.node(daten).files, 4u);
    EXPECT_EQ(tree.node(daten).filesBelow, 7u);
    EXPECT_EQ(tree.node(drive).filesBelow, 10u);

    // Lines before the first folder line: a folder without a name.
    const CatalogueTree::Id none = child(tree, CatalogueTree::kTop, "");
    EXPECT_EQ(tree.node(none).files, 1u);
    // The drive's 10 and vorweg.txt.
    EXPECT_EQ(tree.node(CatalogueTree::kTop).filesBelow, 11u);
}

TEST(CatalogueTree, AnUnreadableCatalogueIsReported) {
    testing::TempDir dir;
    try {
        // The two paths differ on purpose: the second is the one opened, the first the one the
        // message must name.
        CatalogueTree::read("D:\\FEHLT.QMV", dir / "fehlt.qmv");
        FAIL() << "no failure";
    } catch (const CatalogueError& e) {
        // The literal is split after \xB6 because the following f letters are hex digits and would
        // be taken into the escape.
        EXPECT_EQ(failureText(e),
                  "Konnte D:\\FEHLT.QMV nicht \xC3\xB6"
                  "ffnen!");
    }
}

TEST(CatalogueTree, AHundredThousandLinesBecomeATree) {
    testing::TempDir dir;
    std::vector<std::string> lines;
    for (int n = 0; n < 1000; ++n) {
        // No line names a TEIL folder alone: n / 100 gives TEIL0 to TEIL9, which the tree must
        // build from the longer paths, once each.
        lines.push_back(
            folder("D:\\TEIL" + std::to_string(n / 100) + "\\ORDNER" + std::to_string(n) + "\\"));
        for (int i = 0; i < 99; ++i)
            lines.push_back(file("datei" + std::to_string(i) + ".txt"));
    }
    const std::string path = dir.write("gross.qmv", catalogueBytes(lines));
    const CatalogueTree tree = CatalogueTree::read(path, path);
    EXPECT_EQ(tree.node(CatalogueTree::kTop).filesBelow, 99000u);
    // The top, the drive, ten TEIL folders, a thousand ORDNER folders and 99 files in each of
    // those.
    EXPECT_EQ(tree.size(), 1u + 1u + 10u + 1000u + 99000u);
}

}  // namespace
}  // namespace korvanex::testing
