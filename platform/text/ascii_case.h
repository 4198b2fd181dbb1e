#pragma once

#include <string>
#include <string_view>

namespace korvanex {

// The one rule for letter case in names, keys and catalogue lines: only the ASCII letters A-Z
// and a-z change; every other byte (UTF-8 and Windows-1252 letters included) stays as it is.

// c with A-Z turned to a-z.
inline char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
// c with a-z turned to A-Z.
inline char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Returns text with the ASCII letters A-Z turned to a-z; every other byte stays.
std::string toLowerAscii(std::string_view text);

// Returns text with the ASCII letters a-z turned to A-Z; every other byte stays.
std::string toUpperAscii(std::string_view text);

// True when a and b are equal after ASCII case folding.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Compares a and b after ASCII case folding, bytes as unsigned, a shorter prefix first:
// negative, 0 or positive as a sorts before, equal to or after b.
int compareIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace korvanex
