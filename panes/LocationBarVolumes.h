#pragma once
// The volumes a pane offers: the rule that builds the shared volume table,
// and the names and icons its menus show for volumes and bookmarks.
#include "model/Volumes.h"

#include <QIcon>
#include <QString>
#include <QStringList>

// The volume table by its rule, from mounted volume paths: "/" and every
// volume mounted directly inside volumesFolder, each once, sorted ignoring
// case with runs of digits compared by value, tagged 0, 1, 2, ... in that
// order ("/" first, so tag 0). Paths compare exactly.
VolumeTable volumeTableFromMountPoints(const QStringList& mountPoints, const QString& volumesFolder);
// The same from the current mount table and volumes folder.
VolumeTable mountedVolumeTable();

// The name a menu shows for a volume: the root file system's label (else
// "/") for "/", the mount point's last component for the others.
QString volumeDisplayName(const QString& path);

// The desktop's icon for a path at the menus' 22 x 22 points: a drive for a
// volume, a folder or the file type's icon otherwise.
QIcon iconForPath(const QString& path);
