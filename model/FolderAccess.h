#pragma once
// Folder grants of the sandboxed edition. Inside a Flatpak sandbox the user
// grants a folder by choosing it; the grant is remembered in Settings as the
// chosen folder's path (UTF-8 bytes in bookmarkLocations), since Linux has no
// security-scoped bookmarks. Unsandboxed, every call does nothing and every
// folder may be listed.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Sandboxed and with a list: takes up the grant of every entry that names a
// folder (an absolute path); other entries are skipped silently. Called when
// Settings is decoded.
void startAccessingBookmarks(const QList<QByteArray>* bookmarks);

// YES when the folder at path may be listed. out (may be null) receives path,
// or the folder the user chose instead. Sandboxed and unreadable: asks for a
// folder with a folder chooser titled "Select Folder"; a chosen folder is
// stored as a grant in appSettings. When path is still unreadable and no grant
// was ever stored, tells the user that the app will close and ends the
// process with status 0; otherwise NO, and the caller reads out.
bool requestFolderAccess(const QString& path, QString* out);

// Ends every grant taken up in this run; sent at termination.
void stopAccessingBookmarks();

// The folders (as file URLs) whose grants were taken up in this run.
QStringList accessedFolderURLs();
