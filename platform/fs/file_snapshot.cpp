/*
 * Reads whole files or ranges and ties a whole read to the size, time, device and inode of the
 * file it came from. Both readers open through openRegularFile and leave closing to Descriptor, so
 * each early return releases the file. A caller can compare a stamp kept from readFileWithStamp
 * with a later currentStamp to notice a change.
 */
#include "platform/fs/file_snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/descriptor.h"
#include "platform/fs/file_io.h"

namespace korvanex {

namespace {

FileStamp stampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    return stamp;
}

}  // namespace

std::optional<FileStamp> currentStamp(const std::string& path) {
    FileStamp stamp;
    if (!fileStamp(path, stamp))
        return std::nullopt;
    return stamp;
}

bool readFileWithStamp(const std::string& path, std::string& out, FileStamp& stamp,
                       std::size_t limit) {
    out.clear();
    std::int64_t size = 0;
    const Descriptor fd(openRegularFile(path, size));
    if (fd.get() < 0)
        return false;
    // Asks the open descriptor, not the path, so the stamp belongs to the file being read even if
    // the name is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return false;
    stamp = stampOf(st);
    // Refuses before reserving memory. readAll gets the limit again because the file may still
    // grow.
    if (static_cast<std::uint64_t>(st.st_size) > limit)
        return false;
    // Non-blocking was only for the open; a regular file reads the same either way.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    out.reserve(static_cast<std::size_t>(st.st_size));
    return readAll(fd.get(), out, limit);
}

bool readFileRange(const std::string& path, std::uint64_t offset, std::size_t length,
                   std::string& out) {
    out.clear();
    std::int64_t size = 0;
    const Descriptor fd(openRegularFile(path, size));
    if (fd.get() < 0)
        return false;
    out.resize(length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n =
            ::pread(fd.get(), out.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.clear();
            return false;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // Cuts off the part that was not filled: 100 bytes asked for with 40 left give 40, and an
    // offset past the end gives an empty `out` and true.
    out.resize(done);
    return true;
}

}  // namespace korvanex
