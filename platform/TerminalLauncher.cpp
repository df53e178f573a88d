#include "platform/TerminalLauncher.h"

#include "platform/NativeName.h"
#include "platform/ProcessGroup.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

QMutex g_seamLock;
QString g_program;
std::function<qint64()> g_clock;

qint64 nowMs()
{
    {
        QMutexLocker lock(&g_seamLock);
        if (g_clock)
            return g_clock();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The environment with $PWD naming the folder, byte for byte, so a shell
// started in the terminal shows the folder as the user reached it.
QList<QByteArray> environmentFor(const QByteArray& folder)
{
    QList<QByteArray> variables;
    for (const QByteArray& entry : processEnvironment())
        if (!entry.startsWith("PWD="))
            variables.append(entry);
    variables.append("PWD=" + folder);
    return variables;
}

// Without process descriptors (kernels before 5.3) the end is polled.
constexpr int kPollMs = 1000;

} // namespace

QString terminalProgramPath()
{
    {
        QMutexLocker lock(&g_seamLock);
        if (!g_program.isEmpty())
            return g_program;
    }
    return standardToolPath(QStringLiteral("x-terminal-emulator"));
}

void setTerminalProgramForTesting(const QString& program)
{
    QMutexLocker lock(&g_seamLock);
    g_program = program;
}

void TerminalWatcher::setClockForTesting(std::function<qint64()> clock)
{
    QMutexLocker lock(&g_seamLock);
    g_clock = std::move(clock);
}

QPointer<TerminalWatcher> TerminalWatcher::start(const QString& folder)
{
    const QString program = terminalProgramPath();
    if (program.isEmpty() || !folder.startsWith(QLatin1Char('/')))
        return nullptr;
    const QByteArray workingFolder = toNative(folder);
    const SpawnedProcess started = spawnDetached(toNative(program), QByteArrayLiteral("x-terminal-emulator"), {},
                                                 workingFolder, environmentFor(workingFolder));
    if (started.pid <= 0)
        return nullptr;
    // Our own child, not yet collected: its id cannot be reused meanwhile.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid_t(started.pid), 0));
    return new TerminalWatcher(started.pid, pidfd);
}

TerminalWatcher::TerminalWatcher(qint64 pid, int pidfd)
    : QObject(QCoreApplication::instance()), pid_(pid), pidfd_(pidfd), startedMs_(nowMs())
{
    if (pidfd_ >= 0) {
        notifier_ = new QSocketNotifier(pidfd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &TerminalWatcher::collect);
    } else {
        poll_ = new QTimer(this);
        poll_->setInterval(kPollMs);
        connect(poll_, &QTimer::timeout, this, &TerminalWatcher::collect);
        poll_->start();
    }
}

TerminalWatcher::~TerminalWatcher()
{
    // A terminal still running goes on by itself; after we quit, the system
    // collects it.
    if (pidfd_ >= 0)
        ::close(pidfd_);
}

void TerminalWatcher::collect()
{
    if (!reapProcess(pid_, false))
        return;
    if (notifier_)
        notifier_->setEnabled(false);
    if (poll_)
        poll_->stop();
    const bool report = !cancelled_ && nowMs() - startedMs_ >= kHandOverMs;
    pid_ = -1;
    deleteLater();
    if (report)
        Q_EMIT terminalClosed();
}

} // namespace platform
