// Pause through the condition lock and cancel through the worker thread's
// flag, with a real worker thread.
#include "jobs/JobControl.h"
#include "support/TempTree.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A worker that does one step per released permit: it waits while paused,
// stops when cancelled, then counts the step.
struct SteppedWorker {
    JobControl control;
    QSemaphore permits;
    std::atomic<int> done{0};
    std::atomic<bool> sawThreadFlag{false};
    std::unique_ptr<QThread> thread;

    SteppedWorker()
    {
        thread.reset(QThread::create([this] {
            for (;;) {
                while (!permits.tryAcquire(1, 5))
                    if (control.isCancelled())
                        return;
                control.waitWhilePaused();
                if (control.isCancelled()) {
                    sawThreadFlag = QThread::currentThread()->isInterruptionRequested();
                    return;
                }
                ++done;
            }
        }));
        control.setWorker(thread.get());
        thread->start();
    }
    ~SteppedWorker()
    {
        control.cancel();
        thread->wait();
    }
};

TEST(JobControl, PausedWorkerWaitsUntilResumed)
{
    SteppedWorker worker;
    worker.permits.release();
    ASSERT_TRUE(waitFor([&] { return worker.done == 1; }));

    worker.control.setPaused(true);
    EXPECT_TRUE(worker.control.isPaused());
    worker.permits.release(3);
    ASSERT_TRUE(waitFor([&] { return worker.control.isWorkerWaiting(); }));
    // Blocked in the wait, it cannot have counted the step it took.
    EXPECT_EQ(worker.done, 1);

    worker.control.setPaused(false);
    EXPECT_TRUE(waitFor([&] { return worker.done == 4; }));
    EXPECT_FALSE(worker.control.isWorkerWaiting());
}

TEST(JobControl, CancelWakesPausedWorker)
{
    SteppedWorker worker;
    worker.control.setPaused(true);
    worker.permits.release();
    ASSERT_TRUE(waitFor([&] { return worker.control.isWorkerWaiting(); }));

    worker.control.cancel();
    EXPECT_TRUE(worker.thread->wait(QDeadlineTimer(5000)));
    EXPECT_EQ(worker.done, 0);
    EXPECT_TRUE(worker.control.isCancelled());
    // The job's cancel flag is the thread's own.
    EXPECT_TRUE(worker.sawThreadFlag);
    // Cancel leaves the pause flag to the panel.
    EXPECT_TRUE(worker.control.isPaused());
}

TEST(JobControl, ThreadFlagSetDirectlyAlsoEndsTheWait)
{
    // A release of the panel may set the thread's flag without cancel().
    SteppedWorker worker;
    worker.control.setPaused(true);
    worker.permits.release();
    ASSERT_TRUE(waitFor([&] { return worker.control.isWorkerWaiting(); }));

    worker.thread->requestInterruption();
    EXPECT_TRUE(worker.thread->wait(QDeadlineTimer(5000)));
    EXPECT_TRUE(worker.control.isCancelled());
}

TEST(JobControl, CancelBeforeTheThreadIsSetCarriesOver)
{
    JobControl control;
    control.cancel();
    EXPECT_TRUE(control.isCancelled());

    std::atomic<bool> seen{false};
    std::unique_ptr<QThread> thread(QThread::create([&] { seen = control.isCancelled(); }));
    control.setWorker(thread.get());
    thread->start();
    ASSERT_TRUE(thread->wait(QDeadlineTimer(5000)));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(control.isCancelled());
}

} // namespace
