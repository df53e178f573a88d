#pragma once
// The shared table of mounted volumes, tag -> mount path ("/" has tag 0), and
// the lookup of the volume that holds a path.
//
// The panes rebuild the table whole when disks come and go, while the folder
// loader and the copy job look paths up on their worker threads, so the table
// is read and replaced under a lock and handed out as a copy.
#include <QMap>
#include <QString>
#include <QtGlobal>

using VolumeTable = QMap<qint64, QString>;

// A copy of the current table.
VolumeTable volumePathsByTag();
// Replaces the whole table.
void setVolumePathsByTag(const VolumeTable& table);

// The tag of the volume whose mount path is the longest one that equals the
// path or is a parent folder of it, compared exactly (paths on Linux are
// case-sensitive); a mount path matches "/a/b" only as "/a/b" itself or a
// prefix followed by "/". The "/" entry holds every path no other entry
// holds; 0 when no entry matches at all. Equal mount paths give the lower tag.
qint64 volumeTagForPath(const QString& path);
