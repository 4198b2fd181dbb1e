#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalogue/line_filter.h"
#include "catalogue/matcher.h"

namespace korvanex {

// A search pattern as typed, matched in the two encodings names come in. Typed text is UTF-8,
// but catalogues of older discs hold Windows-1252 names, which are shown decoded. A pattern
// with non-ASCII characters that Windows-1252 can all represent matches a name that matches its
// UTF-8 bytes or its Windows-1252 bytes. Any other pattern (ASCII only, not UTF-8, or with a
// character outside Windows-1252) is matched as the one NamePattern of its bytes. Options
// (MatchOptions) apply to each form alike.
class SearchPattern {
public:
    explicit SearchPattern(std::string_view pattern, const MatchOptions& options = {});

    bool matches(std::string_view name) const {
        return m_bytes.matches(name) || (m_windows1252 && m_windows1252->matches(name));
    }

    // A test every name passes that matches either form (NamePattern::Filter): the pattern's
    // own filter when there is one form, else what both forms' filters have in common.
    const NamePattern::Filter& filter() const { return m_filter; }

    // The needles every name holds that matches either form (LineFilter), for the reader.
    const LineFilter& lineFilter() const { return m_lineFilter; }

    // The Windows-1252 form, when the pattern has one.
    const NamePattern* windows1252() const { return m_windows1252 ? &*m_windows1252 : nullptr; }

private:
    NamePattern m_bytes;
    std::optional<NamePattern> m_windows1252;
    NamePattern::Filter m_filter;
    LineFilter m_lineFilter;
};

}  // namespace korvanex
