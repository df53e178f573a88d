#pragma once
// Keeping the display awake while file jobs run: the screen saver's
// Inhibit/UnInhibit (org.freedesktop.ScreenSaver), with the Inhibit portal as
// second choice. The inhibition also ends when this process's bus connection
// closes, so a crash never leaves the display awake.
#include <QString>
#include <QtGlobal>

namespace platform {

struct SleepInhibition {
    enum class State {
        Held,      // a service keeps the display awake until released
        NoService, // nobody answered: there is nothing to hold
        Refused,   // a service answered with an error
    };
    State state = State::NoService;
    quint32 cookie = 0;    // the screen saver's cookie
    QString portalRequest; // the portal's request object, when the portal holds it
};

// Asks the screen saver, then the portal. Waits at most half a second for
// each. Main thread.
SleepInhibition inhibitDisplaySleep(const QString& application, const QString& reason);
// Releases a held inhibition; YES also when there was nothing to release or
// the service has gone (its hold went with it). NO when the service answered
// the release with an error.
bool releaseDisplaySleep(const SleepInhibition& inhibition);

// Test seam: bus names asked in place of org.freedesktop.ScreenSaver and
// org.freedesktop.portal.Desktop ("" restores each).
void setScreenSaverServicesForTesting(const QString& screenSaver, const QString& portal);

} // namespace platform
