#include "platform/process/end_signals.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <gtest/gtest.h>

#include "support/child_process.h"

namespace korvanex::testing {
namespace {

// In a child, as the helper is process-wide. Each failed step exits with its own number.
TEST(EndSignals, ACaughtSignalIsFlaggedAndWakesTheDescriptorOncePerArrival) {
    const pid_t child = startChild([] {
        if (endRequestDescriptor() != -1 || endRequested())
            return 1;
        if (!catchEndSignals({EndSignal::Interrupt, EndSignal::Terminate, EndSignal::HangUp},
                             InterruptedCalls::Restart))
            return 2;
        pollfd watched{endRequestDescriptor(), POLLIN, 0};
        if (::poll(&watched, 1, 0) != 0 || takeEndRequest())
            return 3;  // nothing arrived yet
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            ::kill(::getpid(), signal);  // the process must live on
        if (!endRequested() || !endRequestedFlag().load())
            return 4;
        if (::poll(&watched, 1, 1000) != 1)
            return 5;
        for (int i = 0; i < 3; ++i) {
            if (!takeEndRequest())
                return 6;
        }
        if (takeEndRequest() || ::poll(&watched, 1, 0) != 0)
            return 7;  // three arrivals, three taken
        return endRequested() ? 0 : 8;
    });
    EXPECT_EQ(waitChild(child), 0);
}

// A read that blocks while the signal arrives either goes on (and gets the byte written after
// the signal) or returns with EINTR.
TEST(EndSignals, InterruptedCallsRestartOrReturnAsAsked) {
    struct Case {
        InterruptedCalls calls;
        int expected;  // 0: read went on and got the byte; 1: returned with EINTR
    };
    for (const Case c : {Case{InterruptedCalls::Restart, 0}, Case{InterruptedCalls::Return, 1}}) {
        const pid_t child = startChild([c] {
            if (!catchEndSignals({EndSignal::Terminate}, c.calls))
                return 10;
            int ends[2];
            if (::pipe(ends) != 0)
                return 11;
            const pid_t reader = ::getpid();
            const pid_t sender = startChild([&] {
                ::usleep(200 * 1000);
                ::kill(reader, SIGTERM);
                ::usleep(200 * 1000);
                return ::write(ends[1], "x", 1) == 1 ? 0 : 1;
            });
            char byte = 0;
            const ssize_t n = ::read(ends[0], &byte, 1);
            const int readError = errno;
            waitChild(sender);
            if (!endRequested())
                return 12;
            if (n == 1 && byte == 'x')
                return 0;
            return n < 0 && readError == EINTR ? 1 : 13;
        });
        EXPECT_EQ(waitChild(child), c.expected)
            << (c.calls == InterruptedCalls::Restart ? "Restart" : "Return");
    }
}

}  // namespace
}  // namespace korvanex::testing
