// The hand-over of a second start's paths to the running program over the
// session bus, on a private name so no real program answers.
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using platform::SingleInstance;

namespace {

// Runs each test under a bus name of this process alone, and skips it where no session bus can be
// reached.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        // The process id keeps test runs that share one bus from taking or answering each other's
        // name.
        SingleInstance::setServiceNameForTesting(
            QStringLiteral("com.pelmarsh.Fernhollow.Test%1").arg(QCoreApplication::applicationPid()));
    }
    // The name is static state, so it is reset after each test; GoogleTest calls this even when
    // SetUp() skipped.
    void TearDown() override { SingleInstance::setServiceNameForTesting(QString()); }
};

} // namespace

TEST_F(SingleInstanceTest, NobodyRunningTakesNothing)
{
    EXPECT_FALSE(SingleInstance::handToRunningInstance({QStringLiteral("/tmp")}));
}

TEST_F(SingleInstanceTest, RunningInstanceReceivesAbsolutePaths)
{
    SingleInstance running;
    ASSERT_TRUE(running.registerService());
    QSignalSpy opened(&running, &SingleInstance::openRequested);

    const QString relative = QStringLiteral("some/file.txt");
    // One argument of each kind: the relative path is resolved against the current folder, the
    // file URL is decoded (%20 becomes a space), and the null string is dropped, so three
    // arguments arrive as two paths.
    EXPECT_TRUE(SingleInstance::handToRunningInstance({relative, QStringLiteral("file:///srv/a%20b"), QString()}));
    // The signal may have come during the call above. wait() returns true only for a new emission,
    // so the count is looked at first.
    ASSERT_TRUE(opened.count() == 1 || opened.wait(5000));
    const QStringList paths = opened.at(0).at(0).toStringList();
    EXPECT_EQ(paths, (QStringList{QDir::current().absoluteFilePath(relative), QStringLiteral("/srv/a b")}));

    // A second owner of the name is refused: it runs on by itself.
    SingleInstance second;
    EXPECT_FALSE(second.registerService());
}

TEST_F(SingleInstanceTest, RevealArrivesAsItsOwnRequest)
{
    SingleInstance running;
    ASSERT_TRUE(running.registerService());
    QSignalSpy revealed(&running, &SingleInstance::revealRequested);

    QDBusMessage call = QDBusMessage::createMethodCall(SingleInstance::serviceName(),
                                                       QStringLiteral("/com/pelmarsh/Fernhollow"),
                                                       QStringLiteral("com.pelmarsh.Fernhollow"),
                                                       QStringLiteral("Reveal"));
    // The list is appended as one argument, an array of strings, and comes back as the signal's
    // first argument.
    call << QStringList{QStringLiteral("/a"), QStringLiteral("/b")};
    // Caller and receiver share this thread; BlockWithGui keeps events running during the wait,
    // which ends after 5 seconds at the latest.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::BlockWithGui, 5000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_TRUE(revealed.count() == 1 || revealed.wait(5000));
    EXPECT_EQ(revealed.at(0).at(0).toStringList(), (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
}
