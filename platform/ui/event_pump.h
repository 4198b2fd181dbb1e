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

    // Runs `before` each time the pump is about to process events (not on skipped calls), so
    // a caller can hand over work it batched since the last time.
    void setBeforeEvents(std::function<void()> before) { m_beforeEvents = std::move(before); }

private:
    std::chrono::microseconds m_interval;
    std::chrono::steady_clock::time_point m_last{};
    std::function<void()> m_beforeEvents;
};

}  // namespace korvanex
