#include "catalogue/whole_name.h"

namespace korvanex {

bool matchWhole(std::string_view text, std::string_view pattern) {
    std::size_t t = 0;
    std::size_t p = 0;
    // Where the last star stood in the pattern, and how much of the text it takes so far.
    std::size_t starPattern = std::string_view::npos;
    std::size_t starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starText = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starPattern != std::string_view::npos) {
            // Let the last star take one byte more. Earlier stars need no retry: whatever the
            // rest after the last star needs, it can only find further on.
            p = starPattern + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool matchWholeOrLastPart(std::string_view name, std::string_view pattern) {
    if (matchWhole(name, pattern))
        return true;
    const std::size_t slash = name.rfind('/');
    // A pattern that starts with a star matches the whole name whenever it matches a part.
    if (slash == std::string_view::npos || (!pattern.empty() && pattern[0] == '*'))
        return false;
    return matchWhole(name.substr(slash + 1), pattern);
}

}  // namespace korvanex
