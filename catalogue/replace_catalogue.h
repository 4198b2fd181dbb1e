#pragma once

#include <deque>
#include <string>

namespace korvanex {

// Writes `lines` (each followed by CR LF) as the catalogue at nativePath, in place of the one
// there: the new catalogue is written whole beside it and renamed over it, so the path names
// the old catalogue, whole, until the new one is, and a search that has the old file open
// reads the old one to its end. A missing file is created. Throws CatalogueError
// (CatalogueNotWritten with the errno); the old catalogue is then unchanged.
void replaceCatalogueFile(const std::string& nativePath, const std::deque<std::string>& lines);

}  // namespace korvanex
