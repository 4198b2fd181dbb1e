/*
 * Swaps bytes one for one behind the marker, so a line is one byte longer than its text.
 */
#include "catalogue/format.h"

#include "platform/text/system_error_text.h"

namespace korvanex {

std::string makeLine(char marker, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 1);
    line.push_back(marker);
    for (char c : text)
        line.push_back(c == '\r' || c == '\x1a' ? '_' : c);
    return line;
}

}  // namespace korvanex
