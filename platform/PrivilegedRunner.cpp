#include "platform/PrivilegedRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

QMutex g_runnerMutex;
PrivilegedRunnerFunction g_runner;

PrivilegedRunnerFunction currentRunner()
{
    QMutexLocker lock(&g_runnerMutex);
    return g_runner;
}

int runWithPkexec(const QString& program, const QStringList& arguments)
{
    QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty())
        pkexec = QStringLiteral("/usr/bin/pkexec");
    if (!QFileInfo(pkexec).isExecutable())
        return -1;
    QProcess process;
    // The tools' own messages go to our standard error; nothing is read
    // from a terminal (pkexec would fall back to a text prompt there).
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(pkexec, QStringList{program} + arguments);
    if (!process.waitForStarted(-1))
        return -1;
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace

int runPrivileged(const QString& program, const QStringList& arguments)
{
    if (const PrivilegedRunnerFunction runner = currentRunner())
        return runner(program, arguments);
    return runWithPkexec(program, arguments);
}

void setPrivilegedRunner(PrivilegedRunnerFunction runner)
{
    QMutexLocker lock(&g_runnerMutex);
    g_runner = std::move(runner);
}

QString privilegedHelperPath(const QString& toolName)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString installed = QDir::cleanPath(programFolder + QStringLiteral("/../libexec/fernhollow/") + toolName);
    if (QFileInfo(installed).isFile())
        return installed;
    const QString beside = programFolder + QLatin1Char('/') + toolName;
    if (QFileInfo(beside).isFile())
        return beside;
    return QString();
}

} // namespace platform
