#pragma once
// Fake desktop services on the suite's private session bus.
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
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

// An object of the test served on the session bus under a name of this
// process alone, for as long as it lives.
class BusFake {
public:
    BusFake(QObject* obj, const char* what, const QString& path)
        : name_(uniqueBusName(what))
        , path_(path)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        ok_ = bus.registerService(name_) && bus.registerObject(path_, obj, QDBusConnection::ExportAllSlots);
    }
    ~BusFake()
    {
        QDBusConnection::sessionBus().unregisterObject(path_);
        QDBusConnection::sessionBus().unregisterService(name_);
    }
    bool ok() const { return ok_; }
    const QString& name() const { return name_; }

private:
    QString name_, path_;
    bool ok_ = false;
};

// The desktop's file manager: what was asked of it, in order.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QPair<QString, QStringList>> calls;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&) { calls.append({QStringLiteral("ShowItems"), uris}); }
    void ShowItemProperties(const QStringList& uris, const QString&)
    {
        calls.append({QStringLiteral("ShowItemProperties"), uris});
    }
};
