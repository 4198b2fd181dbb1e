#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvanex {

// Size and modification time of a file, as the file system reports them, and which file it is
// (device and inode), so that a file replaced by another of the same size and time is told.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // nanoseconds since 1970-01-01 UTC
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at `path` (symbolic links followed). Returns false, errno set,
// when it cannot be examined; errno EINVAL when it is not a regular file.
bool fileStamp(const std::string& path, FileStamp& stamp);

// A regular file mapped read-only into memory, for readers that look at a few places of a large
// file. The mapping shows the file as it was opened: a file replaced by a rename meanwhile stays
// readable as it was. Moves, not copies.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the regular file at `path`, replacing what this object held. Returns false, errno set,
    // when it cannot be opened or mapped (EINVAL: not a regular file). An empty file maps as
    // empty bytes. `stamp`, when given, receives the opened file's size and time.
    bool open(const std::string& path, FileStamp* stamp = nullptr);

    std::string_view bytes() const { return {static_cast<const char*>(m_data), m_size}; }

private:
    void release();

    void* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace korvanex
