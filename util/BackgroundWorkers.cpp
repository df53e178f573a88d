/*
 * Keeps a list of running worker threads, joins them at quit and lets them run work on the main
 * thread. track adds a thread and hooks its finished signal to remove it again.
 * runOnMainThreadAndWait queues the work and polls for cancellation while it waits, which is what
 * lets stopAll block the main thread in a join without a deadlock.
 */
#include "util/BackgroundWorkers.h"

#include "util/FilePreview.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace backgroundworkers {

namespace {

// How often a waiting worker looks whether it was cancelled.
constexpr auto kCancelPoll = std::chrono::milliseconds(20);

struct Registry {
    std::mutex lock;
    std::vector<QThread*> threads;
    std::atomic<bool> quitting{false};
    bool quitConnected = false;
};

Registry& registry()
{
    // Never destroyed, so a thread that finishes while the program's static objects are torn down
    // still finds the list.
    static Registry* shared = new Registry;
    return *shared;
}

void untrack(QThread* thread)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> locker(r.lock);
    std::erase(r.threads, thread);
}

// One request to the main thread; whoever comes second finds it decided.
struct Hop {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool abandoned = false;
};

} // namespace

void track(QThread* thread)
{
    if (!thread)
        return;
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> locker(r.lock);
        r.threads.push_back(thread);
    }
    // The direct connection runs untrack in the finishing thread. A queued one would need the main
    // thread's event loop, which stands still while stopAll joins.
    QObject::connect(thread, &QThread::finished, thread, [thread] { untrack(thread); }, Qt::DirectConnection);
    if (!r.quitConnected && QCoreApplication::instance()) {
        r.quitConnected = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { stopAll(); });
    }
}

bool runOnMainThreadAndWait(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Queuing here would make the main thread wait for itself.
    if (QThread::currentThread() == app->thread()) {
        work();
        return true;
    }
    QThread* self = QThread::currentThread();
    // Shared, because the queued call may run after the caller has given up and returned.
    auto hop = std::make_shared<Hop>();
    QMetaObject::invokeMethod(app, [hop, &work] {
        std::lock_guard<std::mutex> locker(hop->lock);
        if (hop->abandoned)
            return; // the caller has gone on; its work and locals are gone
        // The lock is held while the work runs, so the caller cannot leave and destroy its locals
        // halfway through.
        work();
        hop->done = true;
        hop->changed.notify_all();
    }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> locker(hop->lock);
    while (!hop->done) {
        // The wait has a time limit because an interruption request does not wake the condition
        // variable.
        hop->changed.wait_for(locker, kCancelPoll);
        if (!hop->done && (self->isInterruptionRequested() || registry().quitting.load())) {
            hop->abandoned = true;
            return false;
        }
    }
    return true;
}

void stopAll()
{
    Registry& r = registry();
    r.quitting = true;
    for (;;) {
        std::vector<QThread*> threads;
        {
            std::lock_guard<std::mutex> locker(r.lock);
            // Joins from a copy without the lock, since a finishing thread needs that lock to
            // remove itself.
            threads = r.threads;
        }
        if (threads.empty())
            break;
        for (QThread* thread : threads)
            thread->requestInterruption();
        // Every tracked thread was started right after it was tracked, on
        // this thread; a finished one leaves the list itself.
        for (QThread* thread : threads)
            thread->wait();
    }
    filepreview::stopThumbnailThreads();
    // Cleared so that workers started later can use the main thread again.
    r.quitting = false;
}

int runningCount()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> locker(r.lock);
    return int(std::count_if(r.threads.begin(), r.threads.end(), [](QThread* t) { return t->isRunning(); }));
}

} // namespace backgroundworkers
