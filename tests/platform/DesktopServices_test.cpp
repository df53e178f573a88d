// Requests to the desktop's file manager and screen saver over D-Bus, against
// fake services on the test's private session bus.
#include "platform/DesktopServices.h"
#include "support/TestBus.h"
#include "platform/ScreenSaver.h"

#include "support/TempTree.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>

#include <gtest/gtest.h>
#include <unistd.h>

// Puts fake services on the session bus, points the platform calls at their names, and checks both
// what arrives there and what the caller gets back. FakeScreenSaver records its calls, or answers
// with a D-Bus error once refuse is set. The two bus tests first aim at a name nobody owns, then
// register a fake, redirect the calls to it and clear the redirection at the end, because it
// outlives the test. The mount test uses no fake: it waits for the callback that carries GIO's
// answer.
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    bool refuse = false;
    QStringList inhibited;
    QList<uint> released;

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason)
    {
        if (refuse) {
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("no"));
            // The caller never sees this 0: sendErrorReply has already answered, and Qt then sends
            // no normal reply.
            return 0;
        }
        inhibited.append(application + QLatin1Char('/') + reason);
        // A fixed cookie, so the test can follow it into held.cookie and back through UnInhibit.
        return 42;
    }
    void UnInhibit(uint cookie) { released.append(cookie); }
};

namespace {

TEST(FileManager, RequestsCarryFileURIsAndFailWithoutAService)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus";
    platform::setFileManagerServiceForTesting(uniqueBusName("nobody"));
    EXPECT_FALSE(platform::showItemProperties(QStringLiteral("/tmp")));
    EXPECT_FALSE(platform::showItems({QStringLiteral("/tmp")}));

    FakeFileManager manager;
    // Declared after manager, so it is destroyed first and never outlives the object it was given.
    BusFake fake(&manager, "filemanager", QStringLiteral("/org/freedesktop/FileManager1"));
    ASSERT_TRUE(fake.ok());
    platform::setFileManagerServiceForTesting(fake.name());

    // Space, #, ü and the double quote must be percent-encoded, ü as its two UTF-8 bytes %C3%BC,
    // while the apostrophe, semicolon, dollar sign and brackets stay as they are.
    const QString odd = QStringLiteral("/tmp/a b/#1 ü'\";$(x).txt");
    EXPECT_TRUE(platform::showItemProperties(odd));
    EXPECT_TRUE(platform::showItems({QStringLiteral("/tmp/x"), odd}));
    // Both calls must have been recorded before the list is indexed below.
    ASSERT_TRUE(waitFor([&] { return manager.calls.size() == 2; }));
    EXPECT_EQ(manager.calls.at(0).first, QStringLiteral("ShowItemProperties"));
    EXPECT_EQ(manager.calls.at(0).second,
              QStringList{QStringLiteral("file:///tmp/a%20b/%231%20%C3%BC'%22;$(x).txt")});
    EXPECT_EQ(manager.calls.at(1).first, QStringLiteral("ShowItems"));
    EXPECT_EQ(manager.calls.at(1).second.size(), 2);
    // The fake is still running here, so the refusal comes from the empty list and not from a
    // lacking service.
    EXPECT_FALSE(platform::showItems({})) << "nothing to reveal";
    platform::setFileManagerServiceForTesting(QString());
}

TEST(ScreenSaver, HeldRefusedOrNobody)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus";
    const QString nobody = uniqueBusName("nobody");
    platform::setScreenSaverServicesForTesting(nobody, nobody);
    platform::SleepInhibition none = platform::inhibitDisplaySleep(QStringLiteral("Fernhollow"), QStringLiteral("r"));
    EXPECT_EQ(none.state, platform::SleepInhibition::State::NoService);
    // With nothing held there is nothing to undo, and that counts as success.
    EXPECT_TRUE(platform::releaseDisplaySleep(none));

    FakeScreenSaver saver;
    BusFake fake(&saver, "screensaver", QStringLiteral("/org/freedesktop/ScreenSaver"));
    ASSERT_TRUE(fake.ok());
    platform::setScreenSaverServicesForTesting(fake.name(), nobody);
    platform::SleepInhibition held =
        platform::inhibitDisplaySleep(QStringLiteral("Fernhollow"), QStringLiteral("Fernhollow-NonSleep"));
    EXPECT_EQ(held.state, platform::SleepInhibition::State::Held);
    EXPECT_EQ(held.cookie, 42u);
    EXPECT_EQ(saver.inhibited, QStringList{QStringLiteral("Fernhollow/Fernhollow-NonSleep")});
    EXPECT_TRUE(platform::releaseDisplaySleep(held));
    // Checked without waiting: the release must have reached the service by the time
    // releaseDisplaySleep returns.
    EXPECT_EQ(saver.released, QList<uint>{42});

    // An error reply from a running service must be told apart from NoService.
    saver.refuse = true;
    EXPECT_EQ(platform::inhibitDisplaySleep(QStringLiteral("Fernhollow"), QStringLiteral("r")).state,
              platform::SleepInhibition::State::Refused);
    platform::setScreenSaverServicesForTesting(QString(), QString());
}

TEST(ConnectToServer, AnUnmountableURIAnswersNoWithGIOsMessage)
{
    // ok starts as true, so the false expected below can only have come from the callback.
    bool answered = false, ok = true;
    QString message;
    platform::mountEnclosingVolume(QStringLiteral("nosuchscheme://host/share"), {},
                                   [&](bool mounted, const QString& error) {
                                       answered = true;
                                       ok = mounted;
                                       message = error;
                                   });
    ASSERT_TRUE(waitFor([&] { return answered; }, 20000));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(message.isEmpty());
}

} // namespace

#include "DesktopServices_test.moc"
