#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <memory>
#include "catalogue/disc_details.h"
#include "platform/text/failure.h"

namespace korvanex {

// The details file of a catalogue lies beside it, named as the catalogue's file with
// ".details" appended (MYDISC.qmv gives MYDISC.qmv.details). `catalogueNativePath` is the
// catalogue's path as found on this system (its letter case resolved).
std::string detailsPathFor(const std::string& catalogueNativePath);

// Writes `details` as the details file of the catalogue, bound to the catalogue as it is now,
// replacing an older details file atomically (it is the old or the new file at every moment).
// Call it after the catalogue is complete. The catalogue is never touched, and works without
// its details, so a failure comes back rather than being thrown: nothing, or DetailsNotWritten
// with the catalogue's path and the errno (ENOENT: no catalogue there).
std::optional<Failure> writeDetailsFile(const std::string& catalogueNativePath,
                                        const DiscDetails& details);

// Records the date and outcome of the latest check in the details file, keeping everything
// else and its binding. Returns nothing, or DetailsNotWritten with ENOENT when the catalogue
// has no details, ESTALE when they are not valid for it (changed catalogue, damaged or later
// file), or the errno of the write.
std::optional<Failure> recordLastCheck(const std::string& catalogueNativePath,
                                       std::int64_t checkedAt, const std::string& outcome);

// Removes the details file of the catalogue. Returns true when none is left (also when there
// was none); false with errno set when it could not be removed.
bool removeDetailsFile(const std::string& catalogueNativePath);

// The details of one catalogue, read and checked against the catalogue as it is now. A
// catalogue whose size or time differs from the binding is hashed; when the hash differs too,
// the catalogue was changed or replaced since the scan and the details are Stale. Only Valid
// details are readable. Loading reads the file's head only; records are read in blocks when
// asked for, so loading costs the same for a catalogue of any size whose time is unchanged, and
// a search's few hits read a few blocks. Moves, not copies.
class CatalogueDetails {
public:
    // Never throws for anything in or about the files.
    static CatalogueDetails load(const std::string& catalogueNativePath);

    DetailsState state() const { return m_state; }
    bool valid() const { return m_state == DetailsState::Valid; }

    // The details; empty unless valid().
    const DetailsView& view() const { return m_view; }

    CatalogueDetails();
    ~CatalogueDetails();
    CatalogueDetails(CatalogueDetails&&) noexcept;
    CatalogueDetails& operator=(CatalogueDetails&&) noexcept;

private:
    class Pages;
    std::unique_ptr<Pages> m_pages;  // the open file; the view reads its records through it
    DetailsView m_view;
    DetailsState m_state = DetailsState::Missing;
};

}  // namespace korvanex
