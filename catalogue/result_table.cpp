#include "catalogue/result_table.h"

#include "platform/text/display_text.h"

namespace korvanex {

void ResultTableWriter::appendStart(std::string& out) const {
    appendStart(out, {kResultCaptions[0], kResultCaptions[1], kResultCaptions[2]});
}

void ResultTableWriter::appendStartWithDetails(std::string& out) const {
    if (m_form != Form::Csv)
        return;
    out += "\xEF\xBB\xBF";
    appendRow(out, kResultCaptions[0], kResultCaptions[1], kResultCaptions[2], kDetailCaptions[0],
              kDetailCaptions[1]);
}

void ResultTableWriter::appendRow(std::string& out, std::string_view name,
                                  std::string_view description, std::string_view folder,
                                  std::string_view size, std::string_view date) const {
    appendRow(out, name, description, folder);
    // The row's end goes after the two further fields.
    out.resize(out.size() - (m_form == Form::Csv ? 2 : 1));
    const char separator = m_form == Form::Csv ? ',' : '\t';
    out.push_back(separator);
    appendField(out, size);
    out.push_back(separator);
    appendField(out, date);
    out += m_form == Form::Csv ? "\r\n" : "\n";
}

void ResultTableWriter::appendRow(std::string& out, std::string_view name,
                                  std::string_view description, std::string_view folder) const {
    appendRow(out, {name, description, folder});
}

void ResultTableWriter::appendStart(std::string& out,
                                    std::initializer_list<std::string_view> captions) const {
    if (m_form != Form::Csv)
        return;
    out += "\xEF\xBB\xBF";
    appendRow(out, captions);
}

void ResultTableWriter::appendRow(std::string& out,
                                  std::initializer_list<std::string_view> fields) const {
    const char separator = m_form == Form::Csv ? ',' : '\t';
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first)
            out.push_back(separator);
        first = false;
        appendField(out, field);
    }
    out += m_form == Form::Csv ? "\r\n" : "\n";
}

namespace {

// A cell that a spreadsheet program would read as a formula: it begins with "=", "+", "-" or
// "@", or with a tab or CR (which some programs drop before they look at the next byte).
bool readsAsFormula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

}  // namespace

void ResultTableWriter::appendField(std::string& out, std::string_view bytes) const {
    std::string text = displayUtf8(bytes);
    // Quoting does not keep a spreadsheet from evaluating a formula; a leading apostrophe
    // makes it a text cell. The clipboard's text stays exact.
    if (m_form == Form::Csv && readsAsFormula(text))
        text.insert(text.begin(), '\'');
    const std::string_view special =
        m_form == Form::Csv ? std::string_view("\",;\t\r\n", 6) : std::string_view("\"\t\r\n", 4);
    if (text.find_first_of(special) == std::string::npos) {
        out += text;
        return;
    }
    out.push_back('"');
    for (const char c : text) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

}  // namespace korvanex
