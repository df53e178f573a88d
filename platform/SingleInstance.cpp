#include "platform/SingleInstance.h"

#include "platform/FileUri.h"
#include "platform/NativeName.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <cerrno>
#include <unistd.h>
#include <vector>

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

// The working folder's own bytes, grown until they fit.
QString workingFolder()
{
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return QString();
        buffer.resize(buffer.size() * 2);
    }
    return fromNative(QByteArray(buffer.data()));
}

// A path as it travels on the bus: D-Bus strings are UTF-8, so a path whose
// bytes are not goes as its file URI, which carries them percent-encoded.
QString wireForm(const QString& path)
{
    return hasEscapedBytes(path) ? QString::fromLatin1(fileUriForPath(path)) : path;
}

} // namespace

// The running instance's working folder is not ours, so relative paths are
// made absolute here.
QStringList SingleInstance::absolutePaths(const QStringList& paths)
{
    QStringList result;
    QString folder;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        if (path.startsWith(QLatin1String("file://"))) {
            if (const std::optional<QString> local = pathFromFileUri(toNative(path)))
                result.append(*local);
            continue;
        }
        if (path.startsWith(QLatin1Char('/'))) {
            result.append(path);
            continue;
        }
        if (folder.isNull())
            folder = workingFolder();
        if (!folder.isEmpty())
            result.append(folder.endsWith(QLatin1Char('/')) ? folder + path : folder + QLatin1Char('/') + path);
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
    void Open(const QStringList& paths) { Q_EMIT owner_->openRequested(SingleInstance::absolutePaths(paths)); }
    void Reveal(const QStringList& paths) { Q_EMIT owner_->revealRequested(SingleInstance::absolutePaths(paths)); }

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
    QStringList wire;
    for (const QString& path : absolutePaths(paths))
        wire.append(wireForm(path));
    call << wire;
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
