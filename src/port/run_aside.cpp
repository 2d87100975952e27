#include "port/run_aside.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#ifndef Q_OS_WIN
#include <pthread.h>
#endif

namespace port {

namespace {

// The one thread that does the work handed aside, made at the first hand-over and kept to
// the end of the process: a thread made for each piece of work costs more than most pieces
// (a save's sync and rename, a printed line's write).
class AsideThread {
public:
    struct Job {
        const std::function<void()>* work;
        QAbstractEventDispatcher* loop;  // woken when the work has ended
        std::atomic<bool> done = false;
    };

    // The thread, started at the first call; nullptr when no thread can be had. Work is
    // handed aside from the thread of the windows' event loop.
    static AsideThread* get()
    {
        static std::once_flag once;
        std::call_once(once, [] {
#ifndef Q_OS_WIN
            // A child made by fork has no such thread: it starts one of its own, and the
            // parent's stays known, as it is, for the end of the process.
            pthread_atfork(nullptr, nullptr, [] {
                if (current_) forked_ = current_;
                current_ = nullptr;
            });
#endif
        });
        if (!current_) {
            auto* made = new AsideThread;
            if (!made->start()) {
                delete made;
                return nullptr;
            }
            current_ = made;
        }
        return current_;
    }

    void hand(Job& job)
    {
        {
            const std::lock_guard lock(mutex_);
            jobs_.push_back(&job);
        }
        wake_.notify_one();
    }

    // Once the job is done, the thread may still be waking the loop: after this it is not.
    void settle()
    {
        const std::lock_guard lock(mutex_);
    }

private:
    bool start()
    {
        try {
            // Kept for as long as the process runs: never joined, and never destroyed, so
            // that the end of the process waits for nothing.
            std::thread([this] { serve(); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    [[noreturn]] void serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !jobs_.empty(); });
            Job* job = jobs_.front();
            jobs_.pop_front();
            lock.unlock();
            (*job->work)();
            lock.lock();
            // Under the lock, so that the caller, once it has seen done, can wait with
            // settle() until the loop it named is no longer touched.
            job->done.store(true, std::memory_order_release);
            // The loop may be asleep, with nothing else to wake it.
            job->loop->wakeUp();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job*> jobs_;
    static inline AsideThread* current_ = nullptr;  // this process's
    static inline AsideThread* forked_ = nullptr;   // a parent's, in a child of fork
};

}  // namespace

void RunAside(const std::function<void()>& work)
{
    QAbstractEventDispatcher* loop = QThread::currentThread()->eventDispatcher();
    AsideThread* aside = loop ? AsideThread::get() : nullptr;
    if (!aside) {
        work();
        return;
    }
    AsideThread::Job job{&work, loop};
    aside->hand(job);
    while (!job.done.load(std::memory_order_acquire))
        loop->processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    aside->settle();
}

}  // namespace port
