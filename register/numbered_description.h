#pragma once

#include <functional>
#include <string>
#include <vector>

#include "register/archive_register.h"

namespace korvanex {

// The description under which a disc is saved when `description` is taken already: the first of
// description, description + " (2)", description + " (3)", ... that `taken` refuses, so
// "Treiber-CD" becomes "Treiber-CD (2)" while "Treiber-CD" exists. An empty description stays
// empty (it names no entry, and numbering it would hide that). `taken` says whether a
// description is in use (a listed entry has it, or its catalogue file exists); it is asked
// about each candidate in order.
std::string numberedDescription(const std::string& description,
                                const std::function<bool(const std::string&)>& taken);

// True when a listed entry has `description`, ignoring ASCII letter case: catalogue files are
// named after descriptions, and two names that differ only in case are one file here.
bool descriptionListed(const std::vector<RegisterEntry>& entries, const std::string& description);

}  // namespace korvanex
