#pragma once
// What the program asks of the operating system, in one place: which edition
// is running, the dark appearance, the hold against display sleep while file
// jobs run, end-of-job notifications, memory figures for the gauge, the
// relaunch after a reset, the removal of commands an edition lacks, and a few
// small geometry and colour helpers.
//
// The desktop services behind them live in platform/ (D-Bus, /proc); these
// functions keep the program's own rules (caching, counting, texts).
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

class QObject;
class QWidget;

// --- Edition -----------------------------------------------------------------

// YES inside a Flatpak sandbox (/.flatpak-info exists), decided on the first
// call and cached for the process; safe from any thread.
bool isSandboxed();
bool isNotSandboxed();
// Test seam: 1 forces the sandboxed edition, 0 the unsandboxed one, -1 clears
// the cache so the next call decides again.
void setSandboxStateForTesting(int state);

// --- Appearance --------------------------------------------------------------

// YES when the desktop prefers a dark colour scheme (the settings portal's
// "color-scheme" is 1); without a portal answer, YES when the application
// palette's window colour is dark. Never blocks for more than a short D-Bus
// time-out; the portal's answer is cached briefly.
bool isDarkMode();
// In the dark appearance the whole application takes a dark palette, drawn
// with the Fusion style (which follows the palette everywhere), so menus,
// dialogs and job panels are as dark as the lists; in the light appearance
// the desktop's own style and palette stay. YES when the dark palette was
// set. Main thread, once the application object exists.
bool applyApplicationAppearance();

// --- Display-sleep hold --------------------------------------------------------

// on: takes a hold against display sleep (the first hold inhibits the screen
// saver, later ones only count); off: gives one back, and the last one
// releases the inhibition. NO when turning off without a hold, or when the
// desktop's service refused the inhibition or its release (then nothing
// changes). A desktop without such a service accepts the hold without effect.
// Main thread only.
bool setPreventSleep(bool on);

// Test seam for the hold: the desktop side of it. inhibit answers a cookie,
// or nothing when the service refused; release answers whether the cookie was
// released. Passing empty functions restores the real D-Bus services and
// forgets the current hold.
struct SleepInhibitor {
    std::function<std::optional<quint32>()> inhibit;
    std::function<bool(quint32 cookie)> release;
};
void setSleepInhibitorForTesting(const SleepInhibitor& inhibitor);
// The hold count (0 when none) and whether an inhibition exists, for tests.
int preventSleepHoldCount();
bool preventSleepHeld();

// --- Notifications -------------------------------------------------------------

// Posts a desktop notification with these texts and no action button, without
// waiting for the notification server; nothing happens when none answers.
// delegate is accepted for the callers' sake (the job panels pass the main
// window); the desktop's server decides how to present the notification.
void postUserNotification(QObject* delegate, const QString& title, const QString& subtitle,
                          const QString& informativeText, const QImage& contentImage = QImage());

// --- Memory figures ------------------------------------------------------------

// Physical memory and the part of it available to programs, in bytes. Either
// output may be null; free is computed only when total is wanted. On failure
// writes "getting page size" or "Failed to get VM statistics." to standard
// error (no line end) and answers NO.
bool getMemoryUsage(quint64* total, quint64* free);

// --- Relaunch ------------------------------------------------------------------

// Starts, detached, a shell that waits until this process has ended and then
// starts the program at path again; then ends this process at once with
// status 0 (no clean-up runs). path is the executable to start; empty means
// this process's own executable.
[[noreturn]] void relaunchApplication(const QString& path = QString());

// The program and arguments of the detached relaunch: "/bin/sh", then "-c",
// the fixed script, a placeholder $0, the process id and the path, each an
// argument of its own. Exposed for tests.
QStringList relaunchCommand(qint64 pid, const QString& path);

// --- Menus ---------------------------------------------------------------------

// Removes the first item whose action name (QAction::objectName, the selector
// text such as "cmdNetwork:") is action, among the items of the submenus of
// menu's items (one level deep), in menu order. menu is a QMenuBar or a QMenu
// (callers pass the main menu); null answers NO. YES when one was removed.
bool removeMenuItemWithAction(QWidget* menu, const QString& action);

// --- Geometry and colour -------------------------------------------------------

// The rectangle spanned by two points: origin (min x, min y), size
// (|ax - bx|, |ay - by|).
QRectF rectFromPoints(const QPointF& a, const QPointF& b);
// Origin minus (dx, dy), size plus (2 dx, 2 dy); negative values inset.
QRectF outsetRect(const QRectF& rect, qreal dx, qreal dy);
// Black when red + green + blue of the colour exceed 1.5, else white; opaque.
QColor contrastTextColor(const QColor& color);
