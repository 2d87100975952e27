#include "platform/clock.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

// The link's timeouts are measured on a steady clock, not the date and time, which the
// user or the network may set back: the program's readings keep to one.
TEST(Clock, ReadsASteadyClockInMilliseconds)
{
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const milliseconds first = platform::SteadyClock();
    QThread::msleep(30);
    const milliseconds second = platform::SteadyClock();
    EXPECT_GE(second - first, milliseconds(30));
    // Each reading is cut to its whole millisecond.
    EXPECT_LE(second - first,
              duration_cast<milliseconds>(steady_clock::now() - start) + milliseconds(1));
}

}  // namespace
