#pragma once
// Where an item goes when it is moved to the Trash: the desktop's own trash
// operation for items the user may move, and for the others a destination in
// the user's freedesktop Trash that a move with administrator rights fills.
// Used by the delete/trash job, the folder tree and the find-files window.
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class AuthorizationCommand;

// Moves the item to the Trash with the desktop's trash operation; YES on
// success. NO also where the file system has no Trash (a tmpfs).
bool trashPath(const QString& path);

// The places the destination rule looks at.
struct TrashRoots {
    QString volumesFolder; // the folder that holds the mounted volumes
    QString homeFolder;    // the account's home folder, links resolved
    QString homeTrash;     // the home Trash folder
    quint32 userId = 0;
    // For an item outside the volumes folder: nothing when it lies on the
    // home Trash's file system; else the top folder of its mount, whose
    // Trash it goes to, or "" where no Trash is kept (a system mount such
    // as /tmp or /run). Unset: every such item goes to the home Trash.
    std::function<std::optional<QString>(const QString& path)> otherMountTopdir;
};
TrashRoots currentTrashRoots();

// One item's place in a Trash folder.
struct TrashDestination {
    QString trashFolder; // the Trash folder that holds files/ and info/
    QString filePath;    // trashFolder/files/<name>: where the item goes
    QString name;        // the name in files/ (and of its .trashinfo in info/)
    QString infoPath;    // the "Path" of its .trashinfo: absolute for the
                         // home Trash, relative to the volume for a volume's
};

// An item on a mounted volume (below the volumes folder) goes to that
// volume's Trash of the user, when it exists, else it has no destination.
// An item on another mount goes to that mount's Trash by the freedesktop
// rules ($topdir/.Trash/$uid, else $topdir/.Trash-$uid, made when missing),
// and has none where the mount keeps no Trash or the Trash cannot be made.
// Any other item, and one that lies in the home folder, goes to the home
// Trash. The item keeps its name unless something already has it in the
// Trash: then the time " HH-mm-ss" goes before its extension, and, should
// that name be taken too, a number after the time, so nothing already in the
// Trash is ever replaced.
std::optional<TrashDestination> trashDestination(const QString& path, const TrashRoots& roots,
                                                 const QDateTime& now);

// The destination's file path for a move with administrator rights, with the
// current roots and time; nothing when the item has no Trash to go to.
std::optional<QString> getTrashPath(const QString& path);

// Moves the item to the destination with the job's administrator rights:
// writes the .trashinfo record first (which reserves the name), then moves
// without ever replacing what is at the destination. YES only when the item
// has left its place and is in the Trash; on failure the record is taken
// back.
bool movePrivilegedToTrash(const QString& path, const TrashDestination& destination, AuthorizationCommand& command,
                           const QDateTime& now = QDateTime::currentDateTime());
