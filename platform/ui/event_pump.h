#pragma once

#include <chrono>

namespace korvanex {

// "Process pending user-interface events" for long loops: runs
// QCoreApplication::processEvents() unless it ran less than the interval ago, so a loop can
// call it for every line and still run at full speed.
class EventPump {
public:
    explicit EventPump(std::chrono::microseconds interval = std::chrono::milliseconds(10))
        : m_interval(interval) {}
    void processPendingEvents();

private:
    std::chrono::microseconds m_interval;
    std::chrono::steady_clock::time_point m_last{};
};

}  // namespace korvanex
