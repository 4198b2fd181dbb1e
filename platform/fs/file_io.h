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

// Opens the regular file at `path` for reading, for the walks over a disc's archives. A
// symbolic link in the last component is not followed (an archive on a disc must not lead to a
// file elsewhere), and a device, FIFO or socket in its place is never opened at all (opening
// one may block or have effects). Returns the descriptor (the caller closes it) and sets
// `size` to the file's length; returns -1 with errno set when it cannot be opened: ELOOP for
// a link, EINVAL for anything else that is not a regular file.
int openRegularFile(const std::string& path, std::int64_t& size);

// True for the errno of openRegularFile refusing something that is no regular file.
bool isNotARegularFile(int errorNumber);

// Creates a new, empty file beside `target`, named target + "." + this process's id + "." + six
// letters or digits, exclusively and opened for writing, with `mode` less the umask. The name
// marks the file as this writer's copy from the moment it exists, so that removeLeftoverCopies
// can tell one whose writer was killed. Returns the descriptor (the caller closes it) and sets
// `copyPath`, or returns -1 with errno set.
int createCopyBeside(const std::string& target, mode_t mode, std::string& copyPath);

// Flushes the folder that holds `path`, so that a name just made or removed there lasts.
void syncFolderOf(const std::string& path);

// Replaces the file at `target` by `bytes` so that the path names either the old or the new
// contents, whole, at every moment: writes a copy (createCopyBeside), flushes it and renames it
// over `target`, then flushes the folder. The new file keeps the old file's permissions and,
// where allowed, its owner; without an old file it gets `newFileMode` as given. `target` must
// name the file itself, not a symbolic link to it (the rename would replace the link). Returns
// false (errno set) when anything fails before the rename; the copy is then removed and
// `target` stays as it was.
bool replaceFileAtomically(const std::string& target, std::string_view bytes,
                           mode_t newFileMode = 0644);

// Removes the copies of createCopyBeside for `target` that killed writers left behind: regular
// files named so, owned by this user, whose writer no longer exists. Anything else, however
// named, stays. A lock that every writer of `target` holds while its copy exists makes this
// exact; without one, a writer in another process-id namespace sharing the folder could lose
// its copy (its own write then fails, nothing is lost unnoticed).
void removeLeftoverCopies(const std::string& target);

}  // namespace korvanex
