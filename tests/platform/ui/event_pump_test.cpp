#include "platform/ui/event_pump.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTimer>

#include <thread>

namespace korvanex::testing {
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

// Reading the clock on every n-th call only: the first call runs, then the calls up to the next
// n-th are skipped without a look at the clock, even long after the interval.
TEST(EventPump, ClockEveryNthCall) {
    EventPump pump(std::chrono::milliseconds(1));
    pump.setClockEvery(4);
    int before = 0;
    pump.setBeforeEvents([&] { ++before; });
    pump.processPendingEvents();
    EXPECT_EQ(before, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int call = 1; call <= 3; ++call)
        pump.processPendingEvents();
    EXPECT_EQ(before, 1);
    pump.processPendingEvents();  // the fourth after the first
    EXPECT_EQ(before, 2);

    EventPump everyCall(std::chrono::microseconds(0));
    everyCall.setClockEvery(4);
    int runs = 0;
    everyCall.setBeforeEvents([&] { ++runs; });
    for (int call = 0; call < 3; ++call)
        everyCall.processPendingEvents();
    EXPECT_EQ(runs, 3) << "a zero interval runs every call";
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
}  // namespace korvanex::testing
