#pragma once

#include <string_view>

namespace korvanex {

// The shell's wildcard rule over the whole text: "*" takes any run of bytes (slashes
// included), "?" takes one byte, every other byte stands for itself. Linear in practice: a
// failing star is retried from the last star only.
bool matchWhole(std::string_view text, std::string_view pattern);

// matchWhole of the whole name, or of its last part: what follows its last slash (the member
// name of an archive without its folders inside the archive). A name without a slash has one
// part, itself.
bool matchWholeOrLastPart(std::string_view name, std::string_view pattern);

}  // namespace korvanex
