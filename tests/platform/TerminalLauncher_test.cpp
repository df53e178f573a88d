// The terminal started in a folder: detached, in the folder byte for byte,
// with no argument, and its end reported only after the hand-over time and
// while the watch stands. A recorder stands in for the terminal; it ends
// when the test says so, and the clock is the test's.
#include "platform/TerminalLauncher.h"

#include "platform/NativeName.h"
#include "support/TempTree.h"

#include <QFile>
#include <QSignalSpy>
#include <atomic>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The session id of a process, -1 when it is gone.
qint64 sessionOf(qint64 pid)
{
    const QByteArray text = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 3 ? fields.at(3).toLongLong() : -1;
}

class TerminalLauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        out = tree.folder(QStringLiteral("out"));
        const QByteArray o = QFile::encodeName(out);
        const QString recorder = tree.file(
            QStringLiteral("recorder.sh"),
            "#!/bin/sh\n"
            "printf '%s' \"$#\" > '" + o + "/argc'\n"
            "/bin/pwd -P > '" + o + "/cwd'\n"
            "printf '%s' \"$PWD\" > '" + o + "/pwd.part' && mv '" + o + "/pwd.part' '" + o + "/pwd'\n"
            "while [ ! -e '" + o + "/end' ] && [ -d '" + o + "' ]; do sleep 0.05; done\n",
            0700);
        platform::setTerminalProgramForTesting(recorder);
        platform::TerminalWatcher::setClockForTesting([this] { return now.load(); });
    }
    void TearDown() override
    {
        finish();
        platform::setTerminalProgramForTesting(QString());
        platform::TerminalWatcher::setClockForTesting({});
    }

    bool started() const
    {
        return waitFor([this] { return QFile::exists(out + QStringLiteral("/pwd")); }, 10000);
    }
    // Lets the recorder end and waits until the watcher has collected it.
    bool finish()
    {
        tree.file(QStringLiteral("out/end"));
        return waitFor([this] { return watcher.isNull(); }, 10000);
    }

    TempTree tree;
    QString out;
    std::atomic<qint64> now{100000};
    QPointer<platform::TerminalWatcher> watcher;
};

} // namespace

TEST_F(TerminalLauncherTest, StartsDetachedInTheFolderWithNoArguments)
{
    // A name a shell would run, and a byte that is not UTF-8.
    const QByteArray folder = platform::toNative(tree.path(QString())) + "$(touch PWNED) caf\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    watcher = platform::TerminalWatcher::start(platform::fromNative(folder));
    ASSERT_FALSE(watcher.isNull());
    ASSERT_TRUE(started());

    EXPECT_EQ(readAll(out + QStringLiteral("/pwd")), folder);
    EXPECT_EQ(readAll(out + QStringLiteral("/cwd")), folder + '\n');
    EXPECT_EQ(readAll(out + QStringLiteral("/argc")), QByteArray("0"));
    // A session of its own: it outlives us and our terminal's hang-up.
    EXPECT_EQ(sessionOf(watcher->pid()), watcher->pid());
    ASSERT_TRUE(finish());
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("PWNED"))));
    EXPECT_NE(::access((folder + "/PWNED").constData(), F_OK), 0);
    EXPECT_NE(::access("PWNED", F_OK), 0);
    ::rmdir(folder.constData());
}

TEST_F(TerminalLauncherTest, ReportsAnEndOnlyAfterTheHandOverAndWhileWatched)
{
    const struct {
        const char* what;
        qint64 livedMs;
        bool cancel;
        bool reported;
    } cases[] = {
        {"ends after two seconds", 2000, false, true},
        {"hands over at once", 300, false, false},
        {"the user came back first", 2000, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(out + QStringLiteral("/pwd"));
        QFile::remove(out + QStringLiteral("/end"));
        watcher = platform::TerminalWatcher::start(tree.path(QString()));
        ASSERT_FALSE(watcher.isNull());
        QSignalSpy closed(watcher.data(), &platform::TerminalWatcher::terminalClosed);
        ASSERT_TRUE(started());
        if (c.cancel)
            watcher->cancel();
        now += c.livedMs;
        ASSERT_TRUE(finish());
        EXPECT_EQ(closed.count(), c.reported ? 1 : 0);
    }
}

TEST_F(TerminalLauncherTest, NothingStartsWithoutAFolder)
{
    EXPECT_TRUE(platform::TerminalWatcher::start(tree.path(QStringLiteral("gone"))).isNull());
    EXPECT_TRUE(platform::TerminalWatcher::start(QStringLiteral("relative/folder")).isNull());
    platform::setTerminalProgramForTesting(tree.path(QStringLiteral("no-such-terminal")));
    EXPECT_TRUE(platform::TerminalWatcher::start(tree.path(QString())).isNull());
}
