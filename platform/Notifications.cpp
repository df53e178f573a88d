/*
 * Sends a notification in two asynchronous steps over the session bus. The first call asks the
 * server for its capabilities; its reply decides whether the body must be escaped, and only then
 * does the second call carry the text and the picture. An error in the first reply ends the matter
 * silently, and the second call's reply is not looked at. The picture travels as a custom D-Bus
 * structure, which needs a metatype and a pair of stream operators.
 */
#include "platform/Notifications.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace platform {
namespace {

constexpr int kTimeoutMs = 5000;
// Servers differ in what they accept; a small picture is all a notification shows.
constexpr int kMaxImageSide = 128;

QString g_service;

QString notificationService()
{
    return g_service.isEmpty() ? QStringLiteral("org.freedesktop.Notifications") : g_service;
}

// The "image-data" hint: width, height, row stride, alpha, bits per sample,
// channels, pixels (iiibiiay).
struct NotificationImage {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

} // namespace
} // namespace platform

// The macro specialises a Qt template and must stand at global scope, so the namespaces close
// before it and reopen after it.
Q_DECLARE_METATYPE(platform::NotificationImage)

namespace platform {
namespace {

// The order of the fields is the wire format: it must match the signature iiibiiay and the reading
// operator below.
QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImage& image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample
             << image.channels << image.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImage& image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample
        >> image.channels >> image.data;
    argument.endStructure();
    return argument;
}

// Shrinks to the size limit with the proportions kept, then fixes the byte order to R, G, B, A. A
// 256x128 picture becomes 128x64 with a row stride of 512 and 32768 bytes of data. Smaller
// pictures are not enlarged.
NotificationImage toNotificationImage(const QImage& source)
{
    QImage image = source;
    if (image.width() > kMaxImageSide || image.height() > kMaxImageSide)
        image = image.scaled(kMaxImageSide, kMaxImageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_RGBA8888);
    NotificationImage out;
    out.width = image.width();
    out.height = image.height();
    out.rowStride = static_cast<int>(image.bytesPerLine());
    // This constructor copies the pixels, so they outlive the local image.
    out.data = QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return out;
}

void sendNotify(const QString& service, const QString& application, const QString& summary,
                const QString& body, const QImage& image)
{
    QVariantMap hints;
    if (!image.isNull()) {
        // D-Bus can marshal the structure inside the hints only once its type is registered;
        // registering again on later calls does no harm.
        qDBusRegisterMetaType<NotificationImage>();
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(toNotificationImage(image)));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    // In the order Notify expects: replaced id 0 for a new notification, an empty icon name, no
    // actions, and -1 to leave the display time to the server.
    call << application << 0u << QString() << summary << body << QStringList() << hints << -1;
    // The notification id is not needed: nothing ever replaces or closes it.
    QDBusConnection::sessionBus().asyncCall(call, kTimeoutMs);
}

} // namespace

void postNotification(const QString& application, const QString& summary, const QString& body,
                      const QImage& image)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const QString service = notificationService();
    const QDBusMessage capabilities = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("GetCapabilities"));
    // The application as parent deletes the watcher at exit if no reply has come by then.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(capabilities, kTimeoutMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, service, application, summary, body, image]() {
                         // Deferred, because the watcher is still emitting the signal that runs
                         // this lambda.
                         watcher->deleteLater();
                         const QDBusPendingReply<QStringList> reply = *watcher;
                         if (reply.isError())
                             return; // no server: nothing to show
                         // With markup, "a<b" must go out as "a&lt;b"; a server without it would
                         // show the entity literally.
                         const bool markup = reply.value().contains(QStringLiteral("body-markup"));
                         sendNotify(service, application, summary, markup ? body.toHtmlEscaped() : body, image);
                     });
}

void setNotificationServiceForTesting(const QString& service)
{
    g_service = service;
}

} // namespace platform
