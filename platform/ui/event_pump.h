#pragma once

#include <chrono>
#include <functional>

namespace korvanex {

// "Process pending user-interface events" for long loops: runs
// QCoreApplication::processEvents() unless it ran less than the interval ago, so a loop can
// call it for every line and still run at full speed.
class EventPump {
public:
    explicit EventPump(std::chrono::microseconds interval = std::chrono::milliseconds(10))
        : m_interval(interval) {}
    void processPendingEvents();

    // Looks at the clock only on every n-th call (n >= 1; 1 unless changed), for loops whose
    // steps take nanoseconds, where reading the clock would cost more than the step: a skipped
    // call then costs a decrement, and events run at most n - 1 calls after the interval ended.
    // A zero interval still runs the events on every call.
    void setClockEvery(unsigned n) {
        m_clockEvery = n < 1 ? 1 : n;
        m_untilClock = 1;  // the next call looks
    }

    // Runs `before` each time the pump is about to process events (not on skipped calls), so
    // a caller can hand over work it batched since the last time.
    void setBeforeEvents(std::function<void()> before) { m_beforeEvents = std::move(before); }

private:
    std::chrono::microseconds m_interval;
    std::chrono::steady_clock::time_point m_last{};
    std::function<void()> m_beforeEvents;
    unsigned m_clockEvery = 1;
    unsigned m_untilClock = 1;
};

}  // namespace korvanex
