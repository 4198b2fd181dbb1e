#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvanex {

// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The display rule as UTF-8: bytes that are valid UTF-8 stay as they are; any other text is
// read as Windows-1252 (the five bytes it leaves unassigned as the C1 controls of the same
// number), so names from catalogues written on the original platform keep their umlauts.
std::string displayUtf8(std::string_view bytes);

// The display rule backwards: the Windows-1252 bytes that display as the UTF-8 text `utf8`.
// Nothing when the bytes are not valid UTF-8 or hold a character Windows-1252 cannot represent.
// ASCII stays as it is.
std::optional<std::string> windows1252FromUtf8(std::string_view utf8);

}  // namespace korvanex
