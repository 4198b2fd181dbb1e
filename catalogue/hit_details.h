#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/details_file.h"

namespace korvanex {

// The details of a search's hits: a hit names its catalogue's index in the search's list and
// its line's offset in the catalogue, and finds its record there. Each catalogue's details
// file is loaded when one of its hits first asks, so a search costs nothing more for the
// catalogues without hits; hits asked for in the order found are found from the last one.
// Not for use from several threads at once.
class HitDetails {
public:
    // `nativePaths[i]`: where catalogue i of the list lies (its letter case resolved).
    explicit HitDetails(std::vector<std::string> nativePaths);

    // The record of the line at `lineOffset` of catalogue `catalogue`; false when that
    // catalogue has no valid details or no record for the line.
    bool find(std::size_t catalogue, std::uint64_t lineOffset, FileDetails& out);

    // How catalogue `catalogue`'s details were taken (loading them if need be).
    DetailsState state(std::size_t catalogue);

    // True once a catalogue asked for had valid details.
    bool anyValid() const { return m_anyValid; }

private:
    const CatalogueDetails& loaded(std::size_t catalogue);

    std::vector<std::string> m_paths;
    std::vector<std::unique_ptr<CatalogueDetails>> m_loaded;
    std::vector<std::size_t> m_cursors;  // per catalogue, where its last hit was found
    bool m_anyValid = false;
};

// The size as the exports write it: its decimal digits; empty when unknown.
std::string detailSizeText(const FileDetails& file);
// The modification time as the exports write it: ISO 8601 local time with its offset from
// UTC (formatLocalTime); empty when unknown.
std::string detailTimeText(const FileDetails& file);

}  // namespace korvanex
