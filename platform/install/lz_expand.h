#pragma once

#include <cstdint>
#include <string>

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

// What expandFile did: whether the target holds the expanded contents, and whether all of it
// succeeded (a program's permissions and closing both files included).
struct ExpandedFile {
    bool contentsWritten = false;
    bool complete = false;
};

// Expands the file at `sourcePath` into the file at `targetPath` as LZCopy does. The target is
// created or emptied, with mode 0666 less the umask, or for a `program` 0777 less the umask and
// then execute permission for everyone who may read it.
ExpandedFile expandFile(const std::string& sourcePath, const std::string& targetPath, bool program);

}  // namespace korvanex
