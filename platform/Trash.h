#pragma once
// Emptying the Trash as the freedesktop Trash specification lays it out: the
// home Trash ($XDG_DATA_HOME/Trash) and, on every mounted volume, the
// per-user folders $topdir/.Trash/$uid and $topdir/.Trash-$uid. GIO empties
// the Trash only with gvfs running, so the folders are walked here.
#include <QString>
#include <QStringList>

namespace platform {

// The Trash folders of this user that exist now: the home Trash first, then
// those of the mounted volumes in mount-table order.
QStringList trashFolders();

// Removes everything inside files/ and info/ of every Trash folder (and the
// stale size cache "directorysizes"), keeping the folders themselves. Links
// are removed, never followed, and the walk never leaves the volume it
// started on. YES when everything went.
bool emptyTrash();

// Empties one Trash folder the same way; exposed for tests.
bool emptyTrashFolder(const QString& trashFolder);

} // namespace platform
