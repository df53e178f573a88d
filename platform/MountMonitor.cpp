/*
 * Turns bursts of kernel flags into single signals. Each flag sets a single-shot timer, whose
 * timeout re-reads the table and compares it with the stored list. Only a difference, which
 * includes a changed order, replaces the list and emits.
 */
#include "platform/MountMonitor.h"

#include <QSocketNotifier>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

bool sameMounts(const QList<MountEntry>& a, const QList<MountEntry>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MountEntry& x, const MountEntry& y) {
        return x.mountPoint == y.mountPoint && x.device == y.device && x.fsType == y.fsType;
    });
}

} // namespace

MountMonitor::MountMonitor(QObject* parent) : QObject(parent)
{
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, &MountMonitor::recheck);

    fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0) {
        // The file never becomes readable in the poll sense; the kernel
        // signals a changed table as an exceptional condition.
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
        connect(notifier_, &QSocketNotifier::activated, this, &MountMonitor::kernelFlagged);
    }
    mounts_ = readMountTable();
}

MountMonitor::~MountMonitor()
{
    // Goes before the close, so the notifier never watches a closed descriptor.
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

void MountMonitor::kernelFlagged()
{
    ++wakeCount_;
    if (!settle_.isActive())
        burst_.start();
    // A flag 60 ms into a burst leaves 15, so the timer runs 15 ms instead of 25; past 75 ms it
    // runs 0.
    const qint64 left = longestBurstMs - burst_.elapsed();
    settle_.start(int(std::clamp<qint64>(left, 0, settleMs)));
}

void MountMonitor::recheck()
{
    settle_.stop();
    QList<MountEntry> now = readMountTable();
    if (sameMounts(now, mounts_))
        return;
    // Stored before the signal, so a slot that calls recheck compares with the new table.
    mounts_ = std::move(now);
    Q_EMIT mountsChanged();
}

} // namespace platform
