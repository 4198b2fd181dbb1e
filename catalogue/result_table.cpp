#include "catalogue/result_table.h"

#include "platform/text/display_text.h"

namespace korvanex {

void ResultTableWriter::appendStart(std::string& out) const {
    if (m_form != Form::Csv)
        return;
    out += "\xEF\xBB\xBF";
    appendRow(out, kResultCaptions[0], kResultCaptions[1], kResultCaptions[2]);
}

void ResultTableWriter::appendRow(std::string& out, std::string_view name,
                                  std::string_view description, std::string_view folder) const {
    const char separator = m_form == Form::Csv ? ',' : '\t';
    appendField(out, name);
    out.push_back(separator);
    appendField(out, description);
    out.push_back(separator);
    appendField(out, folder);
    out += m_form == Form::Csv ? "\r\n" : "\n";
}

void ResultTableWriter::appendField(std::string& out, std::string_view bytes) const {
    const std::string text = displayUtf8(bytes);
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
