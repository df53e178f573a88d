#include "platform/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace platform {

namespace {

const QString defaultServiceName = QStringLiteral("com.pelmarsh.Fernhollow");
const QString objectPath = QStringLiteral("/com/pelmarsh/Fernhollow");
const QString interfaceName = QStringLiteral("com.pelmarsh.Fernhollow");
// A running instance answers at once; a hung one must not keep a second start
// waiting for long before it gives up and runs by itself.
constexpr int callTimeoutMs = 5000;

QString& serviceNameOverride()
{
    static QString name;
    return name;
}

} // namespace

// The running instance's working folder is not ours, so relative paths are
// made absolute here.
QStringList SingleInstance::absolutePaths(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        if (path.startsWith(QLatin1String("file://"))) {
            const QUrl url(path);
            if (url.isLocalFile())
                result.append(url.toLocalFile());
            continue;
        }
        result.append(QFileInfo(path).absoluteFilePath());
    }
    return result;
}

// The exported object; its slots are the bus methods, named as callers see them.
class SingleInstanceAdaptor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.pelmarsh.Fernhollow")
public:
    explicit SingleInstanceAdaptor(SingleInstance* owner) : QObject(owner), owner_(owner) {}

public Q_SLOTS:
    void Open(const QStringList& paths) { Q_EMIT owner_->openRequested(paths); }
    void Reveal(const QStringList& paths) { Q_EMIT owner_->revealRequested(paths); }

private:
    SingleInstance* owner_;
};

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    if (!registered_)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath);
    bus.unregisterService(serviceName());
}

void SingleInstance::setServiceNameForTesting(const QString& name) { serviceNameOverride() = name; }

QString SingleInstance::serviceName()
{
    return serviceNameOverride().isEmpty() ? defaultServiceName : serviceNameOverride();
}

bool SingleInstance::handToRunningInstance(const QStringList& paths)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (!bus.interface()->isServiceRegistered(serviceName()).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), objectPath, interfaceName,
                                                       QStringLiteral("Open"));
    call << absolutePaths(paths);
    // The events go on while waiting, so a caller that is itself the owner
    // (a test) can answer.
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, callTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool SingleInstance::registerService()
{
    if (registered_)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // Without queueing: when another instance won the race for the name, this
    // one runs on alone rather than waiting to inherit it.
    const auto reply = bus.interface()->registerService(serviceName(), QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return false;
    if (!adaptor_)
        adaptor_ = new SingleInstanceAdaptor(this);
    if (!bus.registerObject(objectPath, adaptor_, QDBusConnection::ExportAllSlots)) {
        bus.unregisterService(serviceName());
        return false;
    }
    registered_ = true;
    return true;
}

} // namespace platform

#include "SingleInstance.moc"
