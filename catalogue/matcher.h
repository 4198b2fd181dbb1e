#pragma once

#include <string_view>

namespace korvanex {

// True when text holds an asterisk or a question mark.
bool HasWildcards(std::string_view text);

// The recursive matching step on what is left of name and pattern (no cutting here).
bool MatchRest(std::string_view name, std::string_view pattern);

// True when `name` matches `pattern`: both are cut to their first 255 bytes and at their first
// NUL, then compared by the wildcard-and-substring rule of MatchRest. Exact byte comparison.
bool MatchName(std::string_view name, std::string_view pattern);

}  // namespace korvanex
