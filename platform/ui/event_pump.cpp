#include "platform/ui/event_pump.h"

#include <QCoreApplication>

namespace korvanex {

void EventPump::processPendingEvents() {
    if (m_interval.count() > 0 && --m_untilClock > 0)
        return;
    m_untilClock = m_clockEvery;
    const auto now = std::chrono::steady_clock::now();
    if (m_last != std::chrono::steady_clock::time_point{} && now - m_last < m_interval)
        return;
    if (m_beforeEvents)
        m_beforeEvents();
    QCoreApplication::processEvents();
    // Measured after the call: time spent inside handlers does not count as a pause.
    m_last = std::chrono::steady_clock::now();
}

}  // namespace korvanex
