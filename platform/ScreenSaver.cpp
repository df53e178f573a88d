/*
 * Asks one of two session bus services to keep the display awake, and later gives that hold back.
 * The screen saver is tried first and the portal only if that fails; the result records which one
 * answered, as a cookie or as a request path. The caller keeps the result and passes it to
 * releaseDisplaySleep, which picks the matching service from it.
 */
#include "platform/ScreenSaver.h"

#include "platform/DesktopServices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace platform {
namespace {

// Applies to one call, so asking both services can block for up to a second.
constexpr int kTimeoutMs = 500;
// The portal's flag for "the session must not go idle".
constexpr uint kPortalInhibitIdle = 8;

// Empty means the real service name.
QString g_screenSaverService;
QString g_portalService;

QString screenSaverService()
{
    return g_screenSaverService.isEmpty() ? QStringLiteral("org.freedesktop.ScreenSaver") : g_screenSaverService;
}

QString portalService()
{
    return g_portalService.isEmpty() ? QStringLiteral("org.freedesktop.portal.Desktop") : g_portalService;
}

// Held, or the error's kind.
SleepInhibition::State stateOfError(const QDBusMessage& reply)
{
    return isNoServiceError(reply.errorName()) ? SleepInhibition::State::NoService
                                               : SleepInhibition::State::Refused;
}

} // namespace

SleepInhibition inhibitDisplaySleep(const QString& application, const QString& reason)
{
    SleepInhibition result;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The result still has its default state here, NoService.
    if (!bus.isConnected())
        return result;

    QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService(), QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                       QStringLiteral("org.freedesktop.ScreenSaver"),
                                                       QStringLiteral("Inhibit"));
    call << application << reason;
    QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMs);
    // A reply without arguments does not count as held: there would be no cookie to release it
    // with.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        result.state = SleepInhibition::State::Held;
        result.cookie = reply.arguments().constFirst().toUInt();
        return result;
    }
    // Worked out now because the portal's answer overwrites reply.
    const SleepInhibition::State screenSaverState = stateOfError(reply);

    call = QDBusMessage::createMethodCall(portalService(), QStringLiteral("/org/freedesktop/portal/desktop"),
                                          QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    // The empty string stands for no parent window. The portal expects an unsigned flag, and D-Bus
    // takes the argument's type from the C++ type, so the constant has to stay uint.
    call << QString() << kPortalInhibitIdle << QVariantMap{{QStringLiteral("reason"), reason}};
    reply = bus.call(call, QDBus::Block, kTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        result.state = SleepInhibition::State::Held;
        // This path names the object whose Close method ends the hold.
        result.portalRequest = reply.arguments().constFirst().value<QDBusObjectPath>().path();
        return result;
    }
    // A refusal from either side is a refusal; silence from both is no service.
    result.state = (screenSaverState == SleepInhibition::State::Refused) ? screenSaverState : stateOfError(reply);
    return result;
}

bool releaseDisplaySleep(const SleepInhibition& inhibition)
{
    if (inhibition.state != SleepInhibition::State::Held)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true;

    QDBusMessage call;
    // The path decides which service holds; the cookie cannot, as it is 0 by default and stays so
    // for a portal hold.
    if (!inhibition.portalRequest.isEmpty()) {
        call = QDBusMessage::createMethodCall(portalService(), inhibition.portalRequest,
                                              QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close"));
    } else {
        call = QDBusMessage::createMethodCall(screenSaverService(), QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
        call << inhibition.cookie;
    }
    const QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMs);
    // An error saying the service is gone counts as released.
    return reply.type() != QDBusMessage::ErrorMessage || isNoServiceError(reply.errorName());
}

void setScreenSaverServicesForTesting(const QString& screenSaver, const QString& portal)
{
    // A hold taken before the names change would be released at the new names, so set them before
    // inhibiting.
    g_screenSaverService = screenSaver;
    g_portalService = portal;
}

} // namespace platform
