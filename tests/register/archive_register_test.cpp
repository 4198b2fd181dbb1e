/*
 * Checks the archive register against real files: a test writes raw CDArchiv.ini bytes, runs
 * register calls, then compares results, failure texts or the exact bytes left. An entry is a pair
 * of keys, CDNameN in [CDNames] and CDArchiveN in [CDArchives]; an empty name marks it deleted and
 * frees its number. The fixture gives each test one path and one register object, and tests
 * rewrite the file between calls, so they rely on a call seeing the current content. Tests about
 * rights, hangs and simultaneous writers run parts in child processes and judge them by their exit
 * results.
 */
#include "register/archive_register.h"
#include "platform/fs/file_io.h"
#include "support/file_size_limit.h"

#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

#include "platform/text/failure_text.h"
#include "register/ini_file.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using testing::FileSizeLimit;
using testing::readFile;
using testing::runUnprivileged;
using testing::startChild;
using testing::TempDir;
using testing::waitChild;
using testing::writeFile;

TEST(DescriptionFromFileName, DropsFolderAndLastExtension) {
    struct Row {
        const char* path;
        const char* description;
    };
    // Only the last dot of the last path part counts: "archive.tar.qmv" keeps "archive.tar", and
    // the dots in "ordner.mit.punkt" belong to a folder, so "Name" stays whole. The extension is
    // not compared with a fixed spelling, as "relativ.QMV" shows.
    const Row rows[] = {
        {"/home/anna/kataloge/Disc 7.qmv", "Disc 7"},
        {"/tmp/archive.tar.qmv", "archive.tar"},
        {"/tmp/ohne_endung", "ohne_endung"},
        {"/tmp/ordner.mit.punkt/Name", "Name"},
        {"relativ.QMV", "relativ"},
        {"/tmp/.qmv", ".qmv"},          // nothing would be left: the entry must stay visible
        {"/tmp/a:b\\c.qmv", "a:b\\c"},  // ordinary bytes in a Linux name
    };
    for (const Row& row : rows)
        EXPECT_EQ(descriptionFromFileName(row.path), row.description) << row.path;
}

class RegisterTest : public ::testing::Test {
protected:
    // The order of these three members matters: the folder must exist before path is built from
    // it, and path before reg is constructed. They are destroyed in reverse, so the folder goes
    // last.
    TempDir dir{"korvanex-register", 0777};  // open to the unprivileged children
    std::string path = dir / "CDArchiv.ini";
    ArchiveRegister reg{path};
};

// Turns a RegisterError into the text a user would read, so a test can compare whole messages.
// Other exception types pass through and fail the test, and a call that succeeds yields a marker
// that equals none of the expected messages.
std::string errorOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const RegisterError& e) {
        return failureText(e);
    }
    return "(no error)";
}

// Names and paths are joined by number, not by position: CDName3 stands first but finds its path
// in the third archive key, even though that key is spelled in capitals. CDName2 is empty and is
// dropped although it has a path, while CDName0 has no path and is still listed, with an empty
// one.
TEST_F(RegisterTest, LoadSkipsDeletedEntriesAndKeepsFileOrder) {
    writeFile(path,
              "[CDNames]\r\nCDName3=Gamma\r\nCDName2=\r\nCDName1=Alpha\r\nCDName123=Omega\r\n"
              "CDName0=Zeta\r\n"
              "[CDArchives]\r\nCDArchive1=/a.qmv\r\nCDArchive2=/b.qmv\r\nCDARCHIVE3=/c.qmv\r\n"
              "CDArchive123=P\r\n");
    const std::vector<RegisterEntry> entries = reg.LoadArchiveRegister();
    // A fatal check, because the loop below indexes expected by the size of entries and would run
    // past its end if more came back.
    ASSERT_EQ(entries.size(), 4u);
    const std::vector<std::vector<std::string>> expected = {{"Gamma", "3", "/c.qmv"},
                                                            {"Alpha", "1", "/a.qmv"},
                                                            {"Omega", "123", "P"},
                                                            {"Zeta", "0", ""}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Description, expected[i][0]);
        EXPECT_EQ(entries[i].NumberText, expected[i][1]);
        EXPECT_EQ(entries[i].CatalogPath, expected[i][2]) << "entry " << i;
    }
}

// With no file there are no numbers in use, so both rules start at 1, and sounds default to on.
TEST_F(RegisterTest, MissingFileIsAnEmptyRegister) {
    EXPECT_TRUE(reg.LoadArchiveRegister().empty());
    EXPECT_EQ(reg.LowestFreeEntryNumber(), 1);
    EXPECT_EQ(reg.EntryNumberAfterHighest(), 1);
    EXPECT_TRUE(reg.ReadSoundsEnabled());
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The [CDNames] lines of a file and the numbers both allocation rules must give for it.
struct AllocationCase {
    const char* name;
    std::string names;
    long long lowest;
    // Wider than the 32-bit numbers accepted in keys, since the highest key 2147483647 must give
    // 2147483648 here without wrapping round.
    long long afterHighest;
};

// Keeps the test names short in listings.
void PrintTo(const AllocationCase& c, std::ostream* os) {
    *os << c.name;
}

class AllocationTest : public RegisterTest, public ::testing::WithParamInterface<AllocationCase> {};

TEST_P(AllocationTest, BothRules) {
    const AllocationCase& c = GetParam();
    writeFile(path, "[CDNames]\r\n" + c.names);
    // Both queries come before the add, because the add stores an entry and would change their
    // answers.
    EXPECT_EQ(reg.LowestFreeEntryNumber(), c.lowest);
    EXPECT_EQ(reg.EntryNumberAfterHighest(), c.afterHighest);
    // Adding must take the very number the query announced; "x" and "p" are merely a description
    // and path that are accepted.
    EXPECT_EQ(reg.AddRegisterEntry(EntryAllocation::LowestFree, "x", "p"), c.lowest);
}

// The lowest rule looks for the first positive number without a named entry, whatever the order of
// the lines: 2, 1, 3 gives 4, and 5 alone gives 1. The other rule adds one to the highest named
// number, so 5 alone gives 6. Deleted entries count for neither: with 1 and 3 named and 2 blank,
// the results are 2 and 4. Zero, negative numbers and foreign keys never raise a result, and 0x2
// and $3 count as 2 and 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllocationTest,
    ::testing::Values(
        AllocationCase{"EmptySection", "", 1, 1},
        AllocationCase{"GapOfDeletedEntry", "CDName1=A\r\nCDName2=\r\nCDName3=C\r\n", 2, 4},
        AllocationCase{"HandMadeOrder", "CDName2=B\r\nCDName1=A\r\nCDName3=C\r\n", 4, 4},
        AllocationCase{"DescendingOrder", "CDName3=C\r\nCDName2=B\r\nCDName1=A\r\n", 4, 4},
        AllocationCase{"DeletedLastEntryIsReused", "CDName1=A\r\nCDName2=B\r\nCDName3=\r\n", 3, 3},
        AllocationCase{"ZeroIsPassedOver", "CDName0=Zeta\r\n", 1, 1},
        AllocationCase{"NegativeIsPassedOver", "CDName-4=N\r\nCDName2=B\r\n", 1, 3},
        AllocationCase{"OnlyHighNumber", "CDName5=E\r\n", 1, 6},
        AllocationCase{"PrefixIgnoresCase", "cdname1=A\r\nCdNaMe2=B\r\n", 3, 3},
        AllocationCase{"OtherKeysPassedOver", "Foo=bar\r\nCDNam=x\r\nCDName1=A\r\n", 2, 2},
        AllocationCase{"HexNumbers", "CDName0x2=B\r\nCDName$3=C\r\nCDName1=A\r\n", 4, 4},
        AllocationCase{"DuplicateNumbers", "CDName1=A\r\nCDName1=A2\r\nCDName2=B\r\n", 3, 3},
        AllocationCase{"NoThreeDigitLimit", "CDName999=A\r\nCDName1000=B\r\n", 1, 1001},
        AllocationCase{"LargestIntegerDoesNotOverflow", "CDName1=A\r\nCDName2147483647=B\r\n", 2,
                       2147483648LL}),
    [](const ::testing::TestParamInfo<AllocationCase>& info) { return info.param.name; });

TEST_F(RegisterTest, ManyEntriesHaveNoLimit) {
    // Numbers are handed out without gaps, so the i-th add must return i; a fatal check stops at
    // the first wrong one instead of reporting hundreds.
    for (int i = 1; i <= 300; ++i) {
        ASSERT_EQ(reg.AddRegisterEntry(EntryAllocation::AfterHighest, "D" + std::to_string(i),
                                       "/p" + std::to_string(i)),
                  i);
    }
    const std::vector<RegisterEntry> entries = reg.LoadArchiveRegister();
    ASSERT_EQ(entries.size(), 300u);
    EXPECT_EQ(entries.back().NumberText, "300");
    EXPECT_EQ(entries.back().CatalogPath, "/p300");
    reg.ClearRegisterEntry("17");
    // Clearing 17 opens a gap that the lowest rule fills at once, while entry 300 still stands, so
    // the other rule stays at 301.
    EXPECT_EQ(reg.LowestFreeEntryNumber(), 17);
    EXPECT_EQ(reg.EntryNumberAfterHighest(), 301);
}

// The programs word a failure from its kind and fields, so those must name what failed.
TEST_F(RegisterTest, FailuresCarryTheirKindAndWhatTheirMessageNeeds) {
    // Returns a copy of the exception, so its kind and fields can be checked after the catch block
    // has ended; an empty result means that nothing was thrown.
    auto failureOf = [](const std::function<void()>& operation) -> std::optional<RegisterError> {
        try {
            operation();
        } catch (const RegisterError& e) {
            return e;
        }
        return std::nullopt;
    };
    writeFile(path, "[CDNames]\r\nCDNameX=Hand\r\n");
    std::optional<RegisterError> e = failureOf([&] { reg.LowestFreeEntryNumber(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), FailureKind::NotAnInteger);
    // The value is the rest of the key after "CDName", not the whole key and not the description
    // "Hand".
    EXPECT_EQ(e->value(), "X");

    e = failureOf([&] { reg.AddRegisterEntry(EntryAllocation::LowestFree, " ", "/a.qmv"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), FailureKind::EmptyDescription);

    // A folder in place of the file makes the read fail by the type of what it finds, which is a
    // different kind from a missing file, as that one counts as an empty register.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    e = failureOf([&] { reg.LoadArchiveRegister(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), FailureKind::SettingsNotRegularFile);
    EXPECT_EQ(e->path(), path);
}

TEST_F(RegisterTest, KeyWithoutIntegerStopsAllocationBeforeAnyWrite) {
    // The message quotes the rest of the key exactly as it stands, including nothing at all for a
    // bare "CDName" and the blank in " 7". 2147483648 is one above the largest 32-bit integer and
    // is refused rather than wrapped or skipped.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"CDNameX=Hand\r\n", "'X' ist kein gültiger Integerwert"},
        {"CDName1=A\r\nCDName=B\r\n", "'' ist kein gültiger Integerwert"},
        {"CDName2147483648=B\r\n", "'2147483648' ist kein gültiger Integerwert"},
        {"CDName 7=B\r\n", "' 7' ist kein gültiger Integerwert"},
    };
    for (const auto& [names, message] : cases) {
        const std::string before = "[CDNames]\r\n" + names;
        writeFile(path, before);
        EXPECT_EQ(errorOf([&] { reg.LowestFreeEntryNumber(); }), message) << names;
        EXPECT_EQ(errorOf([&] { reg.EntryNumberAfterHighest(); }), message) << names;
        // "n" and "p" would be accepted by themselves, so the unreadable key is the only possible
        // cause of the failure.
        EXPECT_EQ(errorOf([&] { reg.AddRegisterEntry(EntryAllocation::AfterHighest, "n", "p"); }),
                  message)
            << names;
        // Compared byte for byte, since a failed add must not leave even one of its two keys
        // behind.
        EXPECT_EQ(readFile(path), before);
    }
    // A deleted entry is not listed, so its key's rest is never read.
    writeFile(path, "[CDNames]\r\nCDNameX=\r\n");
    EXPECT_EQ(reg.LowestFreeEntryNumber(), 1);
}

struct IntegerCase {
    const char* text;
    // Empty when the text is no integer, which keeps a refusal apart from a valid 0.
    std::optional<std::int32_t> value;
};

TEST(ParseIntegerText, AcceptsWhatTheNumberConversionAccepts) {
    // Decimal, 0x and $ forms are accepted, each with an optional sign before the prefix, so
    // "-$10" is -16. The whole text must be used up: a blank at either end, a trailing letter or a
    // second sign refuses it. Hex is held to the signed range as well, so 0x7FFFFFFF passes and
    // 0x80000000 does not turn into a negative number. The minimum is written as -2147483647 - 1
    // because the literal 2147483648 does not fit in an int.
    const IntegerCase cases[] = {
        {"12", 12},
        {"007", 7},
        {"+7", 7},
        {"-3", -3},
        {"0x1F", 31},
        {"0XfF", 255},
        {"$10", 16},
        {"-$10", -16},
        {"-0x10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"0x7FFFFFFF", 2147483647},
        {"2147483648", std::nullopt},
        {"0x80000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"12a", std::nullopt},
        {"0x1G", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"--1", std::nullopt},
        {"ja", std::nullopt},
    };
    for (const IntegerCase& c : cases)
        EXPECT_EQ(parseIntegerText(c.text), c.value) << c.text;
}

TEST_F(RegisterTest, FirstWriteCreatesBothSections) {
    reg.WriteRegisterEntry(1, "Alpha", "/home/u/ALPHA.QMV");
    // The names section comes first, a blank line separates the two, and a new file gets CR LF
    // line ends.
    EXPECT_EQ(readFile(path),
              "[CDNames]\r\nCDName1=Alpha\r\n\r\n[CDArchives]\r\nCDArchive1=/home/u/ALPHA.QMV\r\n");
}

TEST_F(RegisterTest, RewritingDeletedEntryReplacesItsKeysInPlace) {
    writeFile(path,
              "[CDNames]\r\nCDName1=A\r\nCDName2=B\r\nCDName3=\r\n\r\n"
              "[CDArchives]\r\nCDArchive1=/a\r\nCDArchive2=/b\r\nCDArchive3=\r\n");
    // Entry 3 is blank, so the highest named number is 2 and the next one is 3, although keys with
    // that number are still in the file.
    ASSERT_EQ(reg.EntryNumberAfterHighest(), 3);
    reg.WriteRegisterEntry(3, "Neu", "/n");
    // The old keys must be filled, not followed by new ones: the first key of a name counts, so an
    // appended CDName3 would stay hidden behind the blank one.
    EXPECT_EQ(readFile(path),
              "[CDNames]\r\nCDName1=A\r\nCDName2=B\r\nCDName3=Neu\r\n\r\n"
              "[CDArchives]\r\nCDArchive1=/a\r\nCDArchive2=/b\r\nCDArchive3=/n\r\n");
}

TEST_F(RegisterTest, ClearBlanksOnlyTheEntrysTwoKeys) {
    // The numbers 1 and 123 share their first digit, so a match on the start of a key instead of
    // the whole key would hit the wrong entry.
    writeFile(path,
              "[CDNames]\r\nCDName1=A\r\nCDName123=Omega\r\n"
              "[CDArchives]\r\nCDArchive1=/a\r\nCDArchive123=P\r\n[Sounds]\r\nEnabled=0\r\n");
    reg.ClearRegisterEntry("123");
    // The two keys stay in the file with empty values; the lines are not removed, and the other
    // section keeps its bytes.
    EXPECT_EQ(readFile(path),
              "[CDNames]\r\nCDName1=A\r\nCDName123=\r\n"
              "[CDArchives]\r\nCDArchive1=/a\r\nCDArchive123=\r\n[Sounds]\r\nEnabled=0\r\n");
    ASSERT_EQ(reg.LoadArchiveRegister().size(), 1u);
    EXPECT_EQ(reg.LoadArchiveRegister()[0].NumberText, "1");
}

TEST_F(RegisterTest, RenameKeepsPathAndEmptyNameDeletes) {
    reg.WriteRegisterEntry(1, "Alt", "/alt.qmv");
    reg.WriteRegisterEntry(2, "Zwei", "/zwei.qmv");
    // The number is passed as text, in the form in which the listing gives it in NumberText.
    reg.RenameRegisterEntry("1", "Neu");
    std::vector<RegisterEntry> entries = reg.LoadArchiveRegister();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Description, "Neu");
    EXPECT_EQ(entries[0].CatalogPath, "/alt.qmv");

    reg.RenameRegisterEntry("1", "");
    entries = reg.LoadArchiveRegister();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Description, "Zwei");
    // Renaming to nothing blanks the name alone. The path key stays behind, unlike after
    // ClearRegisterEntry, yet the number counts as free because only the name decides that.
    EXPECT_NE(readFile(path).find("CDArchive1=/alt.qmv\r\n"), std::string::npos);
    EXPECT_EQ(reg.LowestFreeEntryNumber(), 1);
}

// A full disk (here a file-size limit) is named as the reason, so the user is not sent
// looking for a missing right; the register stays as it was.
TEST_F(RegisterTest, AFullDiskIsNamedAsTheReason) {
    const std::string before = "[CDNames]\r\nCDName1=A\r\n[CDArchives]\r\nCDArchive1=/a\r\n";
    writeFile(path, before);
    std::string message;
    {
        // Eight spare bytes let the present content fit but not the writes below: the line
        // "CDName2=Lange Beschreibung" alone takes 26 bytes, and the long rename adds 99.
        const FileSizeLimit limit(before.size() + 8);
        // Without a limit in force the writes would succeed and the test would say nothing about a
        // full disk.
        ASSERT_TRUE(limit.armed());
        message = errorOf([&] {
            reg.AddRegisterEntry(EntryAllocation::LowestFree, "Lange Beschreibung", "/b.qmv");
        });
        reg.RenameRegisterEntry("1", "A");  // unchanged: nothing to write, no failure
        const std::string renamed =
            errorOf([&] { reg.RenameRegisterEntry("1", std::string(100, 'x')); });
        // Adding and renaming must give the same reason, so the text is compared once more below
        // only for one of them.
        EXPECT_EQ(renamed, message);
    }
    EXPECT_EQ(message, "Kann nicht nach " + path + " schreiben: Die Datei ist zu groß");
    // Read after the limit object has gone out of scope, to show that neither failed write touched
    // the old content.
    EXPECT_EQ(readFile(path), before);
}

// A writer killed at any moment while its copy exists leaves a copy that the next write
// recognises and removes: the copy bears its writer's process id in its name from the moment it
// is made until it takes the register's name. A live writer's copy and look-alikes stay.
TEST_F(RegisterTest, ADeadWritersCopyIsRemovedByTheNextWrite) {
    writeFile(path, "[CDNames]\r\nCDName1=A\r\n");
    const pid_t writer = startChild([&] {
        std::string copy;
        // Uses the register's own way of making a copy, so the file left behind has the name a
        // real writer would give it.
        const int fd = createCopyBeside(path, 0600, copy);
        // Killed at once, before a byte is written or anything else is done to the copy.
        if (fd >= 0)
            ::raise(SIGKILL);
        return 1;
    });
    // A child that could not make its copy would return 1, so -1 shows that it was ended by the
    // signal and the copy is really there.
    EXPECT_EQ(waitChild(writer), -1);
    std::string live;
    // This copy bears the id of the test process, which is still running during the write below,
    // so it must be left alone.
    const int liveFd = createCopyBeside(path, 0600, live);
    ASSERT_GE(liveFd, 0);
    const std::string lookAlike = path + ".1.abc";
    writeFile(lookAlike, "x");
    const auto folder = std::filesystem::path(path).parent_path();
    auto names = [&] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.insert(entry.path().string());
        return found;
    };
    // The register, the dead writer's copy, the live copy and the look-alike. Checking this first
    // proves that there is something to remove.
    ASSERT_EQ(names().size(), 4u);

    reg.WriteRegisterEntry(2, "B", "/b");
    // Exactly the dead copy is gone, and the write's own copy has taken the register's name
    // instead of adding a fifth file.
    EXPECT_EQ(names(), (std::set<std::string>{path, live, lookAlike}));
    ::close(liveFd);
}

TEST_F(RegisterTest, RefusedWritesThrowAndChangeNothing) {
    const std::string before = "[CDNames]\r\nCDName1=A\r\n[CDArchives]\r\nCDArchive1=/a\r\n";
    writeFile(path, before);
    ::chmod(path.c_str(), 0444);
    const std::string expected = "Kann nicht nach " + path + " schreiben: Zugriff verweigert";
    // Both ways of adding, both ways of changing an entry and both switches are tried, since each
    // is a separate entry point that must report the refusal.
    const std::vector<std::function<void()>> operations = {
        [&] { reg.WriteRegisterEntry(2, "B", "/b"); },
        [&] { reg.AddRegisterEntry(EntryAllocation::LowestFree, "B", "/b"); },
        [&] { reg.ClearRegisterEntry("1"); },
        [&] { reg.RenameRegisterEntry("1", "Neu"); },
        [&] { reg.WriteSoundsEnabled(false); },
        [&] { reg.writeOtherArchivesEnabled(true); },
    };
    for (std::size_t i = 0; i < operations.size(); ++i) {
        // Run without privileges because root may write to a file of mode 0444, and the refusal
        // would then not occur. The comparison happens in the child and only 0 or 1 comes back.
        const int result =
            runUnprivileged([&] { return errorOf(operations[i]) == expected ? 0 : 1; });
        EXPECT_EQ(result, 0) << "operation " << i;
    }
    EXPECT_EQ(readFile(path), before);
}

// Text that would not read back as written: a description of blanks alone would list as
// nothing (a deleted entry whose number the next add takes), a path with a blank at its end or
// a line break would come back as another file.
TEST_F(RegisterTest, RefusesWhatWouldNotReadBackAndWritesNothing) {
    const std::string before = "[CDNames]\r\nCDName1=A\r\n[CDArchives]\r\nCDArchive1=/a\r\n";
    const std::string emptyText = "Die Beschreibung darf nicht leer sein";
    // Quotes the path as given, so the expected text holds the very blank or line break that
    // caused the refusal.
    const auto pathText = [](const std::string& p) {
        return "Der Pfad \"" + p +
               "\" lässt sich nicht unverändert im Register speichern (Leerzeichen am Anfang "
               "oder Ende oder ein Zeilenumbruch)";
    };
    struct Case {
        const char* name;
        std::string description;
        std::string path;
        std::string error;
    };
    // The first four rows fail on the description with a good path, the other four on the path
    // with a good description, so each message has one cause. A description of line breaks counts
    // as blank too.
    const Case cases[] = {
        {"blanks", "   ", "/b.qmv", emptyText},
        {"tab", "\t", "/b.qmv", emptyText},
        {"line breaks", " \r\n\n ", "/b.qmv", emptyText},
        {"empty", "", "/b.qmv", emptyText},
        {"blank at the end", "B", "/trail.qmv ", pathText("/trail.qmv ")},
        {"tab at the start", "B", "\t/lead.qmv", pathText("\t/lead.qmv")},
        {"LF inside", "B", "/nl\nname.qmv", pathText("/nl\nname.qmv")},
        {"CR inside", "B", "/cr\rname.qmv", pathText("/cr\rname.qmv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, before);
        EXPECT_EQ(errorOf([&] { reg.WriteRegisterEntry(2, c.description, c.path); }), c.error);
        // Adding checks the same texts as writing to a fixed number, under either rule, and must
        // do so before a number is used up.
        for (const EntryAllocation rule :
             {EntryAllocation::LowestFree, EntryAllocation::AfterHighest}) {
            EXPECT_EQ(errorOf([&] { reg.AddRegisterEntry(rule, c.description, c.path); }), c.error);
        }
        EXPECT_EQ(readFile(path), before);
    }
    // Blanks around a description are no loss: it still lists.
    EXPECT_EQ(reg.AddRegisterEntry(EntryAllocation::AfterHighest, "  B \t", "/b.qmv"), 2);
    // The blanks are dropped when the entry is read, so "  B \t" lists as "B".
    EXPECT_EQ(reg.LoadArchiveRegister().at(1).Description, "B");
    EXPECT_EQ(reg.LoadArchiveRegister().at(1).CatalogPath, "/b.qmv");
}

// A remove or a rename that the listing would not show is refused and writes nothing; the
// file keeps its profile semantics (first key of a name counts, keys are matched whole).
TEST_F(RegisterTest, RemoveAndRenameThatTheListingWouldNotShowAreRefused) {
    struct Case {
        const char* name;
        std::string file;
        std::string numberText;  // as the listing shows it
    };
    // In the first file the listing shows "07", the rest after six characters, but a change would
    // address CDName07, which is not there. In the second the blank CDName1 is found first, while
    // the listed entry is the later cdname1, so a change to the first would leave "Doppelt"
    // listed.
    const Case cases[] = {
        {"key without the CDName prefix", "[CDNames]\r\nDisk__07=Hand\r\n[CDArchives]\r\n", "07"},
        {"second key of the same name",
         "[CDNames]\r\nCDName1=\r\ncdname1=Doppelt\r\n[CDArchives]\r\nCDArchive1=/d\r\n", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.file);
        ASSERT_EQ(reg.LoadArchiveRegister().size(), 1u);
        ASSERT_EQ(reg.LoadArchiveRegister()[0].NumberText, c.numberText);
        EXPECT_EQ(errorOf([&] { reg.ClearRegisterEntry(c.numberText); }),
                  "Eintrag " + c.numberText + " lässt sich in " + path +
                      " nicht entfernen: er bliebe im Register aufgeführt");
        // A new name, nothing and blanks take different paths through a rename, two of them
        // deleting, but all must give the rename message and not the remove one.
        for (const char* description : {"Neu", "", "  "}) {
            EXPECT_EQ(errorOf([&] { reg.RenameRegisterEntry(c.numberText, description); }),
                      "Eintrag " + c.numberText + " lässt sich in " + path +
                          " nicht umbenennen: das Register zeigte die neue Beschreibung nicht")
                << "'" << description << "'";
        }
        EXPECT_EQ(readFile(path), c.file);
    }
    // Renaming to blanks deletes like renaming to nothing.
    writeFile(path, "[CDNames]\r\nCDName1=A\r\nCDName2=B\r\n");
    reg.RenameRegisterEntry("1", " \t ");
    ASSERT_EQ(reg.LoadArchiveRegister().size(), 1u);
    EXPECT_EQ(reg.LoadArchiveRegister()[0].Description, "B");
}

// A settings file that is none: each operation fails at once with a message, none blocks or
// reads without end. Run in a child with an alarm, so a hang fails instead of stalling.
TEST_F(RegisterTest, SettingsFileThatIsNoRegularFileIsRefusedByEveryOperation) {
    struct Case {
        const char* name;
        // Runs in the test process before the register is built, so the children find the file
        // already in place.
        std::function<std::string()> make;  // returns the settings path
        std::string reason;
        // Writes are tried on copies of our own only: a faulty write as root could replace a
        // system device with a file.
        bool tryWrites = true;
    };
    const Case cases[] = {
        {"FIFO",
         [&] {
             ::mkfifo(path.c_str(), 0666);
             return path;
         },
         ": keine gewöhnliche Datei"},
        {"folder",
         [&] {
             std::filesystem::create_directory(path);
             return path;
         },
         ": keine gewöhnliche Datei"},
        {"device", [] { return std::string("/dev/null"); }, ": keine gewöhnliche Datei", false},
        {"link to a device",
         [&] {
             std::filesystem::create_symlink("/dev/null", path);
             return path;
         },
         ": keine gewöhnliche Datei", false},
        {"too large",
         [&] {
             // The content is valid at its start, so only the size can be the reason for the
             // refusal; the file is then grown to one byte over the limit.
             writeFile(path, "[CDNames]\r\nCDName1=A\r\n");
             std::filesystem::resize_file(path, IniFile::kMaxBytes + 1);
             return path;
         },
         ": größer als 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left. For a link this removes the link itself, not the
        // device it points to.
        std::filesystem::remove_all(path);
        const std::string settings = c.make();
        const ArchiveRegister r(settings);
        // The same text is expected from reads and writes, since a write has to read the present
        // content first and fails there.
        const std::string expected = "Kann " + settings + " nicht lesen" + c.reason;
        // The order matters: the four reads must stay in front, because cases that do not try
        // writes run only the first four.
        const std::vector<std::function<void()>> operations = {
            [&] { r.LoadArchiveRegister(); },
            [&] { r.LowestFreeEntryNumber(); },
            [&] { r.EntryNumberAfterHighest(); },
            [&] { r.ReadSoundsEnabled(); },
            [&] { r.WriteRegisterEntry(1, "B", "/b"); },
            [&] { r.AddRegisterEntry(EntryAllocation::AfterHighest, "B", "/b"); },
            [&] { r.ClearRegisterEntry("1"); },
            [&] { r.RenameRegisterEntry("1", "Neu"); },
            [&] { r.WriteSoundsEnabled(false); },
        };
        const std::size_t tried = c.tryWrites ? operations.size() : 4;
        for (std::size_t i = 0; i < tried; ++i) {
            // Each operation gets its own child and its own five seconds. Opening a FIFO that has
            // no partner can block for good; the alarm then ends the child by a signal, and the
            // result is not 0.
            const int result = testing::waitChild(testing::startChild([&] {
                ::alarm(5);
                return errorOf(operations[i]) == expected ? 0 : 1;
            }));
            EXPECT_EQ(result, 0) << "operation " << i;
        }
    }
    // Looks at the file of the last case, so "too large" must remain the last row. Its unchanged
    // size shows that the refused writes did not replace it.
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::size_t>(st.st_size), IniFile::kMaxBytes + 1) << "left as it was";
}

TEST_F(RegisterTest, SoundsValues) {
    // Sounds are off only when the value in [Sounds] reads as the integer zero, in any accepted
    // form: "0", "0x0" or " 0 ". Text such as "ja", an empty value, a missing key or a key in
    // another section leaves them on, and so does -1.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"[Sounds]\r\nEnabled=0\r\n", false}, {"[Sounds]\r\nEnabled=0x0\r\n", false},
        {"[sounds]\r\nenabled=0\r\n", false}, {"[Sounds]\r\nEnabled= 0 \r\n", false},
        {"[Sounds]\r\nEnabled=1\r\n", true},  {"[Sounds]\r\nEnabled=0x10\r\n", true},
        {"[Sounds]\r\nEnabled=ja\r\n", true}, {"[Sounds]\r\nEnabled=\r\n", true},
        {"[Sounds]\r\nEnabled=-1\r\n", true}, {"[Sounds]\r\n", true},
        {"[CDNames]\r\nEnabled=0\r\n", true},
    };
    for (const auto& [file, on] : cases) {
        writeFile(path, file);
        EXPECT_EQ(reg.ReadSoundsEnabled(), on) << file;
    }
    writeFile(path, "[CDNames]\r\nCDName1=A\r\n");
    reg.WriteSoundsEnabled(false);
    EXPECT_FALSE(reg.ReadSoundsEnabled());
    reg.WriteSoundsEnabled(true);
    // The first write adds the section after a blank line; the second replaces the value in place,
    // so there is one Enabled line and not two.
    EXPECT_EQ(readFile(path), "[CDNames]\r\nCDName1=A\r\n\r\n[Sounds]\r\nEnabled=1\r\n");
}

TEST_F(RegisterTest, OtherArchivesSwitchIsOffUnlessStoredOnAndKeepsTheSoundsBeside) {
    // The default is the reverse of the sounds: only a nonzero integer in [Options] switches this
    // on, so "ja" and an empty value mean off here. Names still match in any case, and 0x10 counts
    // as 16.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false},
        {"[Options]\r\n", false},
        {"[Options]\r\nOtherArchives=0\r\n", false},
        {"[Options]\r\nOtherArchives=ja\r\n", false},
        {"[Options]\r\nOtherArchives=\r\n", false},
        {"[Sounds]\r\nOtherArchives=1\r\n", false},
        {"[Options]\r\nOtherArchives=1\r\n", true},
        {"[options]\r\notherarchives=0x10\r\n", true},
    };
    for (const auto& [file, on] : cases) {
        writeFile(path, file);
        EXPECT_EQ(reg.readOtherArchivesEnabled(), on) << file;
    }
    writeFile(path, "[Sounds]\r\nEnabled=0\r\n");
    reg.writeOtherArchivesEnabled(true);
    EXPECT_TRUE(reg.readOtherArchivesEnabled());
    EXPECT_FALSE(reg.ReadSoundsEnabled());
    reg.writeOtherArchivesEnabled(false);
    // Switching off stores a 0 instead of removing the key, and the sounds section is left as it
    // was.
    EXPECT_EQ(readFile(path), "[Sounds]\r\nEnabled=0\r\n\r\n[Options]\r\nOtherArchives=0\r\n");
}

TEST_F(RegisterTest, TwoCopiesAddingAtOnceNeverShareANumber) {
    constexpr int kAddsPerCopy = 60;
    std::vector<pid_t> copies;
    for (const char* copy : {"a", "b"}) {
        copies.push_back(testing::startChild([&, copy] {
            // Each child opens the register for itself, so the two share nothing but the file, as
            // two running programs would.
            ArchiveRegister mine(path);
            for (int i = 0; i < kAddsPerCopy; ++i) {
                // Even rounds use the highest rule and odd rounds the lowest one. With no deleted
                // entries both lead to the same next number, so the children compete for it under
                // either rule.
                const auto rule =
                    i % 2 ? EntryAllocation::LowestFree : EntryAllocation::AfterHighest;
                mine.AddRegisterEntry(rule, copy + std::to_string(i), "/p");
            }
            return 0;
        }));
    }
    for (const pid_t copy : copies)
        EXPECT_EQ(testing::waitChild(copy), 0);
    const std::vector<RegisterEntry> entries = reg.LoadArchiveRegister();
    std::set<std::string> numbers;
    std::set<std::string> descriptions;
    for (const RegisterEntry& e : entries) {
        numbers.insert(e.NumberText);
        descriptions.insert(e.Description);
    }
    // Finding the number and writing the entry must be one step across processes. A lost write
    // would make the list shorter than 120, a shared number would shrink the number set or
    // overwrite a description.
    EXPECT_EQ(entries.size(), 2u * kAddsPerCopy);
    EXPECT_EQ(numbers.size(), 2u * kAddsPerCopy);
    EXPECT_EQ(descriptions.size(), 2u * kAddsPerCopy);
}

}  // namespace
}  // namespace korvanex::testing
