#pragma once
// Path tests and look-ups that commands and file jobs make before they act.
// None reports an error: a failed query gives NO, nothing, "" or 0. All are
// reentrant; volumeNameOfPath is meant for the main thread but is safe anywhere.
#include <QString>
#include <QtGlobal>
#include <optional>

// Something exists at the path (links followed; a dangling link is absent).
bool pathExists(const QString& path);
// Exists and is not a folder (links followed).
bool isFilePath(const QString& path);
// Exists and is a folder (links followed; packages are folders here).
bool isDirectoryPath(const QString& path);

// NO when the parent folder is missing or not writable by the user; when a
// non-folder exists at the path, YES only when the user may write it; else YES.
bool isWritableLocation(const QString& path);
// YES when no non-folder exists at the path or the one there is writable.
bool canOverwriteFile(const QString& path);

// YES when path equals folder or lies below it ("/" right after the folder).
// Compared exactly: on Linux "/home/x/Doc" and "/home/x/doc" are different
// folders.
bool isPathInFolder(const QString& path, const QString& folder);

// The last component is exactly "._.DS_Store".
bool isAppleDoubleDSStore(const QString& path);
bool isAppleDoubleDSStoreCPath(const char* path);

// The folder a path names: the path itself when it is a folder, or the target
// of a symbolic link (relative link text taken from the link's own folder)
// when that is a folder; nothing otherwise.
std::optional<QString> directoryPathResolvingLink(const QString& path);

// The owner's user id from lstat (the link itself); 0 when lstat fails.
quint32 fileOwnerID(const QString& path);

// The name of the volume holding the path: the last component of its mount
// point, or for "/" the root file system's label (else "/"); nothing when
// no mount holds the path.
std::optional<QString> volumeNameOfPath(const QString& path);

// The kind text of the item ("Folder", "PNG image", ...), from its name only
// (no content is read), after "~" expansion; "" for an empty path or an
// unknown kind.
QString kindStringOfPath(const QString& path);
// The same text for an item whose name and mode word (st_mode) are already
// known, without touching the file system: folders, devices, FIFOs and
// sockets by their mode, everything else by its name. Cached, thread-safe.
QString kindStringOfName(const QString& fileName, quint64 mode);

// The path when nothing exists there, else the first free "name-N.ext" in
// the same folder (report.txt -> report-1.txt, a.tar.gz -> a.tar-1.gz).
QString uniqueFilePath(const QString& path);

// The account's home folder ($HOME).
QString homeDirectory();
// Same as homeDirectory: the default folder of new file views.
QString readableHomeDirectory();

// Makes a symbolic link at aliasPath pointing at targetPath; YES on success.
bool createAliasFile(const QString& targetPath, const QString& aliasPath);
