#pragma once
// Changing an item's dates and permission bits in place, for the date and
// permission commands. Each acts on the item itself: a symbolic link is
// never followed, so a link in a folder cannot redirect the change to a file
// elsewhere. Each answers 0 or the errno value of the failure.
#include <QString>
#include <QtGlobal>

namespace platform {

// Access and modification time, in whole seconds since the epoch.
int setItemTimes(const QString& path, qint64 seconds);
// The permission bits (with setuid, setgid and sticky). A link has none of
// its own: EOPNOTSUPP.
int setItemMode(const QString& path, quint32 mode);
// Removes a file, a link or an empty folder at the path.
int removeItem(const QString& path);
// Makes a folder with the mode (as the umask leaves it); EEXIST when
// anything is at the path.
int makeFolder(const QString& path, quint32 mode);
// The canonical path of an existing item (links and "." / ".." resolved);
// "" when it cannot be resolved.
QString resolvedPath(const QString& path);
// Something is at the path (a dangling link counts).
bool itemExists(const QString& path);

} // namespace platform
