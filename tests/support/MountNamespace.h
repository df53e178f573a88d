#pragma once
// Tests that need a mount (a bind mount, a small file system of their own)
// run their body again in a private user and mount namespace, where the
// unprivileged test user may mount: the test runs its own binary under
// `unshare --user --map-root-user --mount`, filtered to itself. Mounts made
// there vanish with that process. Where the system allows no such namespace
// the test skips.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

namespace mountnamespace {

inline bool inside()
{
    return qEnvironmentVariableIsSet("FH_IN_MOUNT_NAMESPACE");
}

inline bool available()
{
    return QProcess::execute(QStringLiteral("unshare"), {"--user", "--map-root-user", "--mount", "true"}) == 0;
}

// Runs the current test again inside a namespace; its exit status (0 when
// every check there held). The output goes to this test's output.
inline int rerunCurrentTest()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FH_IN_MOUNT_NAMESPACE"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("unshare"), {"--user", "--map-root-user", "--mount",
                                              QCoreApplication::applicationFilePath(), filter});
    if (!process.waitForFinished(120000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace mountnamespace

// The first lines of a test whose body must run in a mount namespace.
#define FH_RUN_IN_MOUNT_NAMESPACE()                                                                        \
    do {                                                                                                   \
        if (!mountnamespace::inside()) {                                                                   \
            if (!mountnamespace::available())                                                              \
                GTEST_SKIP() << "no user and mount namespace for the test user here";                       \
            EXPECT_EQ(mountnamespace::rerunCurrentTest(), 0);                                              \
            return;                                                                                        \
        }                                                                                                  \
    } while (false)
