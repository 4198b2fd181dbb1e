#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvanex {

// True when `a` and `b` name the same section or key: equal but for the case of ASCII
// letters. Bytes above 127 must match exactly.
bool sameIniName(std::string_view a, std::string_view b);

// What reading gives back for a value that IniDocument::set stored: CR and LF turned into
// blanks, then blanks trimmed at both ends. A value survives a write unchanged exactly when
// this equals it.
std::string storedIniValue(std::string_view value);

// The parsed lines of an INI file, kept byte for byte so that writing one key leaves every
// other line (comments, blank lines, unknown sections, line endings) exactly as it was.
//
// Reading rules: a line whose first non-blank byte is "[" starts a section named by the text
// up to "]" (or the line's end); a line whose first non-blank byte is ";" is a comment; any
// other line holding "=" is a key line, its name the trimmed text before the first "=", its
// value the trimmed text after it. Blank lines and lines without "=" are no keys. Section
// and key names compare without regard to ASCII case; when a section or key occurs twice,
// the first occurrence counts. "Blank" means space and tab.
class IniDocument {
public:
    IniDocument() = default;

    // Parses the bytes of a file. Lines end at LF, CR LF or a lone CR; each line keeps its own
    // ending so that serialize() gives the bytes back unchanged.
    static IniDocument parse(std::string_view bytes);

    // The file's bytes. New lines end like the first line of the parsed file that has an
    // ending, CR LF for a file that had none.
    std::string serialize() const;

    // The key lines of `section` as (name, value) pairs, in file order; empty when missing.
    std::vector<std::pair<std::string, std::string>> section(std::string_view name) const;

    // The value of `key` in `section`, or nothing when either is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Sets key=value. An existing key line is rewritten in place (the name keeps its spelling
    // in the file); a new key goes right after the last key line of its section (or after the
    // section line when it holds no key), so comments and blank lines that close the section
    // stay below it; a missing section is appended at the end, after a blank line. CR and LF
    // in key or value would split the line and are written as blanks.
    void set(std::string_view section, std::string_view key, std::string_view value);

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        std::string text;    // without its ending
        std::string ending;  // "\n", "\r\n", "\r" or "" for a last line without one
        Kind kind = Kind::Other;
        std::string name;   // section or key name, trimmed
        std::string value;  // key value, trimmed
    };

    static Line classify(std::string text, std::string ending);
    // Index of the first line of the first section called `name`, or npos.
    std::size_t findSection(std::string_view name) const;
    // One past the last line of the section starting at `start`.
    std::size_t sectionEnd(std::size_t start) const;
    std::string newLineEnding() const;

    std::vector<Line> m_lines;
};

}  // namespace korvanex
