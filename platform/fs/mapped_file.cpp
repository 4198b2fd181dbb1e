/*
 * Maps whole regular files for reading and takes stamps that tell one file version from another.
 * open() first drops the previous mapping, then fills the stamp and maps through one descriptor,
 * which it closes before returning. From then on the address and length are the only state: a null
 * address with length zero means empty or not open, and moves hand the pair over. Views from
 * bytes() end with the mapping, so they must not outlive a reopen, an assignment or the object.
 */
#include "platform/fs/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace korvanex {

namespace {

// Widened before multiplying, so the product is computed in 64 bits: 2 s and 5 ns give 2000000005.
std::int64_t nanosOf(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

bool fileStamp(const std::string& path, FileStamp& stamp) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modifiedNs = nanosOf(st.st_mtim);
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

MappedFile::~MappedFile() {
    release();
}

// The source is left null and zero, so its destructor unmaps nothing and the mapping has one
// owner.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void MappedFile::release() {
    if (m_data)
        ::munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

bool MappedFile::open(const std::string& path, FileStamp* stamp) {
    release();
    // Non-blocking, so that a FIFO in the file's place cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = error;
        return false;
    }
    // Taken from the descriptor that is mapped below, so stamp and bytes concern the same file
    // even if the name is replaced meanwhile.
    if (stamp) {
        stamp->size = static_cast<std::uint64_t>(st.st_size);
        stamp->modifiedNs = nanosOf(st.st_mtim);
        stamp->device = static_cast<std::uint64_t>(st.st_dev);
        stamp->inode = static_cast<std::uint64_t>(st.st_ino);
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    // mmap() refuses a length of zero, so an empty file succeeds without a mapping.
    if (size > 0) {
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        m_data = data;
        m_size = size;
    }
    ::close(fd);
    return true;
}

}  // namespace korvanex
