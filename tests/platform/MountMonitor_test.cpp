// The mount monitor against a table the test sets, and against real tmpfs
// mounts made in a private user and mount namespace (skipped where the
// system refuses such namespaces).
#include "platform/MountMonitor.h"

#include "support/TempTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/mount.h>

namespace {

using platform::MountEntry;

constexpr const char* kInsideNamespace = "FH_MOUNT_MONITOR_IN_NAMESPACE";

MountEntry entry(const char* mountPoint, const char* fsType = "ext4")
{
    return {QString::fromLatin1(mountPoint), QStringLiteral("/dev/x"), QString::fromLatin1(fsType)};
}

bool tableHolds(const QString& mountPoint)
{
    for (const MountEntry& mount : platform::readMountTable())
        if (mount.mountPoint == mountPoint)
            return true;
    return false;
}

// Lets the event loop run whatever is already due, without waiting for time
// to pass, so a second report that was queued would be seen.
void drainEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class MountMonitorSeam : public ::testing::Test {
protected:
    void TearDown() override { platform::setMountTableSource({}); }
    QList<MountEntry> table;
};

TEST_F(MountMonitorSeam, ReportsEachChangeOfTheTableOnce)
{
    table = {entry("/"), entry("/media/u/stick", "vfat")};
    platform::setMountTableSource([this] { return table; });
    platform::MountMonitor monitor;
    QSignalSpy changes(&monitor, &platform::MountMonitor::mountsChanged);

    monitor.recheck();
    EXPECT_EQ(changes.count(), 0) << "an unchanged table is no change";

    const struct {
        const char* name;
        QList<MountEntry> next;
    } steps[] = {
        {"a disk appears", {entry("/"), entry("/media/u/stick", "vfat"), entry("/media/u/disk")}},
        {"one disappears", {entry("/"), entry("/media/u/disk")}},
        {"a volume is mounted again with another type", {entry("/"), entry("/media/u/disk", "exfat")}},
    };
    int expected = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        table = step.next;
        monitor.recheck();
        monitor.recheck();
        EXPECT_EQ(changes.count(), ++expected);
    }
}

// Runs this test binary again inside "unshare -rm", where it may mount tmpfs
// on folders of its own; the test there does the real checks.
TEST(MountMonitorNamespace, SeesTmpfsMountedInAPrivateNamespace)
{
    if (std::getenv(kInsideNamespace))
        GTEST_SKIP() << "the namespace run does its checks in MountMonitorInNamespace";
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "this system refuses user and mount namespaces";

    QProcess inside;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInsideNamespace), QStringLiteral("1"));
    inside.setProcessEnvironment(env);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    inside.start(QStringLiteral("unshare"),
                 {QStringLiteral("-rm"), QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                  QStringLiteral("--gtest_filter=MountMonitorInNamespace.*")});
    ASSERT_TRUE(inside.waitForFinished(120000));
    const QByteArray output = inside.readAll();
    EXPECT_EQ(inside.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(MountMonitorInNamespace, OneReportPerBurstOfRealMounts)
{
    if (!std::getenv(kInsideNamespace))
        GTEST_SKIP() << "runs inside the namespace that SeesTmpfsMountedInAPrivateNamespace makes";
    TempTree tree;
    platform::MountMonitor monitor;
    ASSERT_TRUE(monitor.isWatching());
    QSignalSpy changes(&monitor, &platform::MountMonitor::mountsChanged);

    // One mount.
    const QString single = tree.folder(QStringLiteral("single"));
    ASSERT_EQ(::mount("fh-test", QFile::encodeName(single).constData(), "tmpfs", 0, nullptr), 0);
    ASSERT_TRUE(waitFor([&] { return changes.count() >= 1; }, 10000)) << "the mount was not reported";
    EXPECT_TRUE(tableHolds(single));

    // Ten in a row, before the monitor gets a chance to look: one report.
    QStringList burst;
    for (int i = 0; i < 10; ++i) {
        burst << tree.folder(QStringLiteral("burst%1").arg(i));
        ASSERT_EQ(::mount("fh-test", QFile::encodeName(burst.last()).constData(), "tmpfs", 0, nullptr), 0);
    }
    ASSERT_TRUE(waitFor([&] { return changes.count() >= 2; }, 10000)) << "the burst was not reported";
    drainEvents();
    EXPECT_EQ(changes.count(), 2) << "ten mounts in one burst give one report";
    for (const QString& path : burst)
        EXPECT_TRUE(tableHolds(path)) << path.toStdString();

    // An unmount is a change too.
    ASSERT_EQ(::umount(QFile::encodeName(single).constData()), 0);
    ASSERT_TRUE(waitFor([&] { return changes.count() >= 3; }, 10000)) << "the unmount was not reported";
    EXPECT_FALSE(tableHolds(single));
    for (const QString& path : burst)
        ::umount(QFile::encodeName(path).constData());
}

} // namespace
