#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace korvanex::testing {

// While it lives, this process may write files only up to `bytes` long, and a write past the
// limit fails with EFBIG instead of raising SIGXFSZ: a full disk without filling one. The old
// limit and signal handling come back at the end of the scope, also when an assertion leaves
// it early.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        m_armed = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_armed = m_armed && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        if (m_armed)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set; the test then proves nothing.
    bool armed() const { return m_armed; }

private:
    rlimit m_saved{};
    sighandler_t m_oldHandler = SIG_DFL;
    bool m_armed = false;
};

}  // namespace korvanex::testing
