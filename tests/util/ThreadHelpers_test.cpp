/*
 * Checks cancelling and starting threads with a worker whose end the test controls. Two atomic
 * flags, written by the test and read in the worker's loop, decide whether it obeys an
 * interruption request and when it returns.
 */
#include "util/ThreadHelpers.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// A worker that runs until it is asked to stop (or told to ignore that).
class Worker : public QThread {
public:
    std::atomic<bool> ignoreCancel{false};
    std::atomic<bool> release{false};

protected:
    // Polls once a millisecond. Setting release ends the loop even when cancelling is ignored,
    // which gives each test a way to stop the worker.
    void run() override
    {
        while (!release.load()) {
            if (isInterruptionRequested() && !ignoreCancel.load())
                return;
            QThread::msleep(1);
        }
    }
};

TEST(ThreadHelpers, CancelWithoutAThreadOrAfterItEnded)
{
    EXPECT_TRUE(cancelThreadAndWait(nullptr, 0));
    Worker finished;
    finished.release = true;
    finished.start();
    // Waiting first makes sure the cancel below meets a thread that has already ended.
    finished.wait();
    EXPECT_TRUE(cancelThreadAndWait(&finished, 0));
    Worker neverStarted;
    EXPECT_TRUE(cancelThreadAndWait(&neverStarted, 0));
}

TEST(ThreadHelpers, CancelWithTimeoutZeroGivesUpAfterOneSleep)
{
    Worker worker;
    worker.ignoreCancel = true;
    worker.start();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(cancelThreadAndWait(&worker, 0));
    EXPECT_GE(clock.elapsed(), 10);
    EXPECT_TRUE(worker.isInterruptionRequested());
    // The worker ignored the request and still runs, so it must be released and joined before its
    // destructor, because Qt aborts when a running QThread is destroyed.
    worker.release = true;
    worker.wait();
}

TEST(ThreadHelpers, CancelWaitsForAThreadThatStops)
{
    Worker worker;
    worker.start();
    EXPECT_TRUE(cancelThreadAndWait(&worker, 10));
    EXPECT_TRUE(worker.wait(5000));
}

TEST(ThreadHelpers, Start)
{
    EXPECT_FALSE(startThreadAndWait(nullptr, 0.1));
    Worker worker;
    EXPECT_TRUE(startThreadAndWait(&worker, 0.1));
    EXPECT_TRUE(worker.isRunning());
    worker.release = true;
    worker.wait();
}

} // namespace
