/*
 * Checks the details file that lies beside a catalogue: writing it, loading it, recording a check
 * in it and removing it. Each test starts from a temporary folder with one catalogue and valid
 * details for it, then changes one of the two files and loads again. The state that
 * CatalogueDetails::load gives tells whether the details still hold. Writes return an optional
 * Failure, so an empty result means success.
 */
#include "catalogue/details_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "support/catalogue_bytes.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

const std::string kCatalogue = catalogueBytes({folder("D:\\"), file("a.txt"), file("b.txt")});

// The errno of a details write's failure (which must name the catalogue), or 0.
int errorOf(const std::optional<Failure>& failure, const std::string& catalogue) {
    if (!failure)
        return 0;
    // EXPECT is used because the ASSERT macros return without a value and so work only in void
    // functions.
    EXPECT_EQ(failure->kind(), FailureKind::DetailsNotWritten);
    EXPECT_EQ(failure->path(), catalogue);
    return failure->errorNumber();
}

DiscDetails twoFiles() {
    DiscDetails details;
    details.disc.label = "MYDISC";
    // The first number of a record is the line offset it is looked up by: findLine(14) must give
    // the file of 20 bytes.
    details.files = {{6, 10, 1000, 0, {}}, {14, 20, 2000, 0, {}}};
    return details;
}

// Moves the time from its present value, so it surely differs even when two writes fall within one
// tick of the file system's clock.
void shiftTime(const std::string& path, int seconds) {
    const auto file = std::filesystem::path(path);
    std::filesystem::last_write_time(
        file, std::filesystem::last_write_time(file) + std::chrono::seconds(seconds));
}

class DetailsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT that fails in SetUp keeps the test body from running, so nothing is written
        // without a temporary folder.
        ASSERT_FALSE(dir.path().empty());
        catalogue = dir.write("MYDISC.qmv", kCatalogue);
        ASSERT_FALSE(writeDetailsFile(catalogue, twoFiles()));
    }

    // Loads from disk at each call, so it sees what the test has changed since.
    DetailsState stateNow() const { return CatalogueDetails::load(catalogue).state(); }

    TempDir dir{"korvanex-details"};
    std::string catalogue;
};

TEST_F(DetailsFileTest, WrittenBesideTheCatalogueAndReadBack) {
    EXPECT_EQ(detailsPathFor(catalogue), dir / "MYDISC.qmv.details");
    // Writing details must leave the catalogue's own bytes as they were.
    EXPECT_EQ(readFile(catalogue), kCatalogue);
    const CatalogueDetails loaded = CatalogueDetails::load(catalogue);
    ASSERT_TRUE(loaded.valid());
    EXPECT_EQ(loaded.view().all(), twoFiles());
    FileDetails file;
    ASSERT_TRUE(loaded.view().findLine(14, file));
    EXPECT_EQ(file.size, 20u);
    // Nothing but the two files: the temporary copy went by its rename.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

// Each way a catalogue is changed or replaced after its scan, and whether its details still
// hold for it.
struct CatalogueChange {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so each change works from its
    // argument and the constants above.
    void (*apply)(const std::string& catalogue);
    DetailsState expected;
};

const CatalogueChange kChanges[] = {
    {"untouched", [](const std::string&) {}, DetailsState::Valid},
    {"only its time changed", [](const std::string& c) { shiftTime(c, 60); }, DetailsState::Valid},
    {"copied back over itself",
     [](const std::string& c) {
         // The bytes are read before the file is removed. The file put back is a new one with
         // another time but the same content, and that keeps the details valid.
         const std::string bytes = readFile(c);
         std::filesystem::remove(c);
         writeFile(c, bytes);
         shiftTime(c, 5);
     },
     DetailsState::Valid},
    {"a line added by hand",
     [](const std::string& c) { writeFile(c, kCatalogue + catalogueBytes({file("c.txt")})); },
     DetailsState::Stale},
    {"a letter changed, same size, new time",
     [](const std::string& c) {
         // Overwriting one byte keeps the length, and a new time alone counts as untouched above,
         // so only a comparison of content can find this change.
         std::string bytes = kCatalogue;
         bytes[6] = 'x';
         writeFile(c, bytes);
         shiftTime(c, 60);
     },
     DetailsState::Stale},
    {"removed", [](const std::string& c) { std::filesystem::remove(c); }, DetailsState::Stale},
};

TEST_F(DetailsFileTest, ACatalogueChangedByHandLosesItsDetails) {
    for (const CatalogueChange& change : kChanges) {
        // Each round writes both files anew, because the change before it left the catalogue
        // altered or its details stale.
        writeFile(catalogue, kCatalogue);
        ASSERT_FALSE(writeDetailsFile(catalogue, twoFiles())) << change.name;
        change.apply(catalogue);
        const CatalogueDetails loaded = CatalogueDetails::load(catalogue);
        EXPECT_EQ(loaded.state(), change.expected) << change.name;
        if (!loaded.valid()) {
            // Details that do not hold give out no records, so a caller that forgets to ask for
            // the state gets none from an old scan.
            EXPECT_EQ(loaded.view().fileCount(), 0u) << change.name;
        }
    }
}

TEST_F(DetailsFileTest, MissingDamagedAndLaterFiles) {
    const std::string other = dir.write("OTHER.qmv", kCatalogue);
    EXPECT_EQ(CatalogueDetails::load(other).state(), DetailsState::Missing);

    writeFile(detailsPathFor(other), "not details at all");
    EXPECT_EQ(CatalogueDetails::load(other).state(), DetailsState::Damaged);

    // These are well-formed details with one byte changed, so the answer must be Unsupported and
    // not Damaged.
    std::string later = readFile(detailsPathFor(catalogue));
    later[8] = 2;
    writeFile(detailsPathFor(other), later);
    EXPECT_EQ(CatalogueDetails::load(other).state(), DetailsState::Unsupported);

    // The file has to go before a folder can take its name. Something is there but cannot be read
    // as a file, which must not pass for Missing.
    std::filesystem::remove(detailsPathFor(other));
    std::filesystem::create_directory(detailsPathFor(other));
    EXPECT_EQ(CatalogueDetails::load(other).state(), DetailsState::Unreadable);
}

TEST_F(DetailsFileTest, LastCheckIsRecordedAndKeepsTheRest) {
    ASSERT_FALSE(recordLastCheck(catalogue, 1798238305, "in Ordnung"));
    const CatalogueDetails loaded = CatalogueDetails::load(catalogue);
    ASSERT_TRUE(loaded.valid());
    // The expected value is the first details with the two check fields set, so a lost label or
    // file record would show.
    DiscDetails expected = twoFiles();
    expected.disc.lastCheckAt = 1798238305;
    expected.disc.lastCheckOutcome = "in Ordnung";
    EXPECT_EQ(loaded.view().all(), expected);

    // After a change by hand the old details are not brought back to life by a check.
    writeFile(catalogue, kCatalogue + catalogueBytes({file("neu.txt")}));
    // ESTALE tells that details exist but belong to other content; ENOENT below tells that the
    // catalogue has none to record the check in.
    EXPECT_EQ(errorOf(recordLastCheck(catalogue, 1798238400, "x"), catalogue), ESTALE);
    EXPECT_EQ(stateNow(), DetailsState::Stale);
    const std::string none = dir.write("NONE.qmv", kCatalogue);
    EXPECT_EQ(errorOf(recordLastCheck(none, 1, "x"), none), ENOENT);
}

TEST_F(DetailsFileTest, RemovedWithItsCatalogue) {
    EXPECT_TRUE(removeDetailsFile(catalogue));
    EXPECT_FALSE(testing::fileExists(detailsPathFor(catalogue)));
    EXPECT_TRUE(removeDetailsFile(catalogue));  // none left is success too
    EXPECT_EQ(readFile(catalogue), kCatalogue);
}

TEST_F(DetailsFileTest, AMissingCatalogueGetsNoDetails) {
    // The failure names the catalogue and not the details path, which errorOf checks.
    EXPECT_EQ(errorOf(writeDetailsFile(dir / "NONE.qmv", twoFiles()), dir / "NONE.qmv"), ENOENT);
    EXPECT_FALSE(testing::fileExists(detailsPathFor(dir / "NONE.qmv")));
}

// A file of many blocks, its records crossing block boundaries (they start 8 bytes into one):
// every record reads back whole, by index and by its line.
TEST_F(DetailsFileTest, LargeFilesReadBackAcrossBlocks) {
    DiscDetails many;
    many.checksums = true;
    many.disc.label = std::string(3000, 'L');  // a head longer than one block
    for (std::uint64_t i = 0; i < 1000; ++i) {
        // Size, time and checksum all depend on i, so a record read from the wrong place cannot
        // equal the expected one.
        many.files.push_back(
            {i * 10, i, std::int64_t(i) * 7, kDetailHasChecksum, Sha256::of(std::to_string(i))});
    }
    ASSERT_FALSE(writeDetailsFile(catalogue, many));
    const CatalogueDetails loaded = CatalogueDetails::load(catalogue);
    ASSERT_TRUE(loaded.valid());
    EXPECT_EQ(loaded.view().all(), many);
    std::size_t cursor = 0;
    for (std::uint64_t i = 0; i < 1000; i += 7) {
        FileDetails file;
        ASSERT_TRUE(loaded.view().findLineFrom(cursor, i * 10, file)) << i;
        EXPECT_EQ(file, many.files[i]);
    }
}

}  // namespace
}  // namespace korvanex::testing
