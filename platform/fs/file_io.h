#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvanex {

// Writes all of `bytes` to fd, going on after interruptions and short writes. Returns false
// when a write fails; errno then tells why (EIO when the system accepted nothing).
bool writeAll(int fd, std::string_view bytes);

// Reads fd to its end and appends what it read to `out`, going on after interruptions.
// Returns false when a read fails (errno tells why); what was read so far stays in `out`.
// More than `limit` bytes also fail, with errno EFBIG, before `out` grows past the limit.
bool readAll(int fd, std::string& out, std::size_t limit = static_cast<std::size_t>(-1));

// Opens the regular file at `path` for reading, without blocking: a FIFO or device in its place
// must not hang the caller in open(). Returns the descriptor (the caller closes it) and sets
// `size` to the file's length; returns -1 with errno set when it cannot be opened, or with
// errno EINVAL when `path` names something other than a regular file.
int openRegularFile(const std::string& path, std::int64_t& size);

// Replaces the file at `target` by `bytes` so that the path names either the old or the new
// contents, whole, at every moment: writes a temporary file target + ".XXXXXX" in the same
// folder, flushes it and renames it over `target`, then flushes the folder. The new file keeps
// the old file's permissions and, where allowed, its owner; without an old file it gets
// `newFileMode` as given. `target` must name the file itself, not a symbolic link to it (the
// rename would replace the link). Returns false (errno set) when anything fails before the
// rename; the temporary file is then removed and `target` stays as it was.
//
// While it is being written, the temporary file carries the writer's process id in its access
// time (writing leaves that time alone), so that removeLeftoverCopies can tell a copy whose
// writer was killed; the mark is replaced by ordinary times before the rename.
bool replaceFileAtomically(const std::string& target, std::string_view bytes,
                           mode_t newFileMode = 0644);

// Removes the temporary files of replaceFileAtomically for `target` that killed writers left
// behind: regular files named target + ".XXXXXX", owned by this user, carrying the mark of a
// process that no longer exists. Anything else, however named, stays. Call it only while
// holding a lock that every writer of `target` holds while it replaces the file: a process id
// can be reused, but no live writer then has a copy in the folder.
void removeLeftoverCopies(const std::string& target);

}  // namespace korvanex
