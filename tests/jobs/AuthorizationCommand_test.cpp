// The privileged commands through a runner seam (pkexec needs a system bus
// and an agent), and the two helper tools run directly on the test's own
// files, where no rights are needed.
#include "jobs/AuthorizationCommand.h"
#include "platform/PrivilegedRunner.h"
#include "support/TempTree.h"
#include "util/SystemHelpers.h"

#include <QFile>
#include <QProcess>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class AuthorizationCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setSandboxStateForTesting(0);
        platform::setPrivilegedRunner([this](const QString& program, const QStringList& args) {
            calls << (QStringList{program} + args);
            return status;
        });
    }
    void TearDown() override
    {
        platform::setPrivilegedRunner({});
        setSandboxStateForTesting(-1);
    }

    QList<QStringList> calls;
    int status = 0;
};

TEST_F(AuthorizationCommandTest, EachCommandPassesItsToolAndSeparateArguments)
{
    TempTree t;
    const QString file = t.file("it's a \"file\" -rf");
    AuthorizationCommand command;
    EXPECT_EQ(command.err(), 0);
    EXPECT_TRUE(command.copyFile("/a b", "/c"));
    EXPECT_TRUE(command.moveFile("/a", "/c d"));
    EXPECT_TRUE(command.deleteFile("/x"));
    EXPECT_TRUE(command.changeMode(file, 493));
    EXPECT_TRUE(command.makeDir("/new"));
    const QList<QStringList> expected{
        {"/bin/cp", "-af", "--", "/a b", "/c"},
        {"/bin/mv", "-f", "--", "/a", "/c d"},
        {"/bin/rm", "-rf", "--", "/x"},
        {"/bin/chmod", "755", "--", file},
        {"/bin/mkdir", "--", "/new"},
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(AuthorizationCommandTest, AToolThatFailsOrARefusalIsAFailure)
{
    AuthorizationCommand command;
    for (const int exitStatus : {1, 126, 127, -1}) {
        SCOPED_TRACE(exitStatus);
        status = exitStatus;
        EXPECT_FALSE(command.deleteFile("/x"));
    }
}

TEST_F(AuthorizationCommandTest, ModeIsNeverChangedThroughALink)
{
    TempTree t;
    t.file("target");
    const QString link = t.symlink("link", t.path("target"));
    AuthorizationCommand command;
    EXPECT_FALSE(command.changeMode(link, 0777));
    EXPECT_FALSE(command.changeMode(t.path("missing"), 0777));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(AuthorizationCommandTest, SandboxedEditionRunsNothing)
{
    setSandboxStateForTesting(1);
    TempTree t;
    const QString file = t.file("f");
    AuthorizationCommand command;
    EXPECT_FALSE(command.copyFile("/a", "/b"));
    EXPECT_FALSE(command.moveFile("/a", "/b"));
    EXPECT_FALSE(command.deleteFile("/a"));
    EXPECT_FALSE(command.changeMode(file, 0644));
    EXPECT_FALSE(command.makeDir("/a"));
    EXPECT_FALSE(command.changeDate(file, QDateTime::currentDateTime()));
    EXPECT_FALSE(command.changeOwnership(file, "root", "root"));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(AuthorizationCommandTest, DateGoesToTheToolInLocalTime)
{
    const QDateTime instant = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()); // 2023-11-14 22:13:20 UTC
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "UTC");
    ::tzset();
    EXPECT_EQ(AuthorizationCommand::dateArgument(instant), "2023-11-14,22:13:20");
    qputenv("TZ", "Asia/Tokyo");
    ::tzset();
    EXPECT_EQ(AuthorizationCommand::dateArgument(instant), "2023-11-15,07:13:20");
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    ::tzset();

    TempTree t;
    const QString file = t.file("f");
    AuthorizationCommand command;
    EXPECT_TRUE(command.changeDate(file, instant));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0][0].endsWith("/fh_chtime"));
    EXPECT_EQ(calls[0].mid(1), (QStringList{file, AuthorizationCommand::dateArgument(instant)}));
}

// The helpers change exactly the item named, a link itself included.
class HelperToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chtime = platform::privilegedHelperPath("fh_chtime");
        chown = platform::privilegedHelperPath("fh_chown");
        if (chtime.isEmpty() || chown.isEmpty())
            GTEST_SKIP() << "helper tools not built beside the tests";
    }
    static int run(const QString& tool, const QStringList& args)
    {
        QProcess p;
        p.start(tool, args);
        p.waitForFinished(10000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString chtime, chown;
};

TEST_F(HelperToolTest, ChtimeSetsTheLocalTimeOnTheItemItself)
{
    TempTree t;
    const QString target = t.file("target");
    const QString link = t.symlink("link", target);
    TempTree::setTime(target, QDateTime::fromSecsSinceEpoch(1000000000));

    ASSERT_EQ(run(chtime, {link, "2021-06-01,12:30:45"}), 0);
    struct stat st;
    ::lstat(QFile::encodeName(link).constData(), &st);
    const QDateTime expected = QDateTime::fromString("2021-06-01,12:30:45", "yyyy-MM-dd,HH:mm:ss");
    EXPECT_EQ(qint64(st.st_mtime), expected.toSecsSinceEpoch());
    EXPECT_EQ(qint64(st.st_atime), expected.toSecsSinceEpoch());
    ::stat(QFile::encodeName(target).constData(), &st);
    EXPECT_EQ(qint64(st.st_mtime), 1000000000);

    for (const char* bad : {"2021-02-30,12:00:00", "2021-06-01 12:30:45", "2021-06-01,12:30:45x", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run(chtime, {target, bad}), 2);
    }
    EXPECT_EQ(run(chtime, {t.path("missing"), "2021-06-01,12:30:45"}), 1);
}

TEST_F(HelperToolTest, ChownGivesOwnerAndGroupByName)
{
    TempTree t;
    const QString link = t.symlink("link", t.file("target"));
    const QString user = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    const QString group = QString::fromLocal8Bit(::getgrgid(::getegid())->gr_name);
    EXPECT_EQ(run(chown, {link, user, group}), 0);
    EXPECT_EQ(run(chown, {link, "no-such-user-fh", group}), 1);
    EXPECT_EQ(run(chown, {link, user, "no-such-group-fh"}), 1);
    EXPECT_EQ(run(chown, {link}), 2);
    if (::geteuid() != 0)
        EXPECT_EQ(run(chown, {link, "root", "root"}), 1);
}

} // namespace
