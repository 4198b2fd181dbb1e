#pragma once

#include <string>
#include <string_view>

namespace korvanex {

// Returns text with the ASCII letters A-Z turned to a-z; every other byte stays.
std::string toLowerAscii(std::string_view text);

// Returns text with the ASCII letters a-z turned to A-Z; every other byte stays.
std::string toUpperAscii(std::string_view text);

// True when a and b are equal after ASCII case folding.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace korvanex
