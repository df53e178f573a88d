// Starting a tool in its own session: where tools are found, what the child
// gets (its words, a working folder, /dev/null as input, one merged pipe, a
// session of its own), and the group signals.
#include "platform/NativeName.h"
#include "platform/ProcessGroup.h"
#include "support/TempTree.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Collects the whole output of a started child, then its status.
struct Finished {
    QByteArray output;
    int status = -1;
};

Finished runToEnd(const QList<QByteArray>& words, const QByteArray& folder = QByteArray())
{
    const platform::SpawnedProcess child =
        platform::spawnInOwnSession("/bin/sh", "sh", words, folder);
    EXPECT_GT(child.pid, 0) << child.error;
    Finished result;
    QDeadlineTimer deadline(20000);
    for (;;) {
        const platform::PipeRead chunk = platform::readPipe(child.outputFd, 4096);
        result.output += chunk.data;
        if (chunk.endOfFile || deadline.hasExpired())
            break;
        if (chunk.data.isEmpty())
            QThread::msleep(2);
    }
    platform::closeDescriptor(child.outputFd);
    result.status = platform::reapProcess(child.pid, true).value_or(-1);
    return result;
}

// Field 6 of /proc/<pid>/stat: the session id.
qint64 sessionOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 3 ? fields.at(3).toLongLong() : -1;
}

bool waitForGroupGone(qint64 group)
{
    QDeadlineTimer deadline(10000);
    while (platform::processGroupExists(group)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace

TEST(ProcessGroup, ToolsComeFromTheStandardFoldersOnly)
{
    TempTree tree;
    // A "zip" in PATH and in the working folder must never be the one run.
    const QString fake = tree.file(QStringLiteral("zip"), "#!/bin/sh\ntouch PWNED\n", 0755);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", platform::toNative(tree.path()));
    const QString zip = platform::standardToolPath(QStringLiteral("zip"));
    qputenv("PATH", oldPath);

    EXPECT_TRUE(zip == QLatin1String("/bin/zip") || zip == QLatin1String("/usr/bin/zip")) << zip.toStdString();
    EXPECT_NE(zip, fake);
    for (const QByteArray& folder : platform::standardExecutableFolders())
        EXPECT_TRUE(folder.startsWith('/')) << folder.constData();
    for (const char* refused : {"", "./zip", "bin/zip", "/usr/bin/zip", ".", "..", "no-such-tool-here"})
        EXPECT_TRUE(platform::standardToolPath(QString::fromLatin1(refused)).isEmpty()) << refused;
}

TEST(ProcessGroup, WordsArriveUnchangedAndOutputIsMergedInOrder)
{
    TempTree tree;
    const QByteArray oddName = QByteArray("a b;c'\"$(touch PWNED)\xff.txt");
    const Finished run = runToEnd({"-c", "printf '[%s]\\n' \"$@\"; echo err >&2; echo out; pwd", "sh", oddName,
                                   "-TT=touch PWNED", ""},
                                  platform::toNative(tree.path()));
    EXPECT_EQ(run.status, 0);
    const QByteArray expected = "[" + oddName + "]\n[-TT=touch PWNED]\n[]\nerr\nout\n"
        + platform::toNative(tree.path()) + "\n";
    EXPECT_EQ(run.output, expected);
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("PWNED"))));
}

TEST(ProcessGroup, ChildHasItsOwnSessionNullInputAndNoOtherDescriptors)
{
    // No pipeline in the shell: while it builds one, it holds the pipes'
    // descriptors itself, and ls would see them.
    const Finished run = runToEnd({"-c", "cat; readlink /proc/self/fd/0; ls /proc/$$/fd"});
    EXPECT_EQ(run.status, 0);
    // cat meets the end of input at once; only 0, 1 and 2 are open.
    EXPECT_EQ(run.output, QByteArray("/dev/null\n0\n1\n2\n")) << run.output.constData();

    const platform::SpawnedProcess child = platform::spawnInOwnSession("/bin/sh", "sh", {"-c", "sleep 30"}, {});
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(sessionOf(child.pid), child.pid);
    EXPECT_TRUE(platform::signalProcessGroup(child.pid, platform::GroupSignal::Kill));
    EXPECT_EQ(platform::reapProcess(child.pid, true), 128 + 9);
    platform::closeDescriptor(child.outputFd);
}

TEST(ProcessGroup, TerminatingTheGroupEndsTheToolsOwnChildren)
{
    const platform::SpawnedProcess child =
        platform::spawnInOwnSession("/bin/sh", "sh", {"-c", "sleep 60 & sleep 60 & wait"}, {});
    ASSERT_GT(child.pid, 0);
    EXPECT_FALSE(platform::reapProcess(child.pid, false).has_value());
    EXPECT_TRUE(platform::signalProcessGroup(child.pid, platform::GroupSignal::Terminate));
    EXPECT_EQ(platform::reapProcess(child.pid, true), 128 + 15);
    EXPECT_TRUE(waitForGroupGone(child.pid));
    EXPECT_FALSE(platform::signalProcessGroup(child.pid, platform::GroupSignal::Resume));
    platform::closeDescriptor(child.outputFd);
}

TEST(ProcessGroup, StartFailuresAreReported)
{
    TempTree tree;
    EXPECT_EQ(platform::spawnInOwnSession("sh", "sh", {}, {}).pid, -1);
    const platform::SpawnedProcess missing =
        platform::spawnInOwnSession(platform::toNative(tree.path("none")), "none", {}, {});
    EXPECT_EQ(missing.pid, -1);
    EXPECT_NE(missing.error, 0);
    const platform::SpawnedProcess badFolder =
        platform::spawnInOwnSession("/bin/true", "true", {}, platform::toNative(tree.path("no-folder")));
    EXPECT_EQ(badFolder.pid, -1);
    EXPECT_EQ(runToEnd({"-c", "exit 7"}).status, 7);
}
