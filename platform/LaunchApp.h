#pragma once
// Opening files with a named application, as the Open With menu and the
// text-editor command do. An application is a desktop entry.
//
// Only desktop entries that lie in the XDG applications folders are ever
// launched. A desktop entry names a command line to run; one taken from any
// other folder (a download, a USB stick, a shared folder) would run whatever
// its author wrote there.
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// The XDG applications folders, the user's first: $XDG_DATA_HOME/applications
// and each of $XDG_DATA_DIRS with "/applications".
QStringList applicationFolders();

// The desktop entry file of an application given by name: the path of an
// entry file inside the applications folders, a desktop file id
// ("org.gnome.TextEditor.desktop"), or the name the desktop shows for it
// ("Text Editor", also without the ".desktop" of its id). None when nothing
// is found, and for an entry file outside the applications folders.
std::optional<QString> applicationPathForName(const QString& name);

// The desktop file id of the entry file at that path: its path below the
// applications folder with "/" turned into "-". None for a file outside the
// applications folders.
std::optional<QString> applicationIdForPath(const QString& path);

// Hands the files to the application of that desktop file id in one request
// (no files: starts the application alone) and returns without waiting for
// it to start. NO when no application has that id; the launch's own outcome
// is not awaited.
bool openFilesWithApplication(const QStringList& paths, const QString& applicationId);

} // namespace platform
