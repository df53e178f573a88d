// How the disk monitor follows mounts in the real window's panes: how often
// it wakes while nothing is mounted, how long a new mount takes to show in
// both panes' volume pop-ups, and how many rebuilds ten mounts in a burst
// cause. Mounting needs a private user and mount namespace: run it through
// bench/mount_monitor.sh, which starts it under "unshare -rm".
//
// FH_BENCH_IDLE_SECONDS (default 30) is the idle period; FH_BENCH_MOUNTS
// (default 20) the number of single mounts timed.
#include "app/AppController.h"
#include "app/AppPanes.h"
#include "app/MainWindow.h"
#include "model/Settings.h"
#include "panes/PaneController.h"
#include "platform/MountMonitor.h"
#include "platform/MountTable.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/mount.h>
#include <vector>

namespace {

int envInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

bool mountTmpfs(const QString& path)
{
    QDir().mkpath(path);
    return ::mount("fh-bench", QFile::encodeName(path).constData(), "tmpfs", 0, nullptr) == 0;
}

bool popUpsShow(const QList<PaneController*>& panes, const QString& title, bool shown)
{
    for (PaneController* pane : panes)
        if ((pane->popupVolumes()->findText(title) >= 0) != shown)
            return false;
    return true;
}

// Runs the event loop until the condition holds; the time it took in ms, or
// -1 after ten seconds.
double waitMs(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 10000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + QStringLiteral("/.state")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The volumes folder on a tmpfs of its own, so new mount points can be made.
    const QString volumes = QStringLiteral("/media");
    if (!mountTmpfs(volumes) || platform::volumesFolder() != volumes) {
        std::fprintf(stderr, "cannot mount on %s: run this through bench/mount_monitor.sh\n", qPrintable(volumes));
        return 1;
    }

    AppController::initialize();
    AppController controller(appPanesFactory());
    controller.awakeFromNib();
    controller.applicationDidFinishLaunching();
    const QList<PaneController*> panes = {qobject_cast<PaneController*>(controller.leftPane->view()),
                                          qobject_cast<PaneController*>(controller.rightPane->view())};
    platform::MountMonitor* monitor = controller.mountMonitor();
    int rebuilds = 0;
    QObject::connect(monitor, &platform::MountMonitor::mountsChanged, [&rebuilds] { ++rebuilds; });

    // Idle: nothing mounts, so nothing should wake the monitor.
    const int idleSeconds = envInt("FH_BENCH_IDLE_SECONDS", 30);
    const int wakesBefore = monitor->wakeCount();
    QEventLoop idle;
    QTimer::singleShot(idleSeconds * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    std::printf("idle: %d wake-ups in %d s\n", monitor->wakeCount() - wakesBefore, idleSeconds);

    // One mount at a time: from the mount call until both pop-ups list it.
    const int count = envInt("FH_BENCH_MOUNTS", 20);
    std::vector<double> latencies;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("single%1").arg(i);
        const QString path = volumes + QLatin1Char('/') + name;
        QDir().mkpath(path);
        QElapsedTimer clock;
        clock.start();
        if (!mountTmpfs(path)) {
            std::fprintf(stderr, "mount of %s failed\n", qPrintable(path));
            return 1;
        }
        if (waitMs([&] { return popUpsShow(panes, name, true); }) < 0) {
            std::fprintf(stderr, "%s never reached both pop-ups\n", qPrintable(name));
            return 1;
        }
        latencies.push_back(double(clock.nsecsElapsed()) / 1e6);
        ::umount(QFile::encodeName(path).constData());
        waitMs([&] { return popUpsShow(panes, name, false); });
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("mount to both pop-ups: median %.1f ms, worst %.1f ms over %d mounts\n",
                latencies[latencies.size() / 2], latencies.back(), count);

    // Ten mounts from a shell loop, one process after the other, as a disk
    // with many partitions arrives.
    QStringList script;
    for (int i = 0; i < 10; ++i) {
        const QString path = volumes + QStringLiteral("/burst%1").arg(i);
        QDir().mkpath(path);
        script << QStringLiteral("mount -t tmpfs fh-bench '%1'").arg(path);
    }
    const int rebuildsBefore = rebuilds;
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script.join(QStringLiteral("; "))});
    if (waitMs([&] { return popUpsShow(panes, QStringLiteral("burst9"), true); }) < 0) {
        std::fprintf(stderr, "the burst never reached both pop-ups\n");
        return 1;
    }
    shell.waitForFinished();
    // Whatever the burst still has queued arrives well within this.
    waitMs([&, until = QDeadlineTimer(500)] { return until.hasExpired(); });
    std::printf("ten mounts in a burst: %d rebuild(s)\n", rebuilds - rebuildsBefore);
    return 0;
}
