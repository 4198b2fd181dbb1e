#include "platform/ui/event_pump.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTimer>

#include <thread>

namespace korvanex {
namespace {

// Counts the posted calls that a pump run delivered.
struct PostedCounter {
    int delivered = 0;
    void post() {
        QTimer::singleShot(0, QCoreApplication::instance(), [this] { ++delivered; });
    }
};

TEST(EventPump, SkipsCallsWithinTheIntervalAndRunsAfterIt) {
    EventPump pump(std::chrono::milliseconds(50));
    int before = 0;
    pump.setBeforeEvents([&] { ++before; });
    PostedCounter counter;

    counter.post();
    pump.processPendingEvents();  // first call always runs
    EXPECT_EQ(counter.delivered, 1);

    counter.post();
    pump.processPendingEvents();  // right after: skipped, cheap
    EXPECT_EQ(counter.delivered, 1);
    EXPECT_EQ(before, 1);

    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    pump.processPendingEvents();
    EXPECT_EQ(counter.delivered, 2);
    EXPECT_EQ(before, 2);
}

TEST(EventPump, ZeroIntervalRunsEveryTime) {
    EventPump pump(std::chrono::microseconds(0));
    PostedCounter counter;
    for (int i = 0; i < 3; ++i) {
        counter.post();
        pump.processPendingEvents();
    }
    EXPECT_EQ(counter.delivered, 3);
}

}  // namespace
}  // namespace korvanex
