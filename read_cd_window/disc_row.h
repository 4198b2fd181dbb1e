#pragma once

#include <optional>
#include <vector>

#include "platform/drives/drive_table.h"

namespace korvanex {

// True when `now` is the place `before` was read from (the same optical drive, or for a mounted
// image the same mount point) and holds another medium than then: the next disc of a row.
bool isNextMediumOf(const Drive& before, const Drive& now);

// Reading discs in a row in the read-CD window: how many were read since the window opened,
// and which drive it waits on for the next one. Plain state, so tests read it after a click.
class DiscRow {
public:
    // The window opened: nothing read yet, nothing awaited.
    void opened();
    // Waits on `drive` (the drive the list shows) for a medium other than the one it holds
    // now, or without such a drive for a CD-ROM medium in any drive that is not among the
    // `present` ones.
    void waitFor(const std::optional<Drive>& drive, const std::vector<Drive>& present);
    // A disc was saved from `drive` (counted) or passed over; the row waits for the next.
    void saved(const Drive& drive);
    void skipped(const Drive& drive);
    // The user picked another drive while the row waits: it waits there instead.
    void waitOn(const Drive& drive);
    // The awaited medium arrived, or the cancel button ended the row: no more waiting.
    void arrived() { m_waiting = false; }
    void end() { m_waiting = false; }

    // The next disc of the row among `drives`, when one has arrived.
    std::optional<Drive> nextDisc(const std::vector<Drive>& drives) const;

    bool waiting() const { return m_waiting; }
    int discsRead() const { return m_discsRead; }

private:
    bool m_waiting = false;
    std::optional<Drive> m_drive;  // where the next disc is awaited; none: in any drive
    std::vector<Drive> m_present;  // the media already in when it waits in any drive
    int m_discsRead = 0;
};

}  // namespace korvanex
