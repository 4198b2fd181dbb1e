#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/matcher.h"

namespace korvanex {

// For "Einträge markieren...": one flag per description, true where it matches `pattern` by the
// search's rule and options (a typed pattern in both encodings, as for names). An empty
// pattern matches every description, as an empty pattern box searches every name.
std::vector<bool> descriptionsMatching(const std::vector<std::string>& descriptions,
                                       std::string_view pattern, const MatchOptions& options);

// For typing in the catalogue list: the first description that begins with `typed`, letters
// compared without regard to case (both encodings); nothing when none does or `typed` is empty.
std::optional<std::size_t> firstBeginningWith(const std::vector<std::string>& descriptions,
                                              std::string_view typed);

}  // namespace korvanex
