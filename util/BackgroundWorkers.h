#pragma once
// The workers that nobody waits for while the program runs (the file views'
// icon and folder-size threads), and their one way to ask the main thread
// for something.
//
// At quit every tracked worker is cancelled and joined, and so are the
// thumbnail threads (FilePreview.h), before anything they use goes away. A
// worker asks the main thread through runOnMainThreadAndWait, which gives up
// when the worker is cancelled or the program quits, so joining a worker
// never waits for an event loop that no longer runs.
#include <QThread>
#include <functional>

namespace backgroundworkers {

// Joins the thread at quit; the main thread calls it before it starts the
// thread. A thread leaves the list when it finishes.
void track(QThread* thread);

// Runs the work on the main thread and waits for it (directly when called
// there). NO when it did not run: the calling thread was cancelled or the
// program began to quit before the main thread came to it. The work may then
// never run, so it may use the caller's locals.
bool runOnMainThreadAndWait(const std::function<void()>& work);

// Cancels every tracked worker and waits until each has ended, then the
// thumbnail threads. Runs at quit by itself; tests call it between cases.
void stopAll();

// How many tracked workers still run.
int runningCount();

} // namespace backgroundworkers
