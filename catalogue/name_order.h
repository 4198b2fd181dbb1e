#pragma once

#include <string>
#include <string_view>

namespace korvanex {

// The order in which a German reader expects names: letters without regard to case and to
// diacritics (ä as a, ß as ss, Œ as oe, as in a dictionary), runs of digits by their number
// (modell_2 before modell_10, leading zeros not counted), signs and spaces before digits and
// digits before letters, any other character after the letters in the order of its code.
// Names are read by the display rule: valid UTF-8, else Windows-1252.
//
// Appends the sort key of `bytes` to `key`: keys compared byte for byte (as unsigned) give
// that order. Names that the order holds equal get equal keys.
void appendNameSortKey(std::string_view bytes, std::string& key);
std::string nameSortKey(std::string_view bytes);

// Negative, 0 or positive as a sorts before, with or after b.
int compareNames(std::string_view a, std::string_view b);

}  // namespace korvanex
