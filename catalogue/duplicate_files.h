#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/disc_check.h"

namespace korvanex {

// The files of one disc that take part in the search for duplicates: its file lines and archive
// members (a member's folder is its archive's path, as the result list shows it).
struct DiscFiles {
    std::string description;  // the register's description of the disc
    std::vector<FileFacts> files;
};

// Files that are the same on several discs.
struct DuplicateGroup {
    struct Copy {
        std::size_t disc = 0;  // index into the discs given
        std::size_t file = 0;  // index into that disc's files
    };
    std::int64_t size = 0;
    bool byChecksum = false;   // grouped by content; else by name and size
    std::vector<Copy> copies;  // in the order of the discs, then of their files
};

// Groups the files present on more than one disc: files with equal checksums where both have
// one, else files with the same name and the same size. A file without a checksum joins the
// checksum group of its name and size only where that is unambiguous (all files of that name and
// size with a checksum share one); files of unknown size take no part. A group is listed when
// its copies lie on at least two discs. Largest files first, then the groups with more copies,
// then by name, then by where the first copy lies.
std::vector<DuplicateGroup> findDuplicates(const std::vector<DiscFiles>& discs);

}  // namespace korvanex
