#pragma once

#include <cstdint>
#include <string>

#include "catalogue/scan_state.h"

namespace korvanex {

// How a walk over an archive's local headers ended.
//   Completed: a central directory header or end record was reached after at least one member.
//   Stopped:   the running flag was found cleared (the user cancelled).
//   Failed:    the archive could not be opened, or it ended or broke off before the walk did.
enum class ZipWalkResult { Completed, Stopped, Failed };

// Lists the members of the ZIP archive at nativePath by walking its local file headers: each
// member puts a member line in front of state.lines, counts once and updates the status line.
// `displayPath` is the archive's path in the disc's own form (D:\DATEN\PAKET.ZIP); an archive
// that cannot be opened reports ArchiveNotOpened with displayPath through host.showError
// and fails. Never decompresses; reads at most the 256 bytes of each name that the name buffer
// holds and skips the rest of a longer name field. Member lines added before a failure stay.
// When membersListed is given it receives the number of member lines this walk added.
ZipWalkResult ListZipMembers(const std::string& displayPath, const std::string& nativePath,
                             ScanState& state, ScanHost& host,
                             std::int32_t* membersListed = nullptr);

}  // namespace korvanex
