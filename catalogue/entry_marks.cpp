/*
 * Matches disc descriptions against a search pattern, either marking each one that fits or finding
 * the first that begins with typed text. Both functions prepare one SearchPattern and run it over
 * the list in order, so marks and the returned index refer to positions in the caller's vector.
 */
#include "catalogue/entry_marks.h"

#include "catalogue/search_pattern.h"

namespace korvanex {

std::vector<bool> descriptionsMatching(const std::vector<std::string>& descriptions,
                                       std::string_view pattern, const MatchOptions& options) {
    const SearchPattern prepared(pattern.empty() ? std::string_view("*.*") : pattern, options);
    std::vector<bool> marks;
    marks.reserve(descriptions.size());
    for (const std::string& description : descriptions) {
        marks.push_back(prepared.matches(description));
    }
    return marks;
}

std::optional<std::size_t> firstBeginningWith(const std::vector<std::string>& descriptions,
                                              std::string_view typed) {
    // Without this test the pattern would be a bare "*", which asks for no particular beginning.
    if (typed.empty()) {
        return std::nullopt;
    }
    // "typed*" over the whole name is "begins with typed".
    const SearchPattern prefix(std::string(typed) + "*",
                               MatchOptions{.ignoreCase = true, .wholeName = true});
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        if (prefix.matches(descriptions[i])) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace korvanex
