#pragma once

#include "catalogue/folder_source.h"

namespace korvanex {

// Folder enumeration over opendir/readdir: directory only for real directories (links are
// never followed), hidden for names beginning with ".", read-only without any write bit,
// archive for regular files; system and volume label never. Names sorted ASCII
// case-insensitively, ties by bytes, so every mount driver gives the same order.
// A folder that cannot be opened delivers nothing, a read error ends the listing silently,
// except where the error says the medium is gone (isMediumGone): that throws FolderReadError.
class PosixFolderEnumerator : public FolderEnumerator {
public:
    void enumerate(const std::string& nativePath, std::uint32_t mask,
                   std::vector<DirEntry>& out) override;
    // Without read-only or kWantSizeAndTime in `wanted`, entries whose type the listing gives
    // are not looked up one by one: the flag is then never set, size and time stay unknown.
    // With kWantSizeAndTime every entry but a folder is looked up (a link: the link's own).
    void enumerateFor(const std::string& nativePath, std::uint32_t mask, std::uint32_t wanted,
                      std::vector<DirEntry>& out) override;
};

// True for the error numbers of a medium that went away or failed (EIO, ENOTCONN, ENODEV,
// ENXIO, ENOMEDIUM, ESTALE, ...), as opposed to a folder the user may not read or one that
// vanished.
bool isMediumGone(int errorNumber);

// The order the enumerator delivers in: a before b when a sorts first ignoring ASCII case,
// equal names (ignoring case) by their bytes.
bool folderOrderLess(const std::string& a, const std::string& b);

}  // namespace korvanex
