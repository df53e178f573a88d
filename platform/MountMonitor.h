#pragma once
// Watches the kernel's mount table for disks and shares that come and go.
//
// The kernel flags /proc/self/mountinfo with POLLPRI on every mount and
// unmount in the process's mount namespace, and at no other time, so the
// monitor costs nothing while the mounts stay as they are. On a flag it waits
// for the burst to settle (a disk with several partitions mounts them one
// after the other), re-reads the table through readMountTable (MountTable.h,
// whose seam tests replace) and reports mountsChanged once when the table
// differs from the one it read before.
//
// Main thread only.
#include "platform/MountTable.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace platform {

class MountMonitor : public QObject {
    Q_OBJECT
public:
    // Opens the kernel's table and reads the mounts of now.
    explicit MountMonitor(QObject* parent = nullptr);
    ~MountMonitor() override;

    // NO when the kernel's table could not be opened: then only recheck
    // reports changes.
    bool isWatching() const { return notifier_ != nullptr; }

    // Reads the table now and emits mountsChanged when it differs from the
    // last one read. The kernel's flags end here after the settling time;
    // tests call it after changing the table through the seam.
    void recheck();

    // How often the kernel has flagged the table since the monitor started.
    int wakeCount() const { return wakeCount_; }

    // A burst ends when no flag came for this long, or at the latest this
    // long after its first flag.
    static constexpr int settleMs = 25;
    static constexpr int longestBurstMs = 75;

Q_SIGNALS:
    void mountsChanged();

private:
    void kernelFlagged();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer settle_;
    QElapsedTimer burst_;
    QList<MountEntry> mounts_;
    int wakeCount_ = 0;
};

} // namespace platform
