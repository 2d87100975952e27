#include "port/run_aside.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#ifndef Q_OS_WIN
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// The work runs beside the event loop, which is served meanwhile; every piece of work is
// done by the same kept thread, one after the other, and each call returns only once its
// work has ended.
TEST(RunAside, WorkRunsOnOneKeptThreadWhileTheLoopIsServed)
{
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id first;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    for (int i = 0; i < 20; ++i) {
        std::thread::id worker;
        bool ended = false;
        port::RunAside([&] {
            worker = std::this_thread::get_id();
            if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ended = true;
        });
        EXPECT_TRUE(ended) << i;
        EXPECT_NE(worker, gui) << i;
        if (i == 0) first = worker;
        EXPECT_EQ(worker, first) << i;
    }
    EXPECT_GT(ticks, 0) << "the event loop was not served while the work ran";
}

#ifndef Q_OS_WIN
// A child made by fork has no copy of the kept thread: its work runs on a thread of its own.
TEST(RunAside, AChildOfForkGetsAThreadOfItsOwn)
{
    port::RunAside([] {});  // the parent's thread is there before the fork
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<bool> ran = false;
        // A child that waited for the parent's thread would never end: the alarm ends it.
        alarm(10);
        port::RunAside([&ran] { ran = true; });
        _exit(ran ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
