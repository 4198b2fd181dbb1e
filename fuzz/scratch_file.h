#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace korvanex::testing {

// A file in memory (/dev/shm) that a target rewrites for every input, for code that opens a
// path. Removed when the fuzzing process ends normally.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& name)
        : m_path("/dev/shm/korvanex-fuzz-" + std::to_string(::getpid()) + "-" + name) {}
    ~ScratchFile() { ::unlink(m_path.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return m_path; }

    // Replaces the file's contents by `bytes`; aborts when it cannot, since the input would
    // not be tested.
    void write(std::string_view bytes) const {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            std::abort();
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                std::abort();
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }

private:
    std::string m_path;
};

// Ends the run with a crash that libFuzzer reports, saving the input.
[[noreturn]] inline void fail() {
    __builtin_trap();
}

inline void check(bool condition) {
    if (!condition)
        fail();
}

}  // namespace korvanex::testing
