/*
 * Asks the desktop portal over the session bus for its colour scheme and remembers the outcome for
 * a limited time. The bus call blocks, so failures are remembered as well as answers, and a
 * timeout for longest. One mutex guards the service name, the cached value and its deadline.
 */
#include "platform/Appearance.h"

#include "platform/DesktopServices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>

namespace platform {
namespace {

constexpr int kPortalTimeoutMs = 200;
constexpr int kAnswerLifetimeMs = 2000;
constexpr int kTimedOutLifetimeMs = 60000;

QMutex g_mutex;
QString g_service; // "" means the real portal
// Empty can itself be a remembered outcome; whether it still counts is decided by g_cacheValid
// alone.
std::optional<int> g_cached;
QDeadlineTimer g_cacheValid(0);

// Older portals wrap the value twice (a variant holding a variant).
QVariant unwrap(QVariant value)
{
    // A variant in a variant holding 1 takes two rounds to reach the 1; the bound stops the
    // unwrapping after four layers.
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>()
                        && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

std::optional<int> portalColorScheme()
{
    // Held during the bus call too: threads arriving meanwhile wait, then use the fresh outcome
    // instead of asking again.
    QMutexLocker lock(&g_mutex);
    if (!g_cacheValid.hasExpired())
        return g_cached;

    g_cached.reset();
    // Set before anything can fail, so each early return below leaves "no answer" cached for two
    // seconds.
    g_cacheValid.setRemainingTime(kAnswerLifetimeMs);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return g_cached;

    const QString service = g_service.isEmpty() ? QStringLiteral("org.freedesktop.portal.Desktop") : g_service;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.Settings"),
                                                       QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Only a timeout costs callers the full wait, so it alone extends the deadline; other
        // errors are retried after two seconds.
        if (isTimeoutError(reply.errorName()))
            g_cacheValid.setRemainingTime(kTimedOutLifetimeMs);
        return g_cached;
    }
    if (reply.arguments().isEmpty())
        return g_cached;
    const QVariant value = unwrap(reply.arguments().constFirst());
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (ok)
        g_cached = static_cast<int>(scheme);
    return g_cached;
}

void setAppearancePortalServiceForTesting(const QString& service)
{
    QMutexLocker lock(&g_mutex);
    g_service = service;
    g_cached.reset();
    // A deadline of zero has already expired, so the next call asks the bus.
    g_cacheValid = QDeadlineTimer(0);
}

void resetAppearanceCacheForTesting()
{
    QMutexLocker lock(&g_mutex);
    g_cached.reset();
    g_cacheValid = QDeadlineTimer(0);
}

} // namespace platform
