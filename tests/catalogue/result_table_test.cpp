// Result rows as CSV and as tab-separated text: the quoting that keeps three columns whatever
// the names hold, and the display rule that makes UTF-8 of every name.

#include <gtest/gtest.h>

#include "catalogue/result_table.h"
#include "platform/text/display_text.h"

namespace korvanex::testing {
namespace {

// Both writers get bytes as the raw name; csv and tab hold the expected first cell alone, since
// the loop adds the other columns and the row end. The strings are built from C literals, so a
// zero byte in a case would cut it short.
struct FieldCase {
    const char* name;
    std::string bytes;
    std::string csv;
    std::string tab;
};

TEST(ResultTable, FieldsAreQuotedWhereTheyWouldSplitAColumnOrARow) {
    // A comma or semicolon forces quotes in the CSV alone, while a tab, a quote or a line break
    // forces them in both forms. Inner quotes are doubled, and the apostrophe goes inside the
    // quotes: a tab followed by =1+2 becomes "'<tab>=1+2" in the CSV.
    const FieldCase cases[] = {
        {"plain", "readme.txt", "readme.txt", "readme.txt"},
        {"blank", "mein brief.doc", "mein brief.doc", "mein brief.doc"},
        {"comma", "a,b.txt", "\"a,b.txt\"", "a,b.txt"},
        {"semicolon", "a;b.txt", "\"a;b.txt\"", "a;b.txt"},
        {"tab", "a\tb", "\"a\tb\"", "\"a\tb\""},
        {"quote", "sag \"hallo\".txt", "\"sag \"\"hallo\"\".txt\"", "\"sag \"\"hallo\"\".txt\""},
        {"line feed", "zwei\nzeilen", "\"zwei\nzeilen\"", "\"zwei\nzeilen\""},
        {"carriage return", "a\rb", "\"a\rb\"", "\"a\rb\""},
        {"folder", "D:\\TEXTE\\", "D:\\TEXTE\\", "D:\\TEXTE\\"},
        {"utf-8 stays", "\xC3\x84nderung.txt", "\xC3\x84nderung.txt", "\xC3\x84nderung.txt"},
        {"windows-1252", "\xC4nderung \x80 \x93x\x94.txt",
         "\xC3\x84nderung \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D.txt",
         "\xC3\x84nderung \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D.txt"},
        {"empty", "", "", ""},
        // A spreadsheet would run these as formulas: in the CSV a leading apostrophe makes
        // them text; the clipboard keeps the names exact.
        {"formula", "=1+2.txt", "'=1+2.txt", "=1+2.txt"},
        {"function", "@sum(a1).txt", "'@sum(a1).txt", "@sum(a1).txt"},
        {"command", "=cmd|' -c calc'!a0.txt", "'=cmd|' -c calc'!a0.txt", "=cmd|' -c calc'!a0.txt"},
        {"plus", "+49 liste.txt", "'+49 liste.txt", "+49 liste.txt"},
        {"minus", "-rf.txt", "'-rf.txt", "-rf.txt"},
        {"leading tab", "\t=1+2", "\"'\t=1+2\"", "\"\t=1+2\""},
        {"leading carriage return", "\r=1+2", "\"'\r=1+2\"", "\"\r=1+2\""},
        {"quoted formula", "=HYPERLINK(\"http://x\",\"y\")",
         "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"",
         "\"=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"sign inside", "a=b-c+d@e.txt", "a=b-c+d@e.txt", "a=b-c+d@e.txt"},
    };
    const ResultTableWriter csv(ResultTableWriter::Form::Csv);
    const ResultTableWriter tab(ResultTableWriter::Form::TabSeparated);
    for (const FieldCase& c : cases) {
        // appendRow adds to the string it is given, so both rows start empty for each case.
        std::string csvRow, tabRow;
        csv.appendRow(csvRow, c.bytes, "CD", "D:\\");
        tab.appendRow(tabRow, c.bytes, "CD", "D:\\");
        EXPECT_EQ(csvRow, c.csv + ",CD,D:\\\r\n") << c.name;
        EXPECT_EQ(tabRow, c.tab + "\tCD\tD:\\\n") << c.name;
    }
}

// Every column is neutralised, the description and the folder as well as the name.
TEST(ResultTable, FormulaCellsAreTextInEveryColumn) {
    std::string row;
    // None of these cells holds a separator or a quote, so the apostrophe appears without quotes
    // around it, and a.txt shows that an ordinary cell is left as it is.
    ResultTableWriter(ResultTableWriter::Form::Csv).appendRow(row, "a.txt", "=HYPERLINK(1)", "@x");
    EXPECT_EQ(row, "a.txt,'=HYPERLINK(1),'@x\r\n");
}

TEST(ResultTable, CsvFileStartsWithByteOrderMarkAndCaptions) {
    const ResultTableWriter csv(ResultTableWriter::Form::Csv);
    std::string out;
    // The start goes in before the rows because everything is appended to one string; a mark after
    // the first byte would not count as a byte order mark.
    csv.appendStart(out);
    csv.appendRow(out, "paket.zip", "Treiber-CD", "D:\\DATEN\\");
    csv.appendRow(out, "a.txt", "Treiber-CD", "D:\\DATEN\\paket.zip");
    EXPECT_EQ(out,
              "\xEF\xBB\xBF"
              "Dateiname,CD-ROM,In Ordner\r\n"
              "paket.zip,Treiber-CD,D:\\DATEN\\\r\n"
              "a.txt,Treiber-CD,D:\\DATEN\\paket.zip\r\n");
    std::string clip;
    ResultTableWriter(ResultTableWriter::Form::TabSeparated).appendStart(clip);
    EXPECT_EQ(clip, "") << "the clipboard gets rows only";
}

TEST(DisplayRule, ValidUtf8StaysAndEverythingElseIsWindows1252) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"abc", true},
        {"\xC3\xA4", true},
        {"\xF0\x9F\x92\xBF", true},   // four bytes
        {"\xC3", false},              // cut short
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xE4", false},              // Windows-1252 a umlaut
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
    // E4 calls for two continuation bytes but x comes after 81, so the whole string is taken as
    // Windows-1252: E4 becomes C3 A4, 81 becomes C2 81, x stays, and 9F (U+0178) becomes C5 B8.
    EXPECT_EQ(displayUtf8("\xE4\x81x\x9F"), "\xC3\xA4\xC2\x81x\xC5\xB8")
        << "an unassigned byte stays its own code point";
}

}  // namespace
}  // namespace korvanex::testing
