#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace korvanex {

// The captions of the result list's three columns, in their order.
inline constexpr std::string_view kResultCaptions[3] = {"Dateiname", "CD-ROM", "In Ordner"};
// The captions of the two columns that follow them where the hits have details.
inline constexpr std::string_view kDetailCaptions[2] = {"Größe", "Datum"};

// Result rows as text tables for spreadsheet programs and the clipboard. Every field is
// converted by the display rule (displayUtf8), so the output is UTF-8 whatever the catalogue
// held.
//
// CSV follows RFC 4180: fields separated by ",", rows ended by CR LF, a field in double quotes
// (with each quote doubled) when it holds a quote, a separator or a line break. Fields holding
// ";" or a tab are quoted as well, so a spreadsheet set to split at those keeps the columns.
// A field that begins with "=", "+", "-", "@", a tab or a CR gets a leading apostrophe, so that
// no spreadsheet program runs a name such as "=cmd|' -c calc'!a0.txt" as a formula.
// The file starts with a UTF-8 byte order mark, by which spreadsheet programs recognise
// the encoding, and a caption row.
//
// Tab-separated text (the clipboard's form): fields separated by TAB, rows ended by LF, a field
// quoted as in CSV when it holds a quote, a tab or a line break; no caption row, and no
// apostrophe: the text is the names exactly.
class ResultTableWriter {
public:
    enum class Form { Csv, TabSeparated };
    explicit ResultTableWriter(Form form) : m_form(form) {}

    // Appends the start of the file to out: for CSV the byte order mark and the caption row;
    // nothing for tab-separated text.
    void appendStart(std::string& out) const;
    // As appendStart, with the captions of size and date after the three.
    void appendStartWithDetails(std::string& out) const;
    // Appends one row of three fields (bytes as the catalogue holds them).
    void appendRow(std::string& out, std::string_view name, std::string_view description,
                   std::string_view folder) const;
    // Appends one row of five fields: the three, then the size in bytes and the date
    // (detailSizeText, detailTimeText; empty where unknown).
    void appendRow(std::string& out, std::string_view name, std::string_view description,
                   std::string_view folder, std::string_view size, std::string_view date) const;

    // The same for a table of other columns: the start with these captions, and a row of as
    // many fields.
    void appendStart(std::string& out, std::initializer_list<std::string_view> captions) const;
    void appendRow(std::string& out, std::initializer_list<std::string_view> fields) const;

private:
    void appendField(std::string& out, std::string_view bytes) const;

    Form m_form;
};

}  // namespace korvanex
