/*
 * Sends requests to the desktop's file manager over the session bus and mounts remote volumes
 * through GIO. The file manager calls share one path that finds out whether the service runs or
 * can be started, then either waits briefly for an answer or sends the call without waiting. A
 * mount is asynchronous: a heap-allocated request carries the caller's two callbacks through GIO,
 * serves the password questions and is destroyed when the mount finishes.
 */
#include "platform/DesktopServices.h"

#include "platform/FileUri.h"
#include "platform/NativeName.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QMutex>
#include <QMutexLocker>

#include <gio/gio.h>

#include <memory>

namespace platform {
namespace {

// A service that is running answers at once; one the bus must start first is
// not waited for.
constexpr int kRunningServiceTimeoutMs = 1500;
constexpr int kActivationTimeoutMs = 25000;

// Guards g_fileManagerService; the name is copied out under the lock, so no bus call is made while
// holding it.
QMutex g_serviceMutex;
QString g_fileManagerService;

QString fileManagerService()
{
    QMutexLocker lock(&g_serviceMutex);
    return g_fileManagerService.isEmpty() ? QStringLiteral("org.freedesktop.FileManager1") : g_fileManagerService;
}

// Asks the bus which names it can start. An error or a late answer counts as no.
bool isActivatable(QDBusConnection& bus, const QString& service)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    const QDBusReply<QStringList> names = bus.call(call, QDBus::Block, kRunningServiceTimeoutMs);
    return names.isValid() && names.value().contains(service);
}

// Sends one method of the file manager interface with the paths as URIs. False means that there is
// no bus, no service to be had, or an error reply other than a timeout.
bool callFileManager(const QString& method, const QStringList& paths)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString service = fileManagerService();
    const bool running = bus.interface()->isServiceRegistered(service);
    if (!running && !isActivatable(bus, service))
        return false;

    QStringList uris;
    uris.reserve(paths.size());
    for (const QString& path : paths)
        uris.append(QString::fromLatin1(fileUriForPath(path)));
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), method);
    call << uris << QString(); // no start-up notification id

    // Uses the state found before the call: a service that was not running gets the long timeout
    // and its reply is not looked at, so true here means sent, not done.
    if (!running) {
        // Starting a file manager can take seconds: do not hold the window.
        bus.asyncCall(call, kActivationTimeoutMs);
        return true;
    }
    const QDBusMessage reply = bus.call(call, QDBus::Block, kRunningServiceTimeoutMs);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return true;
    // A busy file manager that does not answer in time still got the request.
    return isTimeoutError(reply.errorName());
}

template <typename T>
struct GObjectUnref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

// Everything one mount needs until it ends. It owns the operation, whose signal handler points
// back to this request, so the two must live equally long.
struct MountRequest {
    AskMountPassword askPassword;
    std::function<void(bool, const QString&)> done;
    GObjectPtr<GMountOperation> operation;
};

// Runs when the server wants a login, with data being the MountRequest. Each path through it ends
// in one reply, since the mount waits for that; without a callback or an answer the reply is an
// abort.
void onAskPassword(GMountOperation* operation, const char* message, const char* defaultUser,
                   const char* defaultDomain, GAskPasswordFlags flags, gpointer data)
{
    auto* request = static_cast<MountRequest*>(data);
    std::optional<MountCredentials> answer;
    if (request->askPassword)
        answer = request->askPassword(QString::fromUtf8(message), QString::fromUtf8(defaultUser),
                                      QString::fromUtf8(defaultDomain));
    if (!answer) {
        g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
        return;
    }
    // Anonymous login needs both the server's offer and an empty user and password; a domain given
    // alone does not prevent it.
    if ((flags & G_ASK_PASSWORD_ANONYMOUS_SUPPORTED) && answer->user.isEmpty() && answer->password.isEmpty()) {
        g_mount_operation_set_anonymous(operation, TRUE);
    } else {
        // Only what the server asked for is set; the rest of the answer is dropped.
        if (flags & G_ASK_PASSWORD_NEED_USERNAME)
            g_mount_operation_set_username(operation, answer->user.toUtf8().constData());
        if (flags & G_ASK_PASSWORD_NEED_DOMAIN)
            g_mount_operation_set_domain(operation, answer->domain.toUtf8().constData());
        if (flags & G_ASK_PASSWORD_NEED_PASSWORD)
            g_mount_operation_set_password(operation, answer->password.toUtf8().constData());
    }
    // Keeps GIO from storing the password in the keyring.
    g_mount_operation_set_password_save(operation, G_PASSWORD_SAVE_NEVER);
    g_mount_operation_reply(operation, G_MOUNT_OPERATION_HANDLED);
}

// Ends the mount: takes back the request released by mountEnclosingVolume and the file reference
// created there, so both are freed on return, after done has run.
void onMounted(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<MountRequest> request(static_cast<MountRequest*>(data));
    GObjectPtr<GFile> file(G_FILE(source));
    GError* error = nullptr;
    bool ok = g_file_mount_enclosing_volume_finish(file.get(), result, &error);
    QString message;
    if (error) {
        // A volume that is mounted already is what the caller wanted, so it counts as success with
        // an empty message.
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_ALREADY_MOUNTED))
            ok = true;
        else
            message = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    if (request->done)
        request->done(ok, message);
}

} // namespace

bool showItemProperties(const QString& path)
{
    return callFileManager(QStringLiteral("ShowItemProperties"), {path});
}

bool showItems(const QStringList& paths)
{
    // Refused before the bus is contacted, as there is nothing to select.
    if (paths.isEmpty())
        return false;
    return callFileManager(QStringLiteral("ShowItems"), paths);
}

void setFileManagerServiceForTesting(const QString& service)
{
    QMutexLocker lock(&g_serviceMutex);
    g_fileManagerService = service;
}

void mountEnclosingVolume(const QString& uri, AskMountPassword askPassword,
                          std::function<void(bool ok, const QString& error)> done)
{
    auto request = std::make_unique<MountRequest>();
    request->askPassword = std::move(askPassword);
    request->done = std::move(done);
    request->operation.reset(g_mount_operation_new());
    g_signal_connect(request->operation.get(), "ask-password", G_CALLBACK(onAskPassword), request.get());

    // This reference is not dropped here; onMounted releases it.
    GFile* file = g_file_new_for_uri(uri.toUtf8().constData());
    // Fetched in its own statement because the order in which arguments are evaluated is
    // unspecified: request.release() could run first and leave request null.
    GMountOperation* operation = request->operation.get();
    // The request (and with it the operation) lives until onMounted runs.
    g_file_mount_enclosing_volume(file, G_MOUNT_MOUNT_NONE, operation, nullptr, onMounted, request.release());
}

std::optional<QString> localPathForUri(const QString& uri)
{
    GObjectPtr<GFile> file(g_file_new_for_uri(uri.toUtf8().constData()));
    char* path = g_file_get_path(file.get());
    if (!path)
        return std::nullopt;
    const QString local = fromNative(QByteArray(path));
    g_free(path);
    return local;
}

// Timeouts count as nobody answering here, whereas callFileManager takes a timeout from a running
// service as a request delivered.
bool isNoServiceError(const QString& errorName)
{
    static const QStringList names = {
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
        QStringLiteral("org.freedesktop.DBus.Error.Spawn.ChildExited"),
        QStringLiteral("org.freedesktop.DBus.Error.Spawn.ExecFailed"),
        QStringLiteral("org.freedesktop.DBus.Error.Spawn.ServiceNotFound"),
    };
    return names.contains(errorName) || isTimeoutError(errorName);
}

bool isTimeoutError(const QString& errorName)
{
    return errorName == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.Timeout")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.TimedOut");
}

} // namespace platform
