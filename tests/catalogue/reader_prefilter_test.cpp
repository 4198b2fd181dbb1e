// The reader passes over lines that fail the pattern's filter without comparing them. These
// tests hold its rows against a plain line-by-line reading that compares every line, on
// catalogues built so that filter runs, lead bytes and line ends fall on the edges of the
// reader's 64-byte groups and blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "catalogue/format.h"
#include "catalogue/matcher.h"
#include "catalogue/reader.h"
#include "catalogue/search_pattern.h"
#include "support/search_recorder.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

struct Expected {
    std::vector<std::string> rows;
};

// The pattern rule without the reader's filter: a non-ASCII pattern in either encoding.
bool matchesPlainly(const std::string& text, const std::string& pattern,
                    const MatchOptions& options) {
    const SearchPattern search(pattern);
    return MatchName(text, pattern, options) ||
           (search.windows1252() != nullptr &&
            MatchName(text, search.windows1252()->text(), options));
}

// The catalogue's reading rules, one line at a time and every line compared. Only for files
// this test writes: no 0x1A byte, lines shorter than the kept length.
Expected readPlainly(const std::string& bytes, const std::string& pattern,
                     const MatchOptions& options) {
    Expected out;
    std::string folder, archive;
    bool haveArchive = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t cr = bytes.find('\r', pos);
        if (cr == std::string::npos)
            cr = bytes.size();
        const std::string line = bytes.substr(pos, cr - pos);
        pos = cr + 1;
        if (pos < bytes.size() && bytes[pos] == '\n')
            ++pos;
        if (line.empty())
            continue;
        const std::string text = line.substr(1);
        switch (line[0]) {
            case kFolderLine:
                folder = text;
                haveArchive = false;
                break;
            case kZipLine:
                if (matchesPlainly(text, pattern, options))
                    out.rows.push_back(text + "|" + folder);
                archive = folder + text;
                haveArchive = true;
                break;
            case kMemberLine:
                if (matchesPlainly(text, pattern, options))
                    out.rows.push_back(text + "|" + (haveArchive ? archive : folder));
                break;
            default:
                if (matchesPlainly(text, pattern, options))
                    out.rows.push_back(text + "|" + folder);
        }
    }
    return out;
}

class ReaderFilterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }

    void expectPlainRows(const std::string& bytes, const std::vector<std::string>& patterns,
                         const MatchOptions& options = {}) {
        std::ofstream(m_path, std::ios::binary) << bytes;
        for (const std::string& pattern : patterns) {
            const Expected expected = readPlainly(bytes, pattern, options);
            testing::SearchRecorder host;
            SearchRequest request{pattern, true};
            request.match = options;
            ASSERT_EQ(searchCatalogue(m_path, request, host).errorNumber, 0);
            ASSERT_EQ(host.rows, expected.rows) << "pattern " << pattern;
        }
    }

    TempDir m_dir{"korvanex-filter"};
    const std::string m_path = m_dir / "cd.qmv";
};

// Patterns of every shape the filter knows: none, lead byte, run, either of both, both.
const std::vector<std::string> kPatterns = {
    "readme", "*.txt", "*paket*", "r*.txt", "read*",     "*.t?t", "a?z",
    "ab",     "*",     "*.*",     "",       "?eadme",    "r?ad*", "*a*b.t?t",
    "e*e",    "x",     "*me.t*",  "rr",     "readme*.*", "abz**", "*b"};

// Names that hit the patterns in the rule's less obvious ways: a common start and the rest
// later, a name with a wildcard, a run broken by a CR-free gap, runs at the very start.
const std::vector<std::string> kNames = {
    "readme.txt", "rxeadme", "areadme.txt", "docs/readme.txt", "what?.txt", "a.tbxt",
    "abxz",       "axb",     "r",           "paket.zip",       "xpaketx",   "e",
    "setup.exe",  "readme",  "ab*z",        "rread.me",        "t.txt.bak", "abz"};

TEST_F(ReaderFilterTest, AgreesWithPlainReadingAtEveryGroupOffset) {
    // The same lines shifted by 0..70 bytes, so each name starts and ends at every place of a
    // 64-byte group once.
    for (std::size_t shift = 0; shift <= 70; ++shift) {
        std::string bytes = makeLine(kFolderLine, "D:\\" + std::string(shift, 'X') + "\\") + "\r\n";
        for (const std::string& name : kNames) {
            bytes += makeLine(kFileLine, name) + "\r\n";
            bytes += makeLine(kZipLine, name) + "\r\n";
            bytes += makeLine(kMemberLine, name) + "\r\n";
            bytes += makeLine(kFileLine, "") + "\r";  // an empty text, then a CR alone
        }
        bytes += "\r\n";  // an empty line
        SCOPED_TRACE("shift " + std::to_string(shift));
        expectPlainRows(bytes, kPatterns);
        if (HasFatalFailure())
            return;
    }
}

// A name that a pattern's start is looked for at: at the very start of the file, after a CR
// alone, after CR LF, after a line with a LF inside, and as the last line without a line end.
TEST_F(ReaderFilterTest, AgreesWithPlainReadingWhereNamesStartTheirLines) {
    const std::vector<std::string> catalogues = {
        makeLine(kFileLine, "readme") + "\r\n",
        makeLine(kMemberLine, "readme.txt") + "\r" + makeLine(kFileLine, "read.me") + "\r",
        makeLine(kFolderLine, "D:\\") + "\r\n" + makeLine(kZipLine, "readme.zip") + "\r\n",
        makeLine(kFileLine, "x\nreadme") + "\r\n" + makeLine(kFileLine, "\nreadme") + "\r\n",
        makeLine(kFileLine, "xx") + "\r\n" + makeLine(kFileLine, "readmexx"),
        "\r\n" + makeLine(kFileLine, "rxeadme") + "\r\r" + makeLine(kFileLine, "file_9.dat"),
    };
    for (const std::string& bytes : catalogues) {
        expectPlainRows(bytes, {"readme", "read*", "rea?me", "file_9*", "r*.txt", "?eadme"});
        if (HasFatalFailure())
            return;
    }
}

// Patterns with umlauts against names in UTF-8 and in Windows-1252, whose runs and lead bytes
// differ between the two forms.
TEST_F(ReaderFilterTest, AgreesWithPlainReadingForPatternsInTwoEncodings) {
    const std::vector<std::string> patterns = {
        "caf\xC3\xA9", "*\xC3\xA9*", "\xC3\xA4rger*.txt", "*caf\xC3\xA9*.*",
        "\xC3\xA9",    "?\xC3\xA9",  "\xE2\x82\xAC*",     "*r\xC3\xBC\xC3\x9F*"};
    const std::vector<std::string> names = {"caf\xC3\xA9",
                                            "caf\xE9",
                                            "caf\xE9.txt",
                                            "xcaf\xC3\xA9y",
                                            "xcaf\xE9y",
                                            "\xC3\xA4rger1.txt",
                                            "\xE4rger1.txt",
                                            "\xE9",
                                            "a\xE9",
                                            "a\xC3\xA9",
                                            "\x80 Preise",
                                            "\xE2\x82\xAC x",
                                            "gr\xFC\xDF gott",
                                            "gr\xC3\xBC\xC3\x9F",
                                            "cafe"};
    for (std::size_t shift = 0; shift <= 66; shift += 3) {
        std::string bytes = makeLine(kFolderLine, "D:\\" + std::string(shift, 'X') + "\\") + "\r\n";
        for (const std::string& name : names) {
            bytes += makeLine(kFileLine, name) + "\r\n";
            bytes += makeLine(kMemberLine, std::string(shift % 7, 'c') + name) + "\r\n";
        }
        SCOPED_TRACE("shift " + std::to_string(shift));
        expectPlainRows(bytes, patterns);
        if (HasFatalFailure())
            return;
    }
}

// Many random lines over a small alphabet, some long and some with LF inside, spread over
// several blocks; and a catalogue whose last line has no line end.
TEST_F(ReaderFilterTest, AgreesWithPlainReadingOnRandomCatalogues) {
    std::mt19937 random(99);
    const std::string alphabet = "readm.txpkz?*\n";
    std::string bytes;
    while (bytes.size() < 700 * 1024) {
        const unsigned kind = random() % 20;
        const char marker = kind == 0   ? kFolderLine
                            : kind == 1 ? kZipLine
                            : kind < 6  ? kMemberLine
                                        : kFileLine;
        const std::size_t length = random() % 9 == 0 ? 200 + random() % 400 : random() % 14;
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += alphabet[random() % (marker == kFolderLine ? 12 : alphabet.size())];
        bytes += makeLine(marker, text) + (random() % 7 == 0 ? "\r" : "\r\n");
    }
    bytes += makeLine(kFileLine, "readme.txt");
    expectPlainRows(bytes, kPatterns);
}

// Folder and ZIP lines far apart, with long runs of lines that give no row between them and
// the rows, so that the state a row needs was set several stretches and blocks before it.
TEST_F(ReaderFilterTest, AgreesWithPlainReadingWhenTheStateWasSetFarBack) {
    std::mt19937 random(7);
    std::string bytes;
    int folders = 0;
    while (bytes.size() < 1200 * 1024) {
        const unsigned kind = random() % 4000;
        if (kind == 0) {
            bytes +=
                makeLine(kFolderLine, "D:\\ORDNER" + std::to_string(++folders) + "\\") + "\r\n";
        } else if (kind == 1) {
            bytes += makeLine(kZipLine, "paket" + std::to_string(folders) + ".zip") + "\r\n";
        } else if (kind < 4) {
            bytes += makeLine(random() % 2 ? kMemberLine : kFileLine, "readme.txt") + "\r\n";
        } else {
            bytes += makeLine(random() % 3 ? kFileLine : kMemberLine,
                              "datei" + std::to_string(random() % 100000) + ".dat") +
                     "\r\n";
        }
    }
    expectPlainRows(bytes, {"readme", "*.txt", "*.zip", "paket*", "*e.t?t"});
}

// The options' filters (folded bytes standing for their capitals too; runs of a whole-name
// pattern) against names in mixed case, with umlauts in both encodings and members in folders.
TEST_F(ReaderFilterTest, AgreesWithPlainReadingWithTheOptions) {
    const std::vector<std::string> patterns = {"README",
                                               "*.TXT",
                                               "R*.TxT",
                                               "*Paket*",
                                               "a?Z",
                                               "*.c",
                                               "m*.C",
                                               "\xC3\x9C"
                                               "BER*",
                                               "*\xC3\xBC"
                                               "bersicht.*",
                                               "*",
                                               "*.*",
                                               "\xC3\xA4RGER",
                                               "?\xC3\xA9",
                                               "Q*/*.c",
                                               "x"};
    const std::vector<std::string> names = {"readme.txt",
                                            "README.TXT",
                                            "ReadMe",
                                            "docs/ReadMe.txt",
                                            "x.txt.bak",
                                            "main.c",
                                            "quellen/Main.C",
                                            "main.c.orig",
                                            "brief.doc",
                                            "PAKET.ZIP",
                                            "\xC3\x9C"
                                            "bersicht.txt",
                                            "\xDC"
                                            "BERSICHT.TXT",
                                            "\xFC"
                                            "bersicht.doc",
                                            "\xC3\x84rger",
                                            "\xC4RGER",
                                            "a\xC9",
                                            "a\xC3\x89",
                                            "abZ",
                                            "AXZ"};
    const MatchOptions all[] = {
        {.ignoreCase = true}, {.wholeName = true}, {.ignoreCase = true, .wholeName = true}};
    for (const MatchOptions& options : all) {
        for (std::size_t shift = 0; shift <= 66; shift += 3) {
            std::string bytes =
                makeLine(kFolderLine, "D:\\" + std::string(shift, 'X') + "\\") + "\r\n";
            for (const std::string& name : names) {
                bytes += makeLine(kFileLine, name) + "\r\n";
                bytes += makeLine(kMemberLine, std::string(shift % 5, 'C') + name) + "\r\n";
            }
            SCOPED_TRACE("shift " + std::to_string(shift) + " case " +
                         std::to_string(options.ignoreCase) + " whole " +
                         std::to_string(options.wholeName));
            expectPlainRows(bytes, patterns, options);
            if (HasFatalFailure())
                return;
        }
    }
}

}  // namespace
}  // namespace korvanex::testing
