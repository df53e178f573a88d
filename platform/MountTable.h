#pragma once
// The kernel's table of mounted file systems, read from /proc/self/mountinfo.
//
// Everything above the platform layer that needs to know which volume holds a
// path, or whether a volume is removable, asks here. Tests replace the table
// with their own through setMountTableSource, so no test depends on the
// machine's mounts.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace platform {

struct MountEntry {
    QString mountPoint; // absolute, octal escapes ("\040") already undone
    QString device;     // the mount source, e.g. "/dev/sda1", "server:/export", "tmpfs"
    QString fsType;     // e.g. "ext4", "vfat", "nfs4", "fuse.sshfs"
};

// The current mounts in the kernel's order (later mounts over earlier ones).
// An unreadable table gives an empty list.
QList<MountEntry> readMountTable();

// Parses the text of a mountinfo file; exposed for tests and for callers that
// read the file themselves (the disk monitor re-reads it on every change).
QList<MountEntry> parseMountInfo(const QByteArray& text);

// Test seam: a source that replaces /proc/self/mountinfo; an empty function
// restores the real table.
void setMountTableSource(std::function<QList<MountEntry>()> source);

// The mount whose mount point is the path or its nearest parent, compared
// exactly (Linux paths are case-sensitive). The last such mount in table
// order wins, as the kernel's does. A default entry when none holds it.
MountEntry mountEntryForPath(const QString& path);

// The folder that holds the user's removable volumes: /media/$USER when it
// exists, else /run/media/$USER when it exists, else /media.
QString volumesFolder();

// The file system's label as udev publishes it (/dev/disk/by-label), or ""
// when the device has none.
QString volumeLabel(const MountEntry& entry);

// YES when the volume mounted at mountPoint sits on removable media (the
// parent disk's /sys/class/block/<dev>/removable), on a USB device, or is a
// network file system. NO for anything unknown.
bool isRemovableVolume(const QString& mountPoint);

// Test seams for the sysfs root ("/sys") and the device folder ("/dev"), so
// tests can build fake block-device and label trees; "" restores the default.
void setSysfsRoot(const QString& root);
void setDevRoot(const QString& root);

} // namespace platform
