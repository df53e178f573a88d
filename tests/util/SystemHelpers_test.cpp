// The system helpers: the display-sleep hold's counting, memory figures,
// the relaunch script, menu removal, dark mode and notifications against fake
// desktop services on the test's private session bus, and the geometry and
// colour helpers.
#include "util/SystemHelpers.h"
#include "support/TestBus.h"

#include "platform/Appearance.h"
#include "platform/Notifications.h"
#include "platform/SystemInfo.h"
#include "support/TempTree.h"

#include <QAction>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QProcess>

#include <gtest/gtest.h>
#include <unistd.h>

// A notification server that records what it is asked to show.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Read afresh on every GetCapabilities call, so a test can change what the server claims
    // between two posts.
    QStringList capabilities;
    struct Shown {
        QString application, summary, body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };
    // In order of arrival. The id returned by Notify is the new size, so the first is 1 and never
    // 0. Appending may move the entries: a reference into the list is good only until the next
    // notification arrives.
    QList<Shown> shown;

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& application, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        shown.append({application, summary, body, actions, hints, timeout});
        return static_cast<uint>(shown.size());
    }
};

// The settings portal's Read, answering one colour scheme.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;

public Q_SLOTS:
    // Any other key gets an empty variant, so asking for the wrong name cannot pass as a colour
    // scheme.
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        if (nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant());
        // Portals before ReadOne wrap the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(scheme))));
    }
};

namespace {

// --- Display-sleep hold ----------------------------------------------------------

struct FakeInhibitor {
    int inhibits = 0;
    QList<quint32> released;
    bool refuseInhibit = false;
    bool refuseRelease = false;

    // Both functions hold a pointer to this object, so it must outlive their use; the fixture
    // takes them out in TearDown, before the member is destroyed.
    SleepInhibitor seam()
    {
        return {[this]() -> std::optional<quint32> {
                    if (refuseInhibit)
                        return std::nullopt;
                    // The first cookie is 101, the next 102. Starting away from zero shows that a
                    // release passes back the number it was given and not a count or a default. A
                    // refused request uses up no number.
                    return static_cast<quint32>(100 + ++inhibits);
                },
                [this](quint32 cookie) {
                    if (refuseRelease)
                        return false;
                    released.append(cookie);
                    return true;
                }};
    }
};

// Each test gets a new fake with zeroed counters, but the holds are counted outside the fixture. A
// test must therefore switch off as often as it switched on.
class PreventSleep : public ::testing::Test {
protected:
    void SetUp() override { setSleepInhibitorForTesting(fake.seam()); }
    void TearDown() override { setSleepInhibitorForTesting({}); }
    FakeInhibitor fake;
};

TEST_F(PreventSleep, HoldsAreCountedAndTheLastOffReleases)
{
    EXPECT_FALSE(setPreventSleep(false)) << "off with no hold";

    EXPECT_TRUE(setPreventSleep(true));
    EXPECT_TRUE(setPreventSleep(true));
    EXPECT_EQ(fake.inhibits, 1) << "the second holder shares the inhibition";
    EXPECT_EQ(preventSleepHoldCount(), 2);

    // Two holds become one, and the service hears nothing of it until the last one goes.
    EXPECT_TRUE(setPreventSleep(false));
    EXPECT_TRUE(preventSleepHeld());
    EXPECT_EQ(preventSleepHoldCount(), 1);
    EXPECT_TRUE(fake.released.isEmpty());

    EXPECT_TRUE(setPreventSleep(false));
    EXPECT_FALSE(preventSleepHeld());
    EXPECT_EQ(preventSleepHoldCount(), 0);
    // Exactly one release, with the cookie of the one inhibition: 100 + 1.
    EXPECT_EQ(fake.released, QList<quint32>{101});

    // One off too many is refused, and the count does not fall below zero.
    EXPECT_FALSE(setPreventSleep(false));
}

TEST_F(PreventSleep, RefusalsChangeNothing)
{
    fake.refuseInhibit = true;
    // A refused request must not be counted, or a later off would try to release an inhibition
    // that was never granted.
    EXPECT_FALSE(setPreventSleep(true));
    EXPECT_FALSE(preventSleepHeld());
    EXPECT_EQ(preventSleepHoldCount(), 0);

    fake.refuseInhibit = false;
    ASSERT_TRUE(setPreventSleep(true));
    fake.refuseRelease = true;
    EXPECT_FALSE(setPreventSleep(false));
    EXPECT_TRUE(preventSleepHeld()) << "a failed release keeps the hold";
    EXPECT_EQ(preventSleepHoldCount(), 1);

    // Since the hold was kept, the same call can be tried again and now succeeds.
    fake.refuseRelease = false;
    EXPECT_TRUE(setPreventSleep(false));
    EXPECT_FALSE(preventSleepHeld());
}

TEST(PreventSleepWithoutDesktop, HoldsWithoutEffectWhenNoServiceAnswers)
{
    // An empty inhibitor takes out any fake, so the calls below go to the real desktop services.
    setSleepInhibitorForTesting({});
    // Under the suite's private bus nobody owns the screen saver names; without
    // a bus nobody answers at all. Either way the job panels' pairs still work.
    EXPECT_TRUE(setPreventSleep(true));
    EXPECT_TRUE(setPreventSleep(false));
    // The pair above was counted although nothing was inhibited, and it is used up now.
    EXPECT_FALSE(setPreventSleep(false));
}

// --- Memory figures --------------------------------------------------------------

TEST(MemoryUsage, ReadsTheMachineAndFillsOnlyWhatIsAsked)
{
    quint64 total = 0, free = 0;
    ASSERT_TRUE(getMemoryUsage(&total, &free));
    EXPECT_GT(total, 0u);
    // The real machine's figures are unknown here, so only their relation can be checked; exact
    // values need the file below.
    EXPECT_LE(free, total);

    TempTree tree;
    platform::setMeminfoPathForTesting(tree.file(QStringLiteral("meminfo"),
        "MemTotal:        8000 kB\nMemFree:          500 kB\nMemAvailable:    3000 kB\nBuffers: 1 kB\n"));
    ASSERT_TRUE(getMemoryUsage(&total, &free));
    EXPECT_EQ(total, 8000u * 1024);
    // Free memory comes from MemAvailable, not from the smaller MemFree: 3000 kB times 1024 is
    // 3072000 bytes, where MemFree would give 512000.
    EXPECT_EQ(free, 3000u * 1024);

    // The 7 is a marker: any write to the variable, even of zero, would show.
    quint64 untouched = 7;
    EXPECT_TRUE(getMemoryUsage(nullptr, &untouched));
    EXPECT_EQ(untouched, 7u) << "free is not computed without total";
    platform::setMeminfoPathForTesting(QString());
}

TEST(MemoryUsage, FailureWritesTheTextWithoutLineEnd)
{
    platform::setMeminfoPathForTesting(QStringLiteral("/nonexistent/meminfo"));
    quint64 total = 0;
    // The capture surrounds the one call, so the text compared below is what that call wrote and a
    // line end after it would fail the test.
    testing::internal::CaptureStderr();
    const bool ok = getMemoryUsage(&total, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    platform::setMeminfoPathForTesting(QString());
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, "Failed to get VM statistics.");
}

// --- Relaunch --------------------------------------------------------------------

TEST(Relaunch, WaitsForTheOldProcessAndStartsThePathAsGiven)
{
    TempTree tree;
    const QString marker = tree.path(QStringLiteral("started"));
    // Appears only if a shell evaluates the command inside the program's name. That command uses a
    // relative name, which lands here because the relauncher's working directory is set to the
    // tree.
    const QString injected = tree.path(QStringLiteral("pwned"));
    // A path that would run a command if it were ever pasted into the script.
    const QString program = tree.file(QStringLiteral("my app $(touch pwned) 'x\" ;.sh"),
                                      QByteArray("#!/bin/sh\necho ok > '") + marker.toUtf8() + "'\n", 0755);

    QProcess oldProcess;
    // The 30 seconds only have to outlast the checks below; the process is killed long before.
    oldProcess.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(oldProcess.waitForStarted());

    QStringList command = relaunchCommand(oldProcess.processId(), program);
    // The six entries are the program and its five arguments. The script is at index 2, and the
    // path has to travel as an argument of its own.
    ASSERT_EQ(command.size(), 6);
    EXPECT_FALSE(command.at(2).contains(program)) << "the path must not be part of the script";
    QProcess relauncher;
    relauncher.setWorkingDirectory(tree.path());
    // The list is passed by reference, so whichever argument is evaluated first, start sees it
    // with the program already taken off.
    relauncher.start(command.takeFirst(), command);
    ASSERT_TRUE(relauncher.waitForStarted());

    // Here a timeout is the success: after 300 ms the relauncher must still be waiting.
    EXPECT_FALSE(relauncher.waitForFinished(300)) << "started before the old process ended";
    EXPECT_FALSE(QFile::exists(marker));

    oldProcess.kill();
    // A killed child keeps its process id until the parent collects it. Without this wait the old
    // process could still look alive to the relauncher.
    oldProcess.waitForFinished();
    // Ten seconds is an upper limit for a slow machine; the wait ends as soon as the relauncher
    // does.
    ASSERT_TRUE(relauncher.waitForFinished(10000));
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(injected));
}

// --- Menus -----------------------------------------------------------------------

QAction* addCommand(QMenu* menu, const char* selector)
{
    QAction* action = menu->addAction(QString::fromLatin1(selector));
    action->setObjectName(QString::fromLatin1(selector));
    return action;
}

TEST(RemoveMenuItem, RemovesTheFirstMatchOneLevelDeep)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("File"));
    addCommand(file, "cmdCopy:");
    QAction* firstNetwork = addCommand(file, "cmdNetwork:");
    QMenu* nested = file->addMenu(QStringLiteral("More"));
    addCommand(nested, "cmdShowTree:");
    QMenu* go = bar.addMenu(QStringLiteral("Go"));
    QAction* secondNetwork = addCommand(go, "cmdNetwork:");

    EXPECT_FALSE(removeMenuItemWithAction(nullptr, QStringLiteral("cmdNetwork:")));
    // File comes before Go, so its entry goes first and one call removes one entry. The second
    // call below then reaches the one in Go.
    EXPECT_TRUE(removeMenuItemWithAction(&bar, QStringLiteral("cmdNetwork:")));
    // Only the pointer's value is compared, so this works even if the removal has deleted the
    // action.
    EXPECT_FALSE(file->actions().contains(firstNetwork));
    EXPECT_TRUE(go->actions().contains(secondNetwork));
    EXPECT_TRUE(removeMenuItemWithAction(&bar, QStringLiteral("cmdNetwork:")));
    EXPECT_FALSE(go->actions().contains(secondNetwork));
    EXPECT_FALSE(removeMenuItemWithAction(&bar, QStringLiteral("cmdNetwork:")));
    EXPECT_FALSE(removeMenuItemWithAction(&bar, QStringLiteral("cmdShowTree:"))) << "two levels deep";
    // A menu works as the root as well: its submenus are searched.
    EXPECT_TRUE(removeMenuItemWithAction(file, QStringLiteral("cmdShowTree:")));
    EXPECT_TRUE(nested->actions().isEmpty());
}

// --- Edition ---------------------------------------------------------------------

TEST(Edition, DecidedOnceAndForcibleForTests)
{
    // -1 drops a forced state, so that the next question is decided from the system again. The
    // test ends with it too, or later tests would see the forced edition.
    setSandboxStateForTesting(-1);
    const bool real = isSandboxed();
    // Flatpak places this file in the root of its sandbox, so its presence is the independent
    // answer to compare with.
    EXPECT_EQ(real, QFile::exists(QStringLiteral("/.flatpak-info")));
    setSandboxStateForTesting(1);
    EXPECT_TRUE(isSandboxed());
    EXPECT_FALSE(isNotSandboxed());
    setSandboxStateForTesting(0);
    EXPECT_FALSE(isSandboxed());
    EXPECT_TRUE(isNotSandboxed());
    setSandboxStateForTesting(-1);
}

// --- Dark mode -------------------------------------------------------------------

TEST(DarkMode, PortalFirstThenThePalette)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus";
    // Declared before the bus fake that points to it, so it is destroyed after it.
    FakeSettingsPortal portal;
    BusFake fake(&portal, "portal", QStringLiteral("/org/freedesktop/portal/desktop"));
    ASSERT_TRUE(fake.ok());
    platform::setAppearancePortalServiceForTesting(fake.name());
    // The palette belongs to the whole application and is put back at the end.
    const QPalette saved = QApplication::palette();
    QPalette light = saved;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));

    QApplication::setPalette(light);
    portal.scheme = 1;
    EXPECT_TRUE(isDarkMode()) << "the portal's dark preference wins over a light palette";
    EXPECT_EQ(platform::portalColorScheme(), 1);

    // Neither value counts as a wish for dark, so the palette decides. With 2 a dark palette still
    // gives dark.
    for (uint scheme : {0u, 2u}) {
        SCOPED_TRACE(scheme);
        portal.scheme = scheme;
        // Without this the answer 1 from above could be remembered and the new scheme never asked
        // for. The palette needs no such reset: the two checks below differ by the palette alone.
        platform::resetAppearanceCacheForTesting();
        QApplication::setPalette(light);
        EXPECT_FALSE(isDarkMode());
        QApplication::setPalette(dark);
        EXPECT_TRUE(isDarkMode());
    }

    // No portal at all: the palette decides.
    platform::setAppearancePortalServiceForTesting(uniqueBusName("nobody"));
    // No answer is kept apart from the answer 0, although both leave the choice to the palette,
    // which is still dark from the last round of the loop.
    EXPECT_FALSE(platform::portalColorScheme().has_value());
    EXPECT_TRUE(isDarkMode());
    QApplication::setPalette(light);
    EXPECT_FALSE(isDarkMode());

    QApplication::setPalette(saved);
    platform::setAppearancePortalServiceForTesting(QString());
}

// --- Notifications ---------------------------------------------------------------

TEST(Notifications, ReachTheServerEscapedOnlyWhenItReadsMarkup)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus";
    FakeNotifications server;
    BusFake fake(&server, "notifications", QStringLiteral("/org/freedesktop/Notifications"));
    ASSERT_TRUE(fake.ok());
    platform::setNotificationServiceForTesting(fake.name());

    const QString subtitle = QStringLiteral("Copied <3> files & folders");
    const QString informative = QStringLiteral("to /tmp/a<b>.txt");
    server.capabilities = {QStringLiteral("body"), QStringLiteral("body-markup")};
    postUserNotification(nullptr, QStringLiteral("Copy finished"), subtitle, informative);
    // The post returns before the server has been called, so the event loop must run until the
    // entry arrives. It is an ASSERT because reading an entry that is not there would crash.
    ASSERT_TRUE(waitFor([&] { return server.shown.size() == 1; }));
    const FakeNotifications::Shown& escaped = server.shown.at(0);
    EXPECT_EQ(escaped.application, QStringLiteral("Fernhollow"));
    EXPECT_EQ(escaped.summary, QStringLiteral("Copy finished"));
    // Subtitle and informative text are joined by a line end. The ampersand has to be escaped
    // before the angle brackets: in the other order "<" would turn into "&lt;" and then into
    // "&amp;lt;".
    EXPECT_EQ(escaped.body, QStringLiteral("Copied &lt;3&gt; files &amp; folders\nto /tmp/a&lt;b&gt;.txt"));
    EXPECT_TRUE(escaped.actions.isEmpty()) << "no action button";
    // In the notification protocol -1 leaves the display time to the server.
    EXPECT_EQ(escaped.timeout, -1);
    EXPECT_FALSE(escaped.hints.contains(QStringLiteral("image-data")));

    server.capabilities = {QStringLiteral("body")};
    QImage picture(16, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    postUserNotification(nullptr, QStringLiteral("Delete finished"), QString(), informative, picture);
    ASSERT_TRUE(waitFor([&] { return server.shown.size() == 2; }));
    const FakeNotifications::Shown& plain = server.shown.at(1);
    // The text arrives with its brackets unchanged, because this server claims no markup. An empty
    // subtitle adds no line end in front.
    EXPECT_EQ(plain.body, informative);
    ASSERT_TRUE(plain.hints.contains(QStringLiteral("image-data")));
    // Qt leaves a structure inside a variant packed, so it has to be read field by field, in the
    // order in which the protocol lays it out.
    const QDBusArgument image = plain.hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray pixels;
    image.beginStructure();
    image >> width >> height >> stride >> alpha >> bits >> channels >> pixels;
    image.endStructure();
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(channels, 4);
    // Uses the stride and not width times channels, so padded rows pass as well. Without padding a
    // row is 16 * 4 = 64 bytes and the picture 512.
    EXPECT_EQ(pixels.size(), stride * height);
    // On a little-endian machine a red ARGB32 pixel lies in memory as 00 00 ff ff, so the channels
    // must have been reordered. The length is given because the text contains zero bytes, which
    // would otherwise end it.
    EXPECT_EQ(pixels.left(4), QByteArray("\xff\x00\x00\xff", 4)) << "RGBA byte order";

    platform::setNotificationServiceForTesting(QString());
}

TEST(Notifications, NoServerMeansNothingHappens)
{
    platform::setNotificationServiceForTesting(uniqueBusName("nobody"));
    postUserNotification(nullptr, QStringLiteral("Copy finished"), QString(), QStringLiteral("x"));
    // The failed capability query is answered and its watcher cleaned up.
    EXPECT_TRUE(waitFor([] {
        // A watcher released with deleteLater goes only when its deferred delete event is
        // delivered, which plain event processing need not do. Sending these events by hand lets
        // the search below come up empty.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return qApp->findChildren<QDBusPendingCallWatcher*>().isEmpty();
    }));
    platform::setNotificationServiceForTesting(QString());
}

// --- Geometry and colour ---------------------------------------------------------

TEST(GeometryAndColour, Table)
{
    struct ColourCase {
        double r, g, b;
        QColor expected;
    };
    // The rows fit a limit of 1.5 on the sum of the three channels, each counting alike: 1.6 and
    // 1.51 give black text, while exactly 1.5 still gives white, both as grey and as orange.
    for (const ColourCase& c : {ColourCase{0.6, 0.6, 0.4, Qt::black}, ColourCase{0.5, 0.5, 0.5, Qt::white},
                                ColourCase{1, 1, 1, Qt::black}, ColourCase{0, 0, 0, Qt::white},
                                ColourCase{1, 0.5, 0.01, Qt::black}, ColourCase{1, 0.5, 0, Qt::white}}) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
        // The background goes in with an alpha of 0.3, yet the text colour must come out opaque.
        const QColor result = contrastTextColor(QColor::fromRgbF(c.r, c.g, c.b, 0.3f));
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(result.alphaF(), 1.0f);
    }

    // The points may be any two opposite corners: the smaller coordinates, 4 and 20, give the
    // origin and the differences, 6 and 10, the size, so it is never negative.
    EXPECT_EQ(rectFromPoints(QPointF(10, 20), QPointF(4, 30)), QRectF(4, 20, 6, 10));
    EXPECT_EQ(rectFromPoints(QPointF(4, 30), QPointF(10, 20)), QRectF(4, 20, 6, 10));
    // Equal points give an empty rectangle that keeps its position.
    EXPECT_EQ(rectFromPoints(QPointF(3, 3), QPointF(3, 3)), QRectF(3, 3, 0, 0));
    // Every side moves out, so the size grows by twice the amount: 10 - 2 = 8 and 20 + 4 = 24
    // across, 10 - 3 = 7 and 20 + 6 = 26 down. Negative amounts shrink the rectangle in the same
    // way.
    EXPECT_EQ(outsetRect(QRectF(10, 10, 20, 20), 2, 3), QRectF(8, 7, 24, 26));
    EXPECT_EQ(outsetRect(QRectF(10, 10, 20, 20), -2, -1), QRectF(12, 11, 16, 18));
}

} // namespace

#include "SystemHelpers_test.moc"
