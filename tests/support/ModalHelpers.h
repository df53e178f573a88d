#pragma once
// Acting on a modal widget while the test waits inside the call that runs it.
#include <QApplication>
#include <QTimer>
#include <functional>

// Polls on a short timer (inside whatever modal loop runs) for the active
// modal widget to be a T, then acts on it once. The returned timer belongs to
// the application; deleting it early cancels the wait.
template <typename T>
QTimer* whenModalAppears(std::function<void(T*)> action)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action]() {
        if (T* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(widget);
        }
    });
    timer->start();
    return timer;
}
