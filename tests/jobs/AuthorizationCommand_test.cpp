// The privileged commands through a stand-in for the helper's session
// (pkexec needs a system bus and an agent), the real helper run with the
// test's own rights on the test's own files, and the two helper tools run
// directly.
#include "jobs/AuthorizationCommand.h"
#include "platform/NativeName.h"
#include "support/PrivilegedSessions.h"
#include "support/TempTree.h"
#include "util/SystemHelpers.h"

#include <QDir>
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

// Tests a command object that passes privileged file operations to a helper as lists of byte
// fields, and then the helper programs themselves. AuthorizationCommandTest puts a fake session in
// place that records each request and answers with a chosen status. JobHelperTest builds on it but
// lets the session run the real helper, so its results are checked on disk. HelperToolTest uses no
// session: it starts two tools as processes and reads their exit codes.
QByteArray native(const QString& path)
{
    return platform::toNative(path);
}

class AuthorizationCommandTest : public ::testing::Test {
protected:
    // State 0 lets commands reach the helper; the sandbox test sets 1, which stops them. A fixture
    // that overrides SetUp has to call this one to keep that starting point.
    void SetUp() override { setSandboxStateForTesting(0); }
    void TearDown() override { setSandboxStateForTesting(-1); }

    FakePrivilegedSessions sessions;
};

TEST_F(AuthorizationCommandTest, EachCommandGoesToOneHelperWithSeparateFields)
{
    TempTree t;
    // The quotes, the spaces and the word starting with a dash must arrive unchanged inside one
    // field. Splitting or quoting the command as shell text would alter the recorded request.
    const QString file = t.file("it's a \"file\" -rf");
    const QDateTime when = QDateTime::currentDateTime();
    AuthorizationCommand command;
    EXPECT_EQ(command.err(), 0);
    EXPECT_EQ(sessions.sessionsStarted, 0); // nothing is asked before the first command
    EXPECT_TRUE(command.copyFile("/a b", "/c"));
    EXPECT_TRUE(command.moveFile("/a", "/c d"));
    EXPECT_TRUE(command.moveFileNoReplace("/a", "/t"));
    EXPECT_TRUE(command.deleteFile("/x"));
    // Decimal 493 is octal 0755 (7*64 + 5*8 + 5). The request carries the mode as the octal text
    // 755.
    EXPECT_TRUE(command.changeMode(file, 493));
    EXPECT_TRUE(command.makeDir("/new"));
    EXPECT_TRUE(command.changeDate(file, when));
    EXPECT_TRUE(command.changeOwnership(file, "me", "staff"));
    const QList<QList<QByteArray>> expected{
        {"copy", "/a b", "/c"},
        {"move", "/a", "/c d"},
        {"move-new", "/a", "/t"},
        {"delete", "/x"},
        {"mode", native(file), "755"},
        {"mkdir", "/new"},
        {"date", native(file), AuthorizationCommand::dateArgument(when).toLatin1()},
        {"owner", native(file), "me", "staff"},
    };
    // Comparing the whole list checks the order and number of requests as well as their fields.
    EXPECT_EQ(sessions.requests, expected);
    // One helper, so one password prompt, for all of them.
    EXPECT_EQ(sessions.sessionsStarted, 1);
}

TEST_F(AuthorizationCommandTest, AFailedCommandOrARefusalIsAFailure)
{
    AuthorizationCommand command;
    // pkexec itself exits with 126 when the prompt is dismissed and 127 when authorization fails.
    // Each nonzero status, the negative one included, must turn into false and stay readable
    // through lastStatus.
    for (const int exitStatus : {1, 126, 127, -1}) {
        SCOPED_TRACE(exitStatus);
        sessions.status = exitStatus;
        EXPECT_FALSE(command.deleteFile("/x"));
        EXPECT_EQ(command.lastStatus(), exitStatus);
    }
    // The status goes back to 0 so that only the refusal can make the next call fail.
    sessions.status = 0;
    sessions.refused = true;
    EXPECT_FALSE(command.deleteFile("/x"));
}

TEST_F(AuthorizationCommandTest, SandboxedEditionRunsNothing)
{
    setSandboxStateForTesting(1);
    TempTree t;
    // The file exists, so the calls on it cannot fail merely because the item is missing.
    const QString file = t.file("f");
    AuthorizationCommand command;
    EXPECT_FALSE(command.copyFile("/a", "/b"));
    EXPECT_FALSE(command.moveFile("/a", "/b"));
    EXPECT_FALSE(command.moveFileNoReplace("/a", "/b"));
    EXPECT_FALSE(command.deleteFile("/a"));
    EXPECT_FALSE(command.changeMode(file, 0644));
    EXPECT_FALSE(command.makeDir("/a"));
    EXPECT_FALSE(command.changeDate(file, QDateTime::currentDateTime()));
    EXPECT_FALSE(command.changeOwnership(file, "root", "root"));
    // A false result could also come from a helper that ran and failed. The empty records show
    // that no helper was asked at all.
    EXPECT_TRUE(sessions.requests.isEmpty());
    EXPECT_EQ(sessions.sessionsStarted, 0);
}

// The real helper, run with the test's own rights on the test's own files.
class JobHelperTest : public AuthorizationCommandTest {
protected:
    void SetUp() override
    {
        AuthorizationCommandTest::SetUp();
        // A skip in SetUp also keeps the test body from running, so the tests below can count on
        // the helper being there.
        if (platform::privilegedHelperPath("fh_jobhelper").isEmpty())
            GTEST_SKIP() << "helper not built beside the tests";
        sessions.runHelper = true;
    }
};

TEST_F(JobHelperTest, CarriesOutEachCommandOnTheItemItself)
{
    TempTree t;
    t.file("src/a.txt", "a");
    t.file("src/tree/b.txt", "b");
    t.file("taken/a.txt", "taken");
    t.folder("into");
    const QString target = t.file("target", "t");
    const QString link = t.symlink("link", target);
    ::chmod(native(target).constData(), 0600);
    AuthorizationCommand command;

    EXPECT_TRUE(command.copyFile(t.path("src/tree"), t.path("into"))); // into the folder, under its own name
    EXPECT_TRUE(command.copyFile(t.path("src/a.txt"), t.path("copy.txt")));
    EXPECT_TRUE(command.moveFile(t.path("copy.txt"), t.path("moved.txt")));
    // Neither side may change: src/a.txt keeps "a" and taken/a.txt keeps "taken" in the snapshot
    // below.
    EXPECT_FALSE(command.moveFileNoReplace(t.path("src/a.txt"), t.path("taken/a.txt")));
    // The status is the errno value of the failure, which lets a caller tell an occupied name from
    // other errors.
    EXPECT_EQ(command.lastStatus(), EEXIST);
    EXPECT_TRUE(command.makeDir(t.path("made")));
    EXPECT_FALSE(command.changeMode(link, 0777)); // never through a link
    EXPECT_TRUE(command.changeMode(target, 0640));
    const QDateTime when = QDateTime::fromString("2021-06-01,12:30:45", "yyyy-MM-dd,HH:mm:ss");
    EXPECT_TRUE(command.changeDate(link, when)); // the link itself
    // The process's own user and group are used because setting them needs no extra rights.
    const QString user = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    const QString group = QString::fromLocal8Bit(::getgrgid(::getegid())->gr_name);
    EXPECT_TRUE(command.changeOwnership(target, user, group));
    // The folder still holds b.txt, so the delete has to be recursive. The copy made earlier under
    // into/ must survive it.
    EXPECT_TRUE(command.deleteFile(t.path("src/tree")));

    // src/tree is absent because it was deleted after the copy, and copy.txt because it was
    // renamed to moved.txt.
    const QMap<QString, QByteArray> expected{
        {"src", "dir"},           {"src/a.txt", "a"},        {"taken", "dir"},
        {"taken/a.txt", "taken"}, {"into", "dir"},           {"into/tree", "dir"},
        {"into/tree/b.txt", "b"}, {"moved.txt", "a"},        {"made", "dir"},
        {"target", "t"},          {"link", "link:" + native(target)}};
    EXPECT_EQ(TempTree::snapshot(t.path()), expected);
    struct stat st;
    ::lstat(native(target).constData(), &st);
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The target was created moments ago, so it would show the 2021 time only if the date change
    // had followed the link.
    EXPECT_NE(qint64(st.st_mtime), when.toSecsSinceEpoch());
    ::lstat(native(link).constData(), &st);
    EXPECT_EQ(qint64(st.st_mtime), when.toSecsSinceEpoch());
    // The refused commands in between do not end the session; later commands go on using it.
    EXPECT_EQ(sessions.sessionsStarted, 1);
}

TEST_F(JobHelperTest, AFolderSwappedForALinkDuringThePromptRedirectsNothing)
{
    // The job asks to delete parent/item; while the password is asked,
    // someone who may write where parent lies puts a link to a victim
    // folder in its place. The helper resolves the path itself, meets the
    // link and refuses.
    TempTree t;
    t.file("work/parent/item/mine.txt", "mine");
    t.file("victim/item/precious.txt", "precious");
    // This runs after the job has named its path and before the helper acts on it, so the path was
    // right when the command was given.
    sessions.beforeRequest = [&](const QList<QByteArray>&) {
        QDir().rename(t.path("work/parent"), t.path("work/parent-aside"));
        t.symlink("work/parent", t.path("victim"));
    };
    AuthorizationCommand command;
    EXPECT_FALSE(command.deleteFile(t.path("work/parent/item")));
    // ELOOP shows that the link was really met. If the rename had worked but the link had not been
    // made, the error would be ENOENT.
    EXPECT_EQ(command.lastStatus(), ELOOP);
    EXPECT_EQ(TempTree::snapshot(t.path("victim")),
              (QMap<QString, QByteArray>{{"item", "dir"}, {"item/precious.txt", "precious"}}));
    EXPECT_TRUE(QFile::exists(t.path("work/parent-aside/item/mine.txt")));
}

TEST_F(AuthorizationCommandTest, DateGoesToTheToolInLocalTime)
{
    const QDateTime instant = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()); // 2023-11-14 22:13:20 UTC
    // qgetenv returns a null array for an unset variable, so the restore at the end can tell unset
    // from set but empty.
    const QByteArray savedTz = qgetenv("TZ");
    // TZ belongs to the whole process, and tzset makes the C library read it again. Each change
    // needs both steps, and the old value must come back for the tests that follow.
    qputenv("TZ", "UTC");
    ::tzset();
    EXPECT_EQ(AuthorizationCommand::dateArgument(instant), "2023-11-14,22:13:20");
    qputenv("TZ", "Asia/Tokyo");
    ::tzset();
    // Tokyo is nine hours ahead of UTC, so 22:13:20 becomes 07:13:20 on the next day.
    EXPECT_EQ(AuthorizationCommand::dateArgument(instant), "2023-11-15,07:13:20");
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    ::tzset();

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
    // Returns the tool's exit code, or -1 after a crash, a number that no normal exit can give.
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
    // An old, known time on the target makes a change through the link visible in the last check
    // of this block.
    TempTree::setTime(target, QDateTime::fromSecsSinceEpoch(1000000000));

    ASSERT_EQ(run(chtime, {link, "2021-06-01,12:30:45"}), 0);
    struct stat st;
    ::lstat(QFile::encodeName(link).constData(), &st);
    // The text names no zone, so Qt reads it as local time. The tool must do the same, and the
    // test holds in whatever zone it runs.
    const QDateTime expected = QDateTime::fromString("2021-06-01,12:30:45", "yyyy-MM-dd,HH:mm:ss");
    EXPECT_EQ(qint64(st.st_mtime), expected.toSecsSinceEpoch());
    EXPECT_EQ(qint64(st.st_atime), expected.toSecsSinceEpoch());
    ::stat(QFile::encodeName(target).constData(), &st);
    EXPECT_EQ(qint64(st.st_mtime), 1000000000);

    // Among these are a day that does not exist, a space in place of the comma and a stray
    // character after the seconds. Exit code 2 means that the arguments were rejected.
    for (const char* bad : {"2021-02-30,12:00:00", "2021-06-01 12:30:45", "2021-06-01,12:30:45x", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run(chtime, {target, bad}), 2);
    }
    // Well-formed arguments whose change fails give 1, not 2.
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
    // An ordinary user may not give an item to root. For root itself the call would succeed, so
    // the check is left out there.
    if (::geteuid() != 0) {
        EXPECT_EQ(run(chown, {link, "root", "root"}), 1);
    }
}

} // namespace
