// Saving a read disc: the catalogue under the description's name in the data folder, entered in
// the register at the lowest free number with the disc's identity, and the question for another
// name whenever a name cannot be made.

#include "catalogue/disc_save.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue_name.h"
#include "catalogue/details_file.h"
#include "platform/text/ascii_case.h"
#include "support/catalogue_bytes.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

// Answers the question from a script and records every path it was asked about.
struct ScriptedQuestion {
    std::vector<OtherName> answers;
    std::vector<std::string> asked;
    std::vector<std::pair<FailureKind, int>> reasons;  // kind and errno of each refusal

    OtherNameQuestion question() {
        return [this](const std::string& refused, const Failure& why) {
            asked.push_back(refused);
            reasons.emplace_back(why.kind(), why.errorNumber());
            if (asked.size() > answers.size())
                return OtherName{};  // more questions than the test expected: give up
            return answers[asked.size() - 1];
        };
    }
};

class DiscSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        scan.lines = {folder("D:"), file("A.TXT")};
        scan.details = {FileDetails{0, 1, 0, 0, {}}};
        writeFile(settings,
                  "[CDNames]\r\nCDName1=Erste\r\nCDName3=Dritte\r\n[CDArchives]\r\n"
                  "CDArchive1=/E.QMV\r\nCDArchive3=/D.QMV\r\n");
    }

    std::optional<SavedDisc> save(const std::string& description, ScriptedQuestion& script) {
        return saveReadDisc(reg, data.path(), ReadDisc{scan, description, identity, {}},
                            script.question());
    }

    std::optional<RegisterEntry> entryNumbered(const std::string& number) const {
        for (const RegisterEntry& entry : reg.LoadArchiveRegister()) {
            if (entry.NumberText == number)
                return entry;
        }
        return std::nullopt;
    }

    TempDir dir;
    TempDir data{"korvanex-data"};
    std::string settings = dir / "CDArchiv.ini";
    ArchiveRegister reg{settings};
    ScanState scan;
    VolumeIdentity identity{"URLAUB", "2026-12-24-10-19-28-00"};
    const std::string savedBytes = catalogueBytes({folder("D:"), file("A.TXT")});
};

TEST_F(DiscSaveTest, SavesUnderTheDescriptionAndRegistersAtTheLowestFreeNumber) {
    ScriptedQuestion script;
    const std::optional<SavedDisc> saved = save("Urlaub 98", script);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(script.asked.empty());
    EXPECT_EQ(saved->nativePath, data / "Urlaub 98.qmv");
    EXPECT_EQ(readFile(saved->nativePath), savedBytes);
    EXPECT_EQ(saved->number, 2);
    EXPECT_FALSE(saved->detailsFailure);
    EXPECT_TRUE(fileExists(detailsPathFor(saved->nativePath))) << "the details file lies beside it";

    const std::optional<RegisterEntry> entry = entryNumbered("2");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Description, "Urlaub 98");
    // The register holds the path with its letters a-z upper-cased, as ever.
    EXPECT_EQ(entry->CatalogPath, toUpperAscii(data / "Urlaub 98.qmv"));
    EXPECT_EQ(saved->registeredPath, entry->CatalogPath);
    EXPECT_EQ(entry->volume, identity);
}

// Every name that cannot be made is asked about; giving up leaves the register and the folder
// as they were.
TEST_F(DiscSaveTest, RefusedNamesAreAskedAboutAndGivingUpSavesNothing) {
    struct Row {
        const char* name;
        std::string description;
        const char* existing;  // a file already in the data folder, or nullptr
        std::pair<FailureKind, int> reason;
    };
    const std::pair<FailureKind, int> exists{FailureKind::CatalogueNotCreated, EEXIST};
    const std::pair<FailureKind, int> empty{FailureKind::EmptyDescription, 0};
    const std::pair<FailureKind, int> notAName{FailureKind::NotAFileName, 0};
    const Row rows[] = {
        {"exists", "Urlaub", "Urlaub.qmv", exists},
        {"exists in another letter case", "Urlaub", "URLAUB.QMV", exists},
        {"empty description", "", nullptr, empty},
        {"blanks only", "   ", nullptr, empty},
        {"leads into a folder", "sub/Urlaub", nullptr, notAName},
        {"NUL byte", std::string("Ur\0laub", 7), nullptr, notAName},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir folder{"korvanex-data"};
        data.mkdir("sub");
        if (row.existing)
            writeFile(folder / row.existing, "alt");
        const std::string before = readFile(settings);
        ScriptedQuestion script;
        EXPECT_FALSE(saveReadDisc(reg, folder.path(), ReadDisc{scan, row.description, identity, {}},
                                  script.question()));
        ASSERT_EQ(script.asked.size(), 1u);
        EXPECT_EQ(script.asked[0], catalogueFileName(folder.path(), row.description));
        EXPECT_EQ(script.reasons[0], row.reason);
        EXPECT_EQ(readFile(settings), before);
        if (row.existing) {
            EXPECT_EQ(readFile(folder / row.existing), "alt") << "never written over";
        }
    }
}

TEST_F(DiscSaveTest, AChosenNameIsUsedAsItIsAndARetryKeepsTheDescriptionsName) {
    writeFile(data / "Urlaub.qmv", "alt");
    ScriptedQuestion script;
    script.answers = {OtherName{OtherName::Answer::Retry, ""},
                      OtherName{OtherName::Answer::Use, data / "sub-Urlaub.qmv"}};
    const std::optional<SavedDisc> saved = save("Urlaub", script);
    ASSERT_TRUE(saved);
    EXPECT_EQ(script.asked, (std::vector<std::string>{data / "Urlaub.qmv", data / "Urlaub.qmv"}));
    EXPECT_EQ(saved->nativePath, data / "sub-Urlaub.qmv");
    EXPECT_EQ(readFile(data / "sub-Urlaub.qmv"), savedBytes);
    EXPECT_EQ(readFile(data / "Urlaub.qmv"), "alt");
    ASSERT_TRUE(entryNumbered("2"));
    EXPECT_EQ(entryNumbered("2")->CatalogPath, toUpperAscii(data / "sub-Urlaub.qmv"));

    // A description that leads into a folder stays refused on a retry, even where the folder
    // exists; only a name the user chose may go there.
    data.mkdir("a");
    ScriptedQuestion twice;
    twice.answers = {OtherName{OtherName::Answer::Retry, ""}};
    EXPECT_FALSE(save("a/b", twice));
    EXPECT_EQ(twice.asked.size(), 2u);
    EXPECT_FALSE(fileExists(data / "a/b.qmv"));
}

TEST_F(DiscSaveTest, ARegisterThatCannotNumberRefusesBeforeAnyFileIsMade) {
    writeFile(settings, "[CDNames]\r\nCDNameX=Kaputt\r\n[CDArchives]\r\nCDArchiveX=/K.QMV\r\n");
    ScriptedQuestion script;
    EXPECT_THROW(save("Urlaub", script), RegisterError);
    EXPECT_TRUE(script.asked.empty());
    EXPECT_FALSE(fileExists(data / "Urlaub.qmv"));
}

// A details file that cannot be written does not undo the save; it comes back as the failure
// naming the catalogue, for the window or the command line to report.
TEST_F(DiscSaveTest, DetailsThatCannotBeWrittenComeBackBesideTheSave) {
    data.mkdir("Urlaub.qmv.details");  // a folder where the details file would go
    ScriptedQuestion script;
    const std::optional<SavedDisc> saved = save("Urlaub", script);
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->detailsFailure);
    EXPECT_EQ(saved->detailsFailure->kind(), FailureKind::DetailsNotWritten);
    EXPECT_EQ(saved->detailsFailure->path(), data / "Urlaub.qmv");
    EXPECT_NE(saved->detailsFailure->errorNumber(), 0);
    EXPECT_EQ(readFile(saved->nativePath), savedBytes);
    EXPECT_TRUE(entryNumbered("2"));
}

}  // namespace
}  // namespace korvanex::testing
