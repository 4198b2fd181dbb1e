#pragma once

#include <string>
#include <vector>

namespace korvanex::testing {

// Catalogue lines for fixtures: the marker byte, then the text as given.
inline std::string file(const std::string& text) {
    return "\x01" + text;
}
inline std::string folder(const std::string& text) {
    return "\x02" + text;
}
inline std::string zip(const std::string& text) {
    return "\x03" + text;
}
inline std::string member(const std::string& text) {
    return "\x04" + text;
}

// A catalogue file's bytes: the lines, each ended by CR LF.
inline std::string catalogueBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

}  // namespace korvanex::testing
