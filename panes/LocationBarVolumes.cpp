/*
 * Builds the tagged table of volumes and picks the names and icons that menus show for paths.
 * Mounted paths go through one step that filters, sorts and numbers them, and that step also works
 * on a list handed in by a caller. Choosing an icon consults the shared table to tell a mount
 * point from a plain folder.
 */
#include "panes/LocationBarVolumes.h"

#include "panes/FileViewControllerPaths.h"
#include "platform/MountTable.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QSet>
#include <QStyle>
#include <algorithm>

namespace {

constexpr int kIconSide = 22;

bool isVolumeMountPoint(const QString& path)
{
    const VolumeTable volumes = volumePathsByTag();
    return std::find(volumes.cbegin(), volumes.cend(), path) != volumes.cend();
}

// A fixed-size picture, so a theme icon without a 22-point size still lines up.
QIcon fittedIcon(const QIcon& icon)
{
    // A null icon has no picture to fit, so it goes back as it is and stays null.
    if (icon.isNull())
        return icon;
    QIcon fitted;
    fitted.addPixmap(icon.pixmap(kIconSide, kIconSide));
    return fitted;
}

} // namespace

VolumeTable volumeTableFromMountPoints(const QStringList& mountPoints, const QString& volumesFolder)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& raw : mountPoints) {
        // Standardized first, so the duplicate check, the parent test and the stored path share
        // one spelling.
        const QString path = fileview::standardizedPath(raw);
        if (seen.contains(path))
            continue; // a mount stacked on another is the same volume
        // With /media/u as volumesFolder, /media/u/USB is kept, while /home and /media/u/USB/inner
        // are dropped.
        if (path == QLatin1String("/") || fileview::deletingLastPathComponent(path) == volumesFolder) {
            seen.insert(path);
            kept.append(path);
        }
    }
    // disk2 sorts before disk10. Paths that compare equal keep their mount order, so the same
    // input gives the same tags.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const QString& a, const QString& b) { return compareNumericIgnoringCase(a, b) < 0; });
    VolumeTable table;
    qint64 tag = 0;
    for (const QString& path : std::as_const(kept))
        table.insert(tag++, path);
    return table;
}

VolumeTable mountedVolumeTable()
{
    QStringList mountPoints;
    for (const platform::MountEntry& entry : platform::readMountTable())
        mountPoints.append(entry.mountPoint);
    return volumeTableFromMountPoints(mountPoints, platform::volumesFolder());
}

QString volumeDisplayName(const QString& path)
{
    if (path == QLatin1String("/"))
        return volumeNameOfPath(path).value_or(path);
    return fileview::lastPathComponent(path);
}

QIcon iconForPath(const QString& path)
{
    QStyle* style = QApplication::style();
    if (path == QLatin1String("/"))
        return fittedIcon(QIcon::fromTheme(QStringLiteral("drive-harddisk"), style->standardIcon(QStyle::SP_DriveHDIcon)));
    // A mount point is a directory too, so this test must come before the folder test.
    if (isVolumeMountPoint(path))
        return fittedIcon(QIcon::fromTheme(QStringLiteral("drive-removable-media"),
                                           style->standardIcon(QStyle::SP_DriveHDIcon)));
    if (isDirectoryPath(path))
        return fittedIcon(QIcon::fromTheme(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirIcon)));
    // By name only: the menus never read a file's contents.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // Falls back from the exact type's icon to its generic one, then to the style's file icon.
    return fittedIcon(QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(),
                                                                         style->standardIcon(QStyle::SP_FileIcon))));
}
