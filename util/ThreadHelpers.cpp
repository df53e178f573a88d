#include "util/ThreadHelpers.h"

#include <QElapsedTimer>

bool cancelThreadAndWait(QThread* thread, double timeout)
{
    if (!thread)
        return true;
    QElapsedTimer clock;
    clock.start();
    // A thread that never started has nothing to stop, so "not running" is
    // the finished state here.
    while (thread->isRunning()) {
        thread->requestInterruption();
        QThread::msleep(10);
        if (double(clock.nsecsElapsed()) / 1e9 > timeout)
            return false;
    }
    return true;
}

bool startThreadAndWait(QThread* thread, double timeout)
{
    if (!thread)
        return false;
    QElapsedTimer clock;
    clock.start();
    thread->start();
    while (!thread->isRunning()) {
        if (double(clock.nsecsElapsed()) / 1e9 > timeout)
            return false;
        QThread::msleep(1);
    }
    return true;
}
