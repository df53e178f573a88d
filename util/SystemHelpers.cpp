/*
 * Puts the program's own caching, counting and argument rules in front of the platform services
 * and Qt. The sandbox answer is looked up once and kept in an atomic. The sleep hold counts its
 * holders over a single inhibition, and the inhibitor seam decides whether test functions or the
 * platform calls serve it. The dark palette is applied only after isDarkMode() agrees, and a
 * relaunch hands its command to a detached shell before ending the process.
 */
#include "util/SystemHelpers.h"

#include "platform/Appearance.h"
#include "platform/Notifications.h"
#include "platform/ScreenSaver.h"
#include "platform/SystemInfo.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QProcess>
#include <QStyleFactory>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {

// -1 until the first isSandboxed call, then 1 or 0.
std::atomic<int> sandboxStateCache{-1};

// The display-sleep hold: whether an inhibition exists, its id, and the
// number of holders. Main thread only, so no lock.
bool g_assertionHeld = false;
quint32 g_assertionID = 0;
int g_holdCount = 0;

SleepInhibitor g_inhibitorSeam;
// What the real services hold for the current id.
platform::SleepInhibition g_realInhibition;
// Ids of real holds are local numbers; the platform's own handle stays in g_realInhibition, which
// release() uses instead of the id.
quint32 g_nextRealID = 1;

std::optional<quint32> inhibit()
{
    if (g_inhibitorSeam.inhibit)
        return g_inhibitorSeam.inhibit();
    const platform::SleepInhibition held =
        platform::inhibitDisplaySleep(QStringLiteral("Fernhollow"), QStringLiteral("Fernhollow-NonSleep"));
    // A desktop that offers no such service still gets a hold (without effect),
    // so the job panels' on/off pairs count as everywhere else.
    if (held.state == platform::SleepInhibition::State::Refused)
        return std::nullopt;
    g_realInhibition = held;
    return g_nextRealID++;
}

bool release(quint32 id)
{
    if (g_inhibitorSeam.release)
        return g_inhibitorSeam.release(id);
    // After a refused release the handle stays stored, so a later call can try again with it.
    if (!platform::releaseDisplaySleep(g_realInhibition))
        return false;
    g_realInhibition = {};
    return true;
}

// Waits while the old process exists, then starts the program again. The
// pid and the path arrive as $1 and $2, never as part of the script text.
const char kRelaunchScript[] = "while kill -0 \"$1\" 2>/dev/null; do sleep 0.1; done; exec \"$2\"";

} // namespace

bool isSandboxed()
{
    int state = sandboxStateCache.load();
    // Two threads may both find -1 here and both look; they check the same path, so no lock is
    // needed.
    if (state < 0) {
        state = QFileInfo::exists(QStringLiteral("/.flatpak-info")) ? 1 : 0;
        sandboxStateCache.store(state);
    }
    return state == 1;
}

bool isNotSandboxed()
{
    return !isSandboxed();
}

void setSandboxStateForTesting(int state)
{
    // Any negative value becomes -1 and any other non-zero value 1, because isSandboxed() compares
    // the cached state with exactly 1.
    sandboxStateCache.store(state < 0 ? -1 : (state ? 1 : 0));
}

bool isDarkMode()
{
    if (platform::portalColorScheme() == 1)
        return true;
    // Lightness runs from 0 to 255. Once applyApplicationAppearance() has set its window grey of
    // 53, this test answers yes even without the portal.
    return QGuiApplication::palette().window().color().lightness() < 128;
}

bool applyApplicationAppearance()
{
    // The instance test comes first, so the palette lookup in isDarkMode() is not reached without
    // a QApplication, which the style and palette calls below need.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !isDarkMode())
        return false;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QColor window(53, 53, 53);
    const QColor base(35, 35, 35);
    const QColor text(230, 230, 230);
    const QColor disabled(127, 127, 127);
    const QColor highlight(42, 130, 218);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabled);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, highlight);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Light, window.lighter(150));
    palette.setColor(QPalette::Midlight, window.lighter(125));
    palette.setColor(QPalette::Mid, window.darker(125));
    palette.setColor(QPalette::Dark, window.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    // setColor without a group writes all groups, so the disabled colours must come after the
    // general ones or they would be overwritten.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, disabled);
    QApplication::setPalette(palette);
    return true;
}

bool setPreventSleep(bool on)
{
    // Only the first hold reaches the service, and a refusal returns before flag or count change.
    // Two calls with on and then two with off give counts 1, 2, 1, 0, with one inhibit() and one
    // release().
    if (on) {
        if (!g_assertionHeld) {
            const std::optional<quint32> id = inhibit();
            if (!id)
                return false;
            g_assertionHeld = true;
            g_assertionID = *id;
        }
        ++g_holdCount;
        return true;
    }
    if (!g_assertionHeld)
        return false;
    if (g_holdCount < 2) {
        // Release comes before the reset: on refusal the flag stays set and the count stays at 1,
        // so the hold can be turned off again later.
        if (!release(g_assertionID))
            return false;
        g_assertionHeld = false;
        g_assertionID = 0;
        g_holdCount = 0;
    } else {
        --g_holdCount;
    }
    return true;
}

void setSleepInhibitorForTesting(const SleepInhibitor& inhibitor)
{
    g_inhibitorSeam = inhibitor;
    g_assertionHeld = false;
    g_assertionID = 0;
    g_holdCount = 0;
    g_realInhibition = {};
}

int preventSleepHoldCount()
{
    return g_holdCount;
}

bool preventSleepHeld()
{
    return g_assertionHeld;
}

void postUserNotification(QObject* delegate, const QString& title, const QString& subtitle,
                          const QString& informativeText, const QImage& contentImage)
{
    Q_UNUSED(delegate);
    // The desktop's notifications have a summary and a body: the subtitle
    // leads the body.
    QStringList body;
    if (!subtitle.isEmpty())
        body.append(subtitle);
    if (!informativeText.isEmpty())
        body.append(informativeText);
    platform::postNotification(QStringLiteral("Fernhollow"), title, body.join(QLatin1Char('\n')), contentImage);
}

bool getMemoryUsage(quint64* total, quint64* free)
{
    if (platform::memoryPageSize() == 0) {
        std::fputs("getting page size", stderr);
        return false;
    }
    const std::optional<platform::MemoryInfo> info = platform::readMemoryInfo();
    if (!info) {
        std::fputs("Failed to get VM statistics.", stderr);
        return false;
    }
    if (total) {
        *total = info->totalBytes;
        if (free)
            *free = info->availableBytes;
    }
    return true;
}

QStringList relaunchCommand(qint64 pid, const QString& path)
{
    // sh -c takes the first argument after the script as $0, so the name fills that place and the
    // pid and path land in $1 and $2. Without it both would move down one place.
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QString::fromLatin1(kRelaunchScript),
            QStringLiteral("fernhollow-relaunch"), QString::number(pid), path};
}

void relaunchApplication(const QString& path)
{
    const QString target = path.isEmpty() ? QCoreApplication::applicationFilePath() : path;
    // The pid must be this process's own: the shell's loop ends only once that process is gone,
    // which the exit below brings about.
    QStringList command = relaunchCommand(static_cast<qint64>(::getpid()), target);
    const QString program = command.takeFirst();
    QProcess::startDetached(program, command);
    ::_exit(0);
}

bool removeMenuItemWithAction(QWidget* menu, const QString& action)
{
    if (!menu || action.isEmpty())
        return false;
    const QList<QAction*> items = menu->actions();
    for (QAction* item : items) {
        QMenu* submenu = item->menu();
        if (!submenu)
            continue;
        const QList<QAction*> subItems = submenu->actions();
        for (QAction* subItem : subItems) {
            if (subItem->objectName() == action) {
                // removeAction takes the item out of the submenu without deleting it. Returning at
                // once leaves later items of the same name in place.
                submenu->removeAction(subItem);
                return true;
            }
        }
    }
    return false;
}

QRectF rectFromPoints(const QPointF& a, const QPointF& b)
{
    // Corners (5, 1) and (2, 4) give origin (2, 1) and size 3 by 3, in either order.
    return QRectF(qMin(a.x(), b.x()), qMin(a.y(), b.y()), qAbs(a.x() - b.x()), qAbs(a.y() - b.y()));
}

QRectF outsetRect(const QRectF& rect, qreal dx, qreal dy)
{
    return QRectF(rect.x() - dx, rect.y() - dy, rect.width() + 2 * dx, rect.height() + 2 * dy);
}

QColor contrastTextColor(const QColor& color)
{
    // QColor keeps 16 bits per channel, so 0.5 is stored as 32768/65535,
    // a hair above one half. Sum the stored values and allow that rounding:
    // three channels of exactly 0.5 must not count as brighter than 1.5.
    const QRgba64 rgb = color.toRgb().rgba64();
    const quint32 sum = quint32(rgb.red()) + rgb.green() + rgb.blue();
    constexpr quint32 kOneAndAHalfRounded = 98304; // 3 * qRound(0.5 * 65535)
    // Mid grey sums to exactly 98304 and so gets white; the comparison must stay strict.
    return sum > kOneAndAHalfRounded ? QColor(Qt::black) : QColor(Qt::white);
}
