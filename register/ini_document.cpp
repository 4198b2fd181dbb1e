/*
 * Splits INI bytes into lines that keep their raw text and ending, and answers lookups and edits
 * on that list. parse() cuts the bytes, and classify() derives kind, name and value from each
 * text. serialize() joins just text and ending, so an edit has to rebuild its line through
 * classify() or the two views of a line drift apart. Lookups take the first matching section and
 * scan up to the next section line.
 */
#include "register/ini_document.h"

#include "platform/text/ascii_case.h"

namespace korvanex {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result points into the caller's bytes, so it must be copied before they go away or change.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A CR or LF inside a name or value would end the line early and corrupt the file.
std::string singleLine(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return out;
}

}  // namespace

std::string storedIniValue(std::string_view value) {
    // Line breaks turn into blanks before trimming, so a trailing one disappears too: "a\n" gives
    // "a".
    return std::string(trim(singleLine(value)));
}

bool sameIniName(std::string_view a, std::string_view b) {
    return equalsIgnoringAsciiCase(a, b);
}

IniDocument::Line IniDocument::classify(std::string text, std::string ending) {
    Line line;
    line.text = std::move(text);
    line.ending = std::move(ending);
    // body views line.text; name and value are copied out of it because a view would not survive
    // moving the Line.
    const std::string_view body = trim(line.text);
    if (body.empty() || body.front() == ';')
        return line;
    if (body.front() == '[') {
        const std::string_view inner = body.substr(1);
        line.kind = Kind::Section;
        // Without a "]" find() gives npos and substr() takes the rest, so "[Main" is named "Main".
        line.name = std::string(trim(inner.substr(0, inner.find(']'))));
        return line;
    }
    // Just the first "=" splits: "a=b=c" has the name "a" and the value "b=c".
    const std::size_t eq = body.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.kind = Kind::Key;
    line.name = std::string(trim(body.substr(0, eq)));
    line.value = std::string(trim(body.substr(eq + 1)));
    return line;
}

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument doc;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r') {
            ++i;
            continue;
        }
        std::size_t endLen = 1;
        // CR LF must count as one ending, or every such line would be followed by an empty one.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            endLen = 2;
        doc.m_lines.push_back(classify(std::string(bytes.substr(start, i - start)),
                                       std::string(bytes.substr(i, endLen))));
        i += endLen;
        start = i;
    }
    // Keeps a last line without an ending: "a\nb" gives "a" with "\n" and "b" with "". Bytes that
    // end in a line break add nothing here.
    if (start < bytes.size()) {
        doc.m_lines.push_back(classify(std::string(bytes.substr(start)), ""));
    }
    return doc;
}

std::string IniDocument::serialize() const {
    std::string out;
    for (const Line& line : m_lines) {
        out += line.text;
        out += line.ending;
    }
    return out;
}

std::size_t IniDocument::findSection(std::string_view name) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && sameIniName(m_lines[i].name, name))
            return i;
    }
    return std::string::npos;
}

std::size_t IniDocument::sectionEnd(std::size_t start) const {
    std::size_t i = start + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    return i;
}

std::string IniDocument::newLineEnding() const {
    for (const Line& line : m_lines) {
        if (!line.ending.empty())
            return line.ending;
    }
    return "\r\n";
}

std::vector<std::pair<std::string, std::string>> IniDocument::section(std::string_view name) const {
    std::vector<std::pair<std::string, std::string>> keys;
    const std::size_t start = findSection(name);
    if (start == std::string::npos)
        return keys;
    const std::size_t end = sectionEnd(start);
    for (std::size_t i = start + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key)
            keys.emplace_back(m_lines[i].name, m_lines[i].value);
    }
    return keys;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    const std::size_t start = findSection(section);
    if (start == std::string::npos)
        return std::nullopt;
    const std::size_t end = sectionEnd(start);
    for (std::size_t i = start + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key && sameIniName(m_lines[i].name, key)) {
            return m_lines[i].value;
        }
    }
    return std::nullopt;
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string cleanKey = singleLine(key);
    const std::string cleanValue = singleLine(value);
    const std::string eol = newLineEnding();

    std::size_t start = findSection(section);
    if (start == std::string::npos) {
        if (!m_lines.empty()) {
            // Without an ending here the new section line would be glued to the last line.
            if (m_lines.back().ending.empty())
                m_lines.back().ending = eol;
            if (!trim(m_lines.back().text).empty())
                m_lines.push_back(classify("", eol));
        }
        m_lines.push_back(classify("[" + singleLine(section) + "]", eol));
        m_lines.push_back(classify(cleanKey + "=" + cleanValue, eol));
        return;
    }

    const std::size_t end = sectionEnd(start);
    // Ends up one past the last key line. With the section at 3, keys at 4 and 6 and a blank line
    // at 7, the new key goes to 7 and the blank line moves to 8.
    std::size_t insertAt = start + 1;
    for (std::size_t i = start + 1; i < end; ++i) {
        Line& line = m_lines[i];
        if (line.kind != Kind::Key)
            continue;
        if (sameIniName(line.name, cleanKey)) {
            // The right side is complete before the assignment, so it may still use the old name
            // and ending. Blanks around "=" are dropped: "Name = old" becomes "Name=new".
            line = classify(line.name + "=" + cleanValue, std::move(line.ending));
            return;
        }
        insertAt = i + 1;
    }
    // This is the section line itself when there is no key. The reference must be used before
    // insert(), which may move the lines.
    Line& before = m_lines[insertAt - 1];
    if (before.ending.empty())
        before.ending = eol;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                   classify(cleanKey + "=" + cleanValue, eol));
}

}  // namespace korvanex
