#include "platform/process/end_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace korvanex {

namespace {

// Lock-free, so the handler may set it; searching threads read it.
std::atomic<bool> g_endRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// One byte per arrival: [1] is written by the handler, [0] watched. Neither end blocks, so
// that a flood of signals cannot stop the handler, nor an empty end its reader.
int g_wakeUp[2] = {-1, -1};

extern "C" void onEndSignal(int) {
    const int savedErrno = errno;
    g_endRequested.store(true, std::memory_order_relaxed);
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_wakeUp[1], &byte, 1);
    errno = savedErrno;
}

int signalNumber(EndSignal signal) {
    switch (signal) {
        case EndSignal::Interrupt:
            return SIGINT;
        case EndSignal::Terminate:
            return SIGTERM;
        case EndSignal::HangUp:
            return SIGHUP;
    }
    return SIGTERM;
}

}  // namespace

bool catchEndSignals(std::initializer_list<EndSignal> caught, InterruptedCalls calls) {
    if (g_wakeUp[0] < 0) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        g_wakeUp[0] = ends[0];
        g_wakeUp[1] = ends[1];
    }
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = calls == InterruptedCalls::Restart ? SA_RESTART : 0;
    for (const EndSignal signal : caught) {
        if (::sigaction(signalNumber(signal), &action, nullptr) != 0)
            return false;
    }
    return true;
}

bool endRequested() {
    return g_endRequested.load(std::memory_order_relaxed);
}

const std::atomic<bool>& endRequestedFlag() {
    return g_endRequested;
}

int endRequestDescriptor() {
    return g_wakeUp[0];
}

bool takeEndRequest() {
    char byte;
    return g_wakeUp[0] >= 0 && ::read(g_wakeUp[0], &byte, 1) == 1;
}

}  // namespace korvanex
