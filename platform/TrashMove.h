#pragma once
// Moving items into the freedesktop Trash: the desktop's own trash operation
// for what the user may move, and what a move with administrator rights
// needs (the user's Trash folders and their .trashinfo records), so that
// such a move lands where the desktop's Trash looks for it.
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace platform {

// Moves the item to the Trash through GIO (g_file_trash): the home Trash for
// items on its file system, else the volume's $topdir Trash. A link is
// trashed as a link. NO when GIO refuses, e.g. for a tmpfs, where trashing is
// not supported at all.
bool moveToTrash(const QString& path);

// Test seam: stands in for GIO's trash operation; an empty function restores it.
void setTrashMoverForTesting(std::function<bool(const QString& path)> mover);

// The numeric id of the user running the program.
quint32 currentUserId();

// The home Trash: $XDG_DATA_HOME/Trash (default ~/.local/share/Trash). It
// may not exist yet.
QString homeTrashFolder();

// The user's Trash on the volume mounted at topdir, when one exists:
// $topdir/.Trash/$uid (only under a real, sticky $topdir/.Trash that is not
// a link) or $topdir/.Trash-$uid, in both cases a real folder the user owns.
// "" when neither exists; none is created, as a volume's top folder is
// usually not the user's to write.
QString existingVolumeTrashFolder(const QString& topdir, quint32 userId);

// Makes $topdir/.Trash-$uid (mode 0700) for a user who has no Trash on the
// volume yet, as the freedesktop rules ask; "" when it cannot be made (the
// volume's top folder is not the user's to write) or is not a real folder of
// the user afterwards.
QString makeVolumeTrashFolder(const QString& topdir, quint32 userId);

// For an item that does not lie on the file system of the home Trash
// (homeTrash, or the nearest folder above it that exists): the top folder of
// the mount that holds it, whose Trash the item goes to, or "" where GIO keeps
// no Trash (system mounts such as /tmp, /run or /dev/shm). Nothing when the
// item is on the home Trash's file system, or cannot be looked at.
std::optional<QString> trashTopdirFor(const QString& path, const QString& homeTrash);

// Makes the "files" and "info" folders of a Trash folder (mode 0700) when
// they are missing. NO when either is missing afterwards.
bool prepareTrashFolder(const QString& trashFolder);

// Writes info/<name>.trashinfo into the Trash folder for an item that is
// about to be moved to files/<name>. The record is created exclusively: an
// existing record of that name is never replaced (NO), so the name stays
// reserved for this item. originalPath is the value of "Path" before
// escaping: absolute for the home Trash, relative to $topdir for a volume's.
bool writeTrashInfo(const QString& trashFolder, const QString& name, const QString& originalPath,
                    const QDateTime& deletionDate);

// The record's text: "[Trash Info]", the escaped Path and the local
// DeletionDate, each line ending in "\n".
QByteArray trashInfoText(const QString& originalPath, const QDateTime& deletionDate);

// Removes the record again (the move it was written for did not happen).
void removeTrashInfo(const QString& trashFolder, const QString& name);

} // namespace platform
