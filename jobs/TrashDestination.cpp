#include "jobs/TrashDestination.h"

#include "jobs/AuthorizationCommand.h"
#include "platform/FileOps.h"
#include "platform/MountTable.h"
#include "platform/NativeName.h"
#include "platform/TrashMove.h"
#include "util/PathComponents.h"
#include "util/PathHelpers.h"
#include "util/SystemHelpers.h"

#include <QDir>
#include <cerrno>
#include <cstdlib>

namespace {

using pathtext::lastComponent;

bool lexists(const QString& path)
{
    platform::FileInfo info;
    return platform::fileOps().status(platform::toNative(path), info, platform::FollowLinks::No) == 0;
}

// Both halves of a Trash entry must be free: a record without its file (or
// the reverse) still claims the name.
bool isFreeTrashName(const QString& trashFolder, const QString& name)
{
    return !lexists(trashFolder + QStringLiteral("/files/") + name)
        && !lexists(trashFolder + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
}

// "x.txt" -> ("x", "txt"); a leading dot starts a name, not an extension.
void splitExtension(const QString& name, QString& base, QString& extension)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) {
        base = name;
        extension.clear();
        return;
    }
    base = name.left(dot);
    extension = name.mid(dot + 1);
}

QString freeName(const QString& trashFolder, const QString& name, const QDateTime& now)
{
    if (isFreeTrashName(trashFolder, name))
        return name;
    QString base, extension;
    splitExtension(name, base, extension);
    const QString dotted = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    const QString stamped = base + now.toString(QStringLiteral(" HH-mm-ss"));
    QString candidate = stamped + dotted;
    for (int n = 2; !isFreeTrashName(trashFolder, candidate); ++n)
        candidate = stamped + QLatin1Char(' ') + QString::number(n) + dotted;
    return candidate;
}

} // namespace

bool trashPath(const QString& path)
{
    return platform::moveToTrash(path);
}

TrashRoots currentTrashRoots()
{
    TrashRoots roots;
    roots.volumesFolder = platform::volumesFolder();
    const QString home = homeDirectory();
    QByteArray resolved;
    if (char* real = ::realpath(platform::toNative(home).constData(), nullptr)) {
        resolved = real;
        std::free(real);
    }
    roots.homeFolder = QDir::cleanPath(resolved.isEmpty() ? home : platform::fromNative(resolved));
    roots.homeTrash = platform::homeTrashFolder();
    roots.userId = platform::currentUserId();
    roots.otherMountTopdir = [trash = roots.homeTrash](const QString& path) {
        return platform::trashTopdirFor(path, trash);
    };
    return roots;
}

std::optional<TrashDestination> trashDestination(const QString& path, const TrashRoots& roots,
                                                 const QDateTime& now)
{
    const QString item = QDir::cleanPath(path);
    const QString name = lastComponent(item);
    if (name.isEmpty() || item == QLatin1String("/"))
        return std::nullopt;

    TrashDestination destination;
    destination.trashFolder = roots.homeTrash;
    destination.infoPath = item;

    const QString volumes = QDir::cleanPath(roots.volumesFolder) + QLatin1Char('/');
    if (!roots.volumesFolder.isEmpty() && item.startsWith(volumes)) {
        const QString rest = item.mid(volumes.size());
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        if (slash <= 0)
            return std::nullopt; // the volume itself
        const QString topdir = volumes + rest.left(slash);
        const QString volumeTrash = platform::existingVolumeTrashFolder(topdir, roots.userId);
        if (volumeTrash.isEmpty())
            return std::nullopt;
        if (!item.startsWith(roots.homeFolder + QLatin1Char('/'))) {
            destination.trashFolder = volumeTrash;
            destination.infoPath = rest.mid(slash + 1);
        }
    } else if (roots.otherMountTopdir && !item.startsWith(roots.homeFolder + QLatin1Char('/'))) {
        // Never across file systems into the home Trash: a root move there
        // would copy the item, leave it owned by another user in our Trash,
        // and fail on a full home.
        if (const std::optional<QString> topdir = roots.otherMountTopdir(item)) {
            if (topdir->isEmpty())
                return std::nullopt;
            QString volumeTrash = platform::existingVolumeTrashFolder(*topdir, roots.userId);
            if (volumeTrash.isEmpty())
                volumeTrash = platform::makeVolumeTrashFolder(*topdir, roots.userId);
            if (volumeTrash.isEmpty())
                return std::nullopt;
            const QString top = topdir->endsWith(QLatin1Char('/')) ? *topdir : *topdir + QLatin1Char('/');
            destination.trashFolder = volumeTrash;
            destination.infoPath = item.mid(top.size());
        }
    }
    destination.name = freeName(destination.trashFolder, name, now);
    destination.filePath = destination.trashFolder + QStringLiteral("/files/") + destination.name;
    return destination;
}

std::optional<QString> getTrashPath(const QString& path)
{
    const auto destination = trashDestination(path, currentTrashRoots(), QDateTime::currentDateTime());
    if (!destination)
        return std::nullopt;
    return destination->filePath;
}

bool movePrivilegedToTrash(const QString& path, const TrashDestination& destination, AuthorizationCommand& command,
                           const QDateTime& now)
{
    if (isSandboxed())
        return false;
    if (!platform::prepareTrashFolder(destination.trashFolder)
        || !platform::writeTrashInfo(destination.trashFolder, destination.name, destination.infoPath, now))
        return false;
    // A name taken since the check is never replaced, and a folder that
    // appeared at the destination is not moved into.
    const bool ran = command.moveFileNoReplace(path, destination.filePath);
    // A move that found the name taken may still answer success, so the
    // outcome is read from the file system.
    const bool left = !lexists(path);
    const bool arrived = lexists(destination.filePath);
    if (ran && left && arrived)
        return true;
    // The record stays only when a failed move still left the item in the
    // Trash (a move across file systems that could not remove all of its
    // source); one that found the name taken moved nothing.
    if (!arrived || ran || command.lastStatus() == EEXIST)
        platform::removeTrashInfo(destination.trashFolder, destination.name);
    return false;
}
