#pragma once

#include <cstdint>

namespace korvanex {

// Failure codes of LZCopy, all negative.
inline constexpr std::int32_t kLzErrorBadInput = -1;   // source unreadable or not seekable
inline constexpr std::int32_t kLzErrorBadOutput = -2;  // target not writable
inline constexpr std::int32_t kLzErrorRead = -3;       // source ended early or failed to read
inline constexpr std::int32_t kLzErrorWrite = -4;      // target refused bytes
inline constexpr std::int32_t kLzErrorMemory = -5;     // no memory for the expansion
inline constexpr std::int32_t kLzErrorBadData = -7;    // compressed data damaged

// Writes the expanded contents of the open file `sourceFd` into the open file `targetFd`.
// A source in the SZDD format (as written by mscompress) is expanded with libmspack; any
// other source is copied unchanged. Both descriptors stay open and owned by the caller; the
// source is read from its start, the target written from its current position.
// Returns the number of bytes written (INT32_MAX when more than that), or one of the negative
// codes above; expansion that yields fewer or more bytes than the header announces fails with
// kLzErrorRead, since libmspack itself accepts a truncated body.
std::int32_t LZCopy(int sourceFd, int targetFd);

}  // namespace korvanex
