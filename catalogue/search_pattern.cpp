#include "catalogue/search_pattern.h"

#include <algorithm>
#include <vector>

#include "platform/text/display_text.h"

namespace korvanex {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The longest run of bytes that both a and b hold.
std::string longestCommonRun(const std::string& a, const std::string& b) {
    std::vector<std::size_t> previous(b.size() + 1, 0);
    std::vector<std::size_t> current(b.size() + 1, 0);
    std::size_t best = 0;
    std::size_t bestEnd = 0;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            current[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : 0;
            if (current[j] > best) {
                best = current[j];
                bestEnd = i;
            }
        }
        std::swap(previous, current);
    }
    return a.substr(bestEnd - best, best);
}

// A filter that every name passing x or y passes. A run that both filters require (or both
// offer beside the same lead byte) shrinks to what the two runs share; anything else is
// given up, so the reader compares those lines.
NamePattern::Filter eitherFilter(const NamePattern::Filter& x, const NamePattern::Filter& y) {
    NamePattern::Filter both;
    both.caseless = x.caseless;
    if (x.either != y.either)
        return both;
    if (x.either) {
        // Lead byte or run: only a shared lead byte keeps the pair a test.
        if (x.leadByte < 0 || x.leadByte != y.leadByte)
            return both;
        both.either = true;
        both.leadByte = x.leadByte;
        both.run = longestCommonRun(x.run, y.run);
        return both;
    }
    // Lead byte and run, each when set: each is kept where both forms ask for it.
    if (x.leadByte == y.leadByte)
        both.leadByte = x.leadByte;
    if (!x.run.empty() && !y.run.empty())
        both.run = longestCommonRun(x.run, y.run);
    return both;
}

// The reader's filter of one prepared form. Whole-name comparison needs its filter's run in a
// row; otherwise the plain rule holds, on folded texts when letter case is ignored.
LineFilter lineFilterOf(const NamePattern& form) {
    const std::string& text = form.text();
    const bool whole =
        form.options().wholeName && HasWildcards(text) && text != "*" && text != "*.*";
    LineFilter filter = whole ? runLineFilter(form.filter().run) : plainLineFilter(text);
    filter.caseless = form.options().ignoreCase;
    return filter;
}

}  // namespace

SearchPattern::SearchPattern(std::string_view pattern, const MatchOptions& options)
    : m_bytes(pattern, options) {
    m_filter = m_bytes.filter();
    m_lineFilter = lineFilterOf(m_bytes);
    if (isAscii(pattern))
        return;
    std::optional<std::string> windows1252 = windows1252FromUtf8(pattern);
    if (!windows1252)
        return;
    m_windows1252.emplace(*windows1252, options);
    m_filter = eitherFilter(m_bytes.filter(), m_windows1252->filter());
    m_lineFilter = eitherLineFilter(m_lineFilter, lineFilterOf(*m_windows1252));
}

}  // namespace korvanex
