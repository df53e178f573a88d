#pragma once
// Fake desktop services on the suite's private session bus.
#include <QDBusConnection>
#include <QString>
#include <unistd.h>

// A bus name of this test process alone: ctest runs many test processes on
// one session bus at once.
inline QString uniqueBusName(const char* what)
{
    return QStringLiteral("org.fernhollow.test.%1.p%2").arg(QLatin1String(what)).arg(::getpid());
}

inline bool haveSessionBus()
{
    return !qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty() && QDBusConnection::sessionBus().isConnected();
}
