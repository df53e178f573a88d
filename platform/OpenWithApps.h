#pragma once
// The applications the desktop offers for opening a file: the desktop
// entries that declare the file's content type, as the Open With menu lists
// them. Any thread: the queries are GIO's, which lock what they share.
#include <QList>
#include <QString>

namespace platform {

// One application that can open the file.
struct AppCandidate {
    QString path;       // the desktop entry file
    QString name;       // the name the desktop shows for it
    QString identifier; // the desktop file id ("org.gnome.TextEditor.desktop")
    QString iconName;   // a theme icon's name or an icon file's path; "" for none

    bool operator==(const AppCandidate&) const = default;
};

// Where the system installs its applications' desktop entries.
QString systemApplicationsFolder();

// The content type of the item at the path: a regular file's content is
// sniffed as well as its name read, other kinds (folders, devices, FIFOs)
// are typed by their kind without being opened. "" when the item cannot be
// asked (it vanished, or a link leads nowhere).
QString contentTypeOfPath(const QString& path);

// The applications for the item at the path: the default application of its
// content type, then the recommended ones, then every other application
// that declares the type, each desktop file id once. Entries without a
// desktop file, a display name or an id are left out. Empty when the item
// has no content type.
QList<AppCandidate> applicationsForPath(const QString& path);

} // namespace platform
