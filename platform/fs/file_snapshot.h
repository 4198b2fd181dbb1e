#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/fs/mapped_file.h"

namespace korvanex {

// Reads that know which state of a file they saw (FileStamp), for indexes that must never
// take a changed file for the one they were made from.

// The stamp of the regular file at `path`; nothing when there is none there.
std::optional<FileStamp> currentStamp(const std::string& path);

// Reads the regular file at `path` whole into `out` (replacing its contents), without blocking
// on a FIFO or device in its place, and gives the stamp of the file that was read. More than
// `limit` bytes, or any failure, give false.
bool readFileWithStamp(const std::string& path, std::string& out, FileStamp& stamp,
                       std::size_t limit = static_cast<std::size_t>(-1));

// Reads at most `length` bytes from `offset` of the regular file at `path` into `out`
// (replacing its contents; fewer at the file's end). False when it cannot be opened or read.
bool readFileRange(const std::string& path, std::uint64_t offset, std::size_t length,
                   std::string& out);

}  // namespace korvanex
