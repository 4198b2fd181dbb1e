/*
 * Writes a source file into a target file, expanding it with libmspack when its first eight bytes
 * carry the SZDD signature and copying it as it is otherwise. libmspack does its input and output
 * through the sys functions here, which take descriptors in place of file names. Source reads use
 * pread with positions of their own, while target bytes collect in a buffer that expandSzdd must
 * flush before it judges the result. LZCopy works on open descriptors; expandFile opens and closes
 * the files around it.
 */
#include "platform/install/lz_expand.h"

#include <fcntl.h>
#include <mspack.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "platform/fs/file_io.h"

namespace korvanex {

namespace {

constexpr unsigned char kSzddSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xf0, 0x27, 0x33};

// What libmspack receives as a "file name": the descriptor to work on and, for the target,
// the running count of bytes written. libmspack's LZSS expander writes one byte per call, so
// the target's bytes are gathered here and written in large blocks.
struct Endpoint {
    int fd = -1;
    // Counts bytes still in pending as well, so it shows how much reached the file only after a
    // successful flush.
    off_t written = 0;
    // Once set it stays set: flush empties pending even on failure, and a later flush of the empty
    // buffer must still report the loss.
    bool writeFailed = false;
    std::string pending;
};

// An open libmspack file: a view of an Endpoint with its own position, so that libmspack can
// open the source twice (header, then body) without the two opens disturbing each other.
struct OpenFile {
    Endpoint* endpoint;
    off_t position;
};

// Repeats pread until the buffer is full or the file ends, so a short count means end of file and
// not an interrupted read. The explicit offset leaves the descriptor's own position alone.
ssize_t fullPread(int fd, void* buffer, size_t bytes, off_t offset) {
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::pread(fd, static_cast<char*>(buffer) + done, bytes - done,
                                  offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// The name is really the Endpoint pointer that expandSzdd cast to char*, so the cast here undoes
// that one. Only plain reading and writing are supported; the Endpoint stays owned by expandSzdd.
mspack_file* sysOpen(mspack_system*, const char* filename, int mode) {
    auto* endpoint = reinterpret_cast<Endpoint*>(const_cast<char*>(filename));
    if (mode != MSPACK_SYS_OPEN_READ && mode != MSPACK_SYS_OPEN_WRITE)
        return nullptr;
    auto* file = static_cast<OpenFile*>(std::malloc(sizeof(OpenFile)));
    if (!file)
        return nullptr;
    file->endpoint = endpoint;
    file->position = 0;
    return reinterpret_cast<mspack_file*>(file);
}

void sysClose(mspack_file* file) {
    std::free(file);
}

int sysRead(mspack_file* handle, void* buffer, int bytes) {
    auto* file = reinterpret_cast<OpenFile*>(handle);
    if (bytes <= 0)
        return 0;
    const ssize_t n =
        fullPread(file->endpoint->fd, buffer, static_cast<size_t>(bytes), file->position);
    if (n < 0)
        return -1;
    file->position += n;
    return static_cast<int>(n);
}

constexpr size_t kWriteBlock = 64 * 1024;

bool flush(Endpoint& endpoint) {
    if (endpoint.pending.empty())
        return !endpoint.writeFailed;
    if (!writeAll(endpoint.fd, endpoint.pending))
        endpoint.writeFailed = true;
    endpoint.pending.clear();
    return !endpoint.writeFailed;
}

// Reports bytes as written once they are buffered; a write error shows up only when pending
// reaches 64 KiB or at the final flush. Up to 65535 bytes can remain pending after the last call.
int sysWrite(mspack_file* handle, void* buffer, int bytes) {
    Endpoint& endpoint = *reinterpret_cast<OpenFile*>(handle)->endpoint;
    if (bytes <= 0)
        return 0;
    endpoint.pending.append(static_cast<const char*>(buffer), static_cast<size_t>(bytes));
    if (endpoint.pending.size() >= kWriteBlock && !flush(endpoint))
        return -1;
    endpoint.written += bytes;
    return bytes;
}

// A position past the end is accepted and makes the next read return 0; one before the start is
// refused and leaves the position as it was.
int sysSeek(mspack_file* handle, off_t offset, int mode) {
    auto* file = reinterpret_cast<OpenFile*>(handle);
    off_t base = 0;
    switch (mode) {
        case MSPACK_SYS_SEEK_START:
            break;
        case MSPACK_SYS_SEEK_CUR:
            base = file->position;
            break;
        case MSPACK_SYS_SEEK_END: {
            // This moves the descriptor's own offset, which does not matter to sysRead, since it
            // passes its position to pread.
            const off_t end = ::lseek(file->endpoint->fd, 0, SEEK_END);
            if (end < 0)
                return -1;
            base = end;
            break;
        }
        default:
            return -1;
    }
    if (base + offset < 0)
        return -1;
    file->position = base + offset;
    return 0;
}

off_t sysTell(mspack_file* handle) {
    return reinterpret_cast<OpenFile*>(handle)->position;
}

void sysMessage(mspack_file*, const char*, ...) {}

void* sysAlloc(mspack_system*, size_t bytes) {
    return std::malloc(bytes);
}

void sysFree(void* ptr) {
    std::free(ptr);
}

// libmspack gives the source first, the reverse of memmove.
void sysCopy(void* src, void* dest, size_t bytes) {
    std::memmove(dest, src, bytes);
}

mspack_system descriptorSystem() {
    mspack_system sys{};
    sys.open = sysOpen;
    sys.close = sysClose;
    sys.read = sysRead;
    sys.write = sysWrite;
    sys.seek = sysSeek;
    sys.tell = sysTell;
    sys.message = sysMessage;
    sys.alloc = sysAlloc;
    sys.free = sysFree;
    sys.copy = sysCopy;
    sys.null_ptr = nullptr;
    return sys;
}

// Keeps large sizes from wrapping into negative numbers, which callers would take for error codes.
std::int32_t clampSize(off_t size) {
    if (size > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(size);
}

std::int32_t codeOf(int mspackError) {
    switch (mspackError) {
        case MSPACK_ERR_OPEN:
        case MSPACK_ERR_SEEK:
            return kLzErrorBadInput;
        case MSPACK_ERR_READ:
            return kLzErrorRead;
        case MSPACK_ERR_WRITE:
            return kLzErrorWrite;
        case MSPACK_ERR_NOMEMORY:
            return kLzErrorMemory;
        default:
            return kLzErrorBadData;
    }
}

std::int32_t copyUnchanged(int sourceFd, int targetFd) {
    char buffer[64 * 1024];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = fullPread(sourceFd, buffer, sizeof buffer, offset);
        if (n < 0)
            return kLzErrorRead;
        if (n == 0)
            break;
        if (!writeAll(targetFd, std::string_view(buffer, static_cast<size_t>(n))))
            return kLzErrorWrite;
        offset += n;
    }
    return clampSize(offset);
}

std::int32_t expandSzdd(int sourceFd, int targetFd) {
    int selfTest = 0;
    // Checks that this code and the libmspack build agree on the size of off_t, which the
    // callbacks pass and return.
    MSPACK_SYS_SELFTEST(selfTest);
    if (selfTest != MSPACK_ERR_OK)
        return kLzErrorMemory;

    // The decompressor keeps using this table, so it has to live until the destroy call below.
    mspack_system sys = descriptorSystem();
    msszdd_decompressor* decompressor = mspack_create_szdd_decompressor(&sys);
    if (!decompressor)
        return kLzErrorMemory;

    Endpoint source;
    source.fd = sourceFd;
    Endpoint target;
    target.fd = targetFd;
    std::int32_t result;
    msszddd_header* header = decompressor->open(decompressor, reinterpret_cast<char*>(&source));
    if (!header) {
        result = codeOf(decompressor->last_error(decompressor));
    } else {
        const int error =
            decompressor->extract(decompressor, header, reinterpret_cast<char*>(&target));
        // The remainder has to be written before the sizes are compared. A write failure is
        // reported ahead of libmspack's own error, which it may have caused.
        if (!flush(target))
            result = kLzErrorWrite;
        else if (error != MSPACK_ERR_OK)
            result = codeOf(error);
        else if (target.written != header->length)
            result = kLzErrorRead;  // the body ended before the announced length
        else
            result = clampSize(target.written);
        decompressor->close(decompressor, header);
    }
    mspack_destroy_szdd_decompressor(decompressor);
    return result;
}

}  // namespace

std::int32_t LZCopy(int sourceFd, int targetFd) {
    if (sourceFd < 0)
        return kLzErrorBadInput;
    if (targetFd < 0)
        return kLzErrorBadOutput;
    unsigned char head[sizeof kSzddSignature];
    const ssize_t n = fullPread(sourceFd, head, sizeof head, 0);
    if (n < 0)
        return kLzErrorBadInput;
    if (n == static_cast<ssize_t>(sizeof head) &&
        std::memcmp(head, kSzddSignature, sizeof head) == 0)
        return expandSzdd(sourceFd, targetFd);
    return copyUnchanged(sourceFd, targetFd);
}

namespace {

// Gives execute permission to everyone who may read the file.
bool makeExecutable(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    // Copies each read bit to the execute bit of the same class: 0640 gives 0440 >> 2 = 0110, and
    // so 0750.
    const mode_t mode = st.st_mode & 07777;
    return ::fchmod(fd, mode | ((mode & 0444) >> 2)) == 0;
}

}  // namespace

ExpandedFile expandFile(const std::string& sourcePath, const std::string& targetPath,
                        bool program) {
    ExpandedFile result;
    const int source = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return result;
    const int target =
        ::open(targetPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, program ? 0777 : 0666);
    if (target < 0) {
        ::close(source);
        return result;
    }
    result.contentsWritten = LZCopy(source, target) >= 0;
    bool ok = result.contentsWritten;
    if (ok && program && !makeExecutable(target))
        ok = false;
    // Close can report a delayed write error, so complete may be false although contentsWritten is
    // true. Both closes run whatever happened before.
    if (::close(target) != 0)
        ok = false;
    if (::close(source) != 0)
        ok = false;
    result.complete = ok;
    return result;
}

}  // namespace korvanex
