#pragma once
// Pause and cancel of one file job, shared by the job's panel (main thread)
// and its worker thread.
//
// Pause is a condition lock: the worker reads the pause flag and waits on the
// condition under the lock; the main thread changes the flag and signals while
// holding it, so a resume that falls between the worker's check and its wait
// is never lost, and the main thread never blocks longer than one check.
//
// Cancel is the worker QThread's own cancel flag (requestInterruption /
// isInterruptionRequested), so code that only sees the thread agrees with the
// job. The worker polls it between items, folder entries and file chunks.
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

class JobControl {
public:
    JobControl() = default;
    explicit JobControl(QThread* worker);
    JobControl(const JobControl&) = delete;
    JobControl& operator=(const JobControl&) = delete;

    // The thread whose cancel flag is the job's. A cancel asked before the
    // thread runs is kept here (QThread drops requests made before start).
    void setWorker(QThread* worker);
    QThread* worker() const;

    // Worker side: returns once the job is not paused or has been cancelled.
    void waitWhilePaused();

    bool isPaused() const;
    // Main-thread side: changes the flag and wakes a waiting worker.
    void setPaused(bool paused);

    // The worker thread's cancel flag (or the carried-over request while no
    // thread is set).
    bool isCancelled() const;
    // Sets the cancel flag and wakes a paused worker so it sees the flag and
    // winds down. Leaves the pause flag alone: the panel decides what the
    // Pause button shows.
    void cancel();

    // A worker is blocked in waitWhilePaused right now (tests, diagnostics).
    bool isWorkerWaiting() const;

private:
    mutable QMutex mutex_;
    QWaitCondition condition_;
    std::atomic<bool> paused_{false};
    mutable std::atomic<bool> cancelRequested_{false};
    std::atomic<int> waiting_{0};
    // Owned by the panel, which outlives it being set here.
    QThread* worker_ = nullptr;
};
