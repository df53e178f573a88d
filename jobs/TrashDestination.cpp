#include "jobs/TrashDestination.h"

#include "util/PathComponents.h"

#include "platform/FileOps.h"
#include "platform/MountTable.h"
#include "platform/PrivilegedRunner.h"
#include "platform/TrashMove.h"
#include "util/PathHelpers.h"
#include "util/SystemHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using pathtext::lastComponent;

bool lexists(const QString& path)
{
    platform::FileInfo info;
    return platform::fileOps().status(QFile::encodeName(path), info, platform::FollowLinks::No) == 0;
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
    const QString resolved = QFileInfo(home).canonicalFilePath();
    roots.homeFolder = QDir::cleanPath(resolved.isEmpty() ? home : resolved);
    roots.homeTrash = platform::homeTrashFolder();
    roots.userId = platform::currentUserId();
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

bool movePrivilegedToTrash(const QString& path, const TrashDestination& destination, const QDateTime& now)
{
    if (isSandboxed())
        return false;
    if (!platform::prepareTrashFolder(destination.trashFolder)
        || !platform::writeTrashInfo(destination.trashFolder, destination.name, destination.infoPath, now))
        return false;
    // "-n": a name taken since the check is never replaced; "-T": a folder
    // that appeared at the destination is not moved into.
    const int status = platform::runPrivileged(
        QStringLiteral("/bin/mv"), {QStringLiteral("-n"), QStringLiteral("-T"), QStringLiteral("--"), path,
                                    destination.filePath});
    // mv -n answers 0 also when it left both in place, so the outcome is
    // read from the file system.
    const bool left = !lexists(path);
    const bool arrived = lexists(destination.filePath);
    if (status == 0 && left && arrived)
        return true;
    // The record stays only when a failed mv still left the item in the
    // Trash (a move across file systems that could not remove all of its
    // source); an mv that answered 0 but moved nothing found the name taken.
    if (!arrived || status == 0)
        platform::removeTrashInfo(destination.trashFolder, destination.name);
    return false;
}
