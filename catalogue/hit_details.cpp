/*
 * Looks up hits by catalogue index and line offset, loading a catalogue's details on first use and
 * keeping them. The public lookups check the index before calling loaded(), which does not. Two
 * helpers turn a record's fields into text.
 */
#include "catalogue/hit_details.h"

namespace korvanex {

// The sizes come from m_paths, since nativePaths has been moved from by then.
HitDetails::HitDetails(std::vector<std::string> nativePaths)
    : m_paths(std::move(nativePaths)), m_loaded(m_paths.size()), m_cursors(m_paths.size()) {}

const CatalogueDetails& HitDetails::loaded(std::size_t catalogue) {
    std::unique_ptr<CatalogueDetails>& slot = m_loaded[catalogue];
    if (!slot) {
        // Invalid details fill the slot too, so they are not loaded again.
        slot = std::make_unique<CatalogueDetails>(CatalogueDetails::load(m_paths[catalogue]));
        m_anyValid = m_anyValid || slot->valid();
    }
    return *slot;
}

bool HitDetails::find(std::size_t catalogue, std::uint64_t lineOffset, FileDetails& out) {
    if (catalogue >= m_paths.size())
        return false;
    const CatalogueDetails& details = loaded(catalogue);
    return details.valid() && details.view().findLineFrom(m_cursors[catalogue], lineOffset, out);
}

DetailsState HitDetails::state(std::size_t catalogue) {
    return catalogue < m_paths.size() ? loaded(catalogue).state() : DetailsState::Missing;
}

std::string detailSizeText(const FileDetails& file) {
    return file.size == kUnknownSize ? std::string() : std::to_string(file.size);
}

std::string detailTimeText(const FileDetails& file) {
    if (file.modifiedNs == kUnknownTime)
        return {};
    // Whole seconds, rounded down also before 1970.
    std::int64_t seconds = file.modifiedNs / 1000000000;
    // Division truncates towards zero: -1.5 s gives -1 with a negative remainder, so this makes it
    // -2.
    if (file.modifiedNs % 1000000000 < 0)
        --seconds;
    return formatLocalTime(seconds);
}

}  // namespace korvanex
