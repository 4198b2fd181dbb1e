#pragma once

#include "catalogue/folder_source.h"

namespace korvanex {

// Folder enumeration over opendir/readdir: directory only for real directories (links are
// never followed), hidden for names beginning with ".", read-only without any write bit,
// archive for regular files; system and volume label never. Names sorted ASCII
// case-insensitively, ties by bytes.
class PosixFolderEnumerator : public FolderEnumerator {
public:
    void enumerate(const std::string& nativePath, std::uint32_t mask,
                   std::vector<DirEntry>& out) override;
};

}  // namespace korvanex
