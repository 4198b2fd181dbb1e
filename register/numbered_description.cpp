/*
 * Finds a free description by asking the caller's predicate, and provides a case-blind scan of the
 * listed entries.
 */
#include "register/numbered_description.h"

#include "platform/text/ascii_case.h"

namespace korvanex {

std::string numberedDescription(const std::string& description,
                                const std::function<bool(const std::string&)>& taken) {
    if (description.empty() || !taken(description)) {
        return description;
    }
    // More entries than this the register cannot list, so the loop always ends.
    for (long long n = 2;; ++n) {
        std::string candidate = description + " (" + std::to_string(n) + ")";
        // The cap ends the search even if taken() accepts every name: at n = 1000001 the candidate
        // is returned whatever the answer.
        if (!taken(candidate) || n > 1000000) {
            return candidate;
        }
    }
}

bool descriptionListed(const std::vector<RegisterEntry>& entries, const std::string& description) {
    for (const RegisterEntry& entry : entries) {
        if (equalsIgnoringAsciiCase(entry.Description, description)) {
            return true;
        }
    }
    return false;
}

}  // namespace korvanex
