#include "jobs/JobControl.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace {

// Someone may set the thread's cancel flag directly (a panel being released,
// cancelThreadAndWait) without passing through cancel(), which would leave a
// paused worker asleep. The wait therefore looks at the flag again now and
// then; a pause or resume through setPaused still wakes the worker at once.
constexpr int kRecheckCancelMs = 200;

} // namespace

JobControl::JobControl(QThread* worker)
{
    setWorker(worker);
}

void JobControl::setWorker(QThread* worker)
{
    QMutexLocker lock(&mutex_);
    worker_ = worker;
    if (worker && cancelRequested_.load())
        worker->requestInterruption();
    condition_.wakeAll();
}

QThread* JobControl::worker() const
{
    QMutexLocker lock(&mutex_);
    return worker_;
}

void JobControl::waitWhilePaused()
{
    QMutexLocker lock(&mutex_);
    while (paused_.load() && !cancelRequested_.load()
           && !(worker_ && worker_->isInterruptionRequested())) {
        ++waiting_;
        condition_.wait(&mutex_, QDeadlineTimer(kRecheckCancelMs));
        --waiting_;
    }
}

bool JobControl::isWorkerWaiting() const
{
    return waiting_.load() > 0;
}

bool JobControl::isPaused() const
{
    return paused_.load();
}

void JobControl::setPaused(bool paused)
{
    QMutexLocker lock(&mutex_);
    paused_.store(paused);
    condition_.wakeAll();
}

bool JobControl::isCancelled() const
{
    if (cancelRequested_.load())
        return true;
    QMutexLocker lock(&mutex_);
    // QThread forgets the request once the thread has ended; the job must
    // not, so a request seen once is kept.
    if (worker_ && worker_->isInterruptionRequested()) {
        cancelRequested_.store(true);
        return true;
    }
    return false;
}

void JobControl::cancel()
{
    // Under the lock, so a worker between its check and its wait cannot miss it.
    QMutexLocker lock(&mutex_);
    cancelRequested_.store(true);
    if (worker_)
        worker_->requestInterruption();
    condition_.wakeAll();
}
