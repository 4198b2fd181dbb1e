#pragma once

#include <string>

#include "catalogue/scan_state.h"

namespace korvanex {

enum class ZipWalkResult { Completed, Stopped, Failed };

// Lists the members of the ZIP archive at nativePath by walking its local file headers: each
// member puts a member line in front of state.lines, counts once and updates the status line.
// `displayPath` is the archive's path in the disc's own form (D:\DATEN\PAKET.ZIP); an archive
// that cannot be opened reports "Kann Datei <displayPath> nicht öffnen" through host.showError
// and fails. Never decompresses; reads at most the 256 bytes of each name that the name buffer
// holds and skips the rest of a longer name field.
ZipWalkResult ListZipMembers(const std::string& displayPath, const std::string& nativePath,
                             ScanState& state, ScanHost& host);

}  // namespace korvanex
