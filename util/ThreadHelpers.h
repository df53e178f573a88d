#pragma once
// Stopping and starting worker threads. A worker's cancel flag is its
// QThread's interruption request; workers poll isInterruptionRequested().
#include <QThread>

// Null: YES. Otherwise, while the thread runs: request interruption, sleep
// 10 ms, and give up with NO once more than timeout seconds have passed; YES
// as soon as the thread is seen not running. With timeout 0 it checks once,
// cancels once, sleeps once and returns NO unless the thread had ended.
bool cancelThreadAndWait(QThread* thread, double timeout);

// Null: NO. Starts the thread, then polls every millisecond until it runs
// (YES) or more than timeout seconds have passed (NO).
bool startThreadAndWait(QThread* thread, double timeout);
