#pragma once
// Requests to the desktop's own services: the file manager's reveal and
// information windows (org.freedesktop.FileManager1, as a client only: this
// program never owns that bus name), and connecting to a server by mounting
// the volume that holds a URI through GIO. Paths travel as file URIs, never
// as script or command text.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {

// Shows the desktop file manager's information window for the item. NO when
// no file manager service is running or can be started on the session bus,
// so the caller can say so; YES once the request is on its way.
bool showItemProperties(const QString& path);
// Shows the items selected in a window of the desktop's file manager; the
// same answers as showItemProperties.
bool showItems(const QStringList& paths);

// Test seam: the bus name asked in place of org.freedesktop.FileManager1
// ("" restores it).
void setFileManagerServiceForTesting(const QString& service);

// What a server asks before it lets us mount: answer nothing to give up.
struct MountCredentials {
    QString user;
    QString domain;
    QString password;
};
using AskMountPassword = std::function<std::optional<MountCredentials>(
    const QString& message, const QString& defaultUser, const QString& defaultDomain)>;

// Mounts the volume that holds uri ("smb://host/share", "sftp://host/", ...),
// the connect-to-server command. Returns at once; done runs on the main thread
// with YES when the volume is mounted (also when it already was) or NO and
// GIO's message. askPassword (may be empty) is asked when the server wants a
// login. NO at once, through done, for a URI GIO cannot parse.
void mountEnclosingVolume(const QString& uri, AskMountPassword askPassword,
                          std::function<void(bool ok, const QString& error)> done);
// The local folder through which a mounted URI's files are reached (the
// desktop's FUSE path of a share), or none when it has no local path.
std::optional<QString> localPathForUri(const QString& uri);

// D-Bus error names that mean nobody answered (no owner, not activatable,
// no such object, disconnected bus), as opposed to a service that refused.
bool isNoServiceError(const QString& errorName);
bool isTimeoutError(const QString& errorName);

} // namespace platform
