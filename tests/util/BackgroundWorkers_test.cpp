// Workers nobody waits for: their hops to the main thread, and joining them.
#include "util/BackgroundWorkers.h"

#include "support/TempTree.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(BackgroundWorkers, AHopRunsOnTheMainThreadAndWaits)
{
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> answered{false};
    QThread* thread = QThread::create([&] {
        int value = 0;
        answered = backgroundworkers::runOnMainThreadAndWait([&] {
            ranOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            value = 42;
        }) && value == 42;
    });
    backgroundworkers::track(thread);
    thread->start();
    EXPECT_TRUE(waitFor([&] { return thread->isFinished(); }));
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(answered);
    delete thread;
}

TEST(BackgroundWorkers, StoppingJoinsWorkersThatWaitForTheMainThread)
{
    // The main thread handles no event until every worker has ended, as at
    // quit: the workers' hops must give up for the join to end.
    std::atomic<int> ran{0};
    std::atomic<int> gaveUp{0};
    std::atomic<int> hopping{0};
    std::vector<QThread*> threads;
    for (int i = 0; i < 3; ++i) {
        QThread* thread = QThread::create([&] {
            ++hopping;
            do {
                if (!backgroundworkers::runOnMainThreadAndWait([&] { ++ran; }))
                    ++gaveUp;
            } while (!QThread::currentThread()->isInterruptionRequested());
        });
        backgroundworkers::track(thread);
        thread->start();
        threads.push_back(thread);
    }
    while (hopping.load() < 3)
        QThread::yieldCurrentThread();
    backgroundworkers::stopAll();
    EXPECT_EQ(backgroundworkers::runningCount(), 0);
    for (QThread* thread : threads)
        EXPECT_TRUE(thread->isFinished());
    EXPECT_EQ(gaveUp.load(), 3);
    // The given-up work never runs later.
    const int before = ran.load();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.load(), before);
    for (QThread* thread : threads)
        delete thread;
}

} // namespace
