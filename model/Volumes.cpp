#include "model/Volumes.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& tableLock()
{
    static QMutex lock;
    return lock;
}

VolumeTable& table()
{
    static VolumeTable volumes;
    return volumes;
}

// A mount path written with a trailing "/" still names the same folder.
QString withoutTrailingSlash(const QString& path)
{
    QString result = path;
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

bool holdsPath(const QString& mountPath, const QString& path)
{
    // The root volume is the fallback for every path no other volume holds.
    if (mountPath == QLatin1String("/"))
        return true;
    if (!path.startsWith(mountPath))
        return false;
    return path.size() == mountPath.size() || path.at(mountPath.size()) == QLatin1Char('/');
}

} // namespace

VolumeTable volumePathsByTag()
{
    QMutexLocker locker(&tableLock());
    return table();
}

void setVolumePathsByTag(const VolumeTable& volumes)
{
    QMutexLocker locker(&tableLock());
    table() = volumes;
}

qint64 volumeTagForPath(const QString& path)
{
    const VolumeTable volumes = volumePathsByTag();
    qint64 bestTag = 0;
    qsizetype bestLength = -1;
    for (auto it = volumes.cbegin(); it != volumes.cend(); ++it) {
        const QString mountPath = withoutTrailingSlash(it.value());
        if (mountPath.isEmpty() || !holdsPath(mountPath, path))
            continue;
        // The table is ordered by tag, so a strictly longer match is needed
        // to displace an earlier one.
        if (mountPath.size() > bestLength) {
            bestLength = mountPath.size();
            bestTag = it.key();
        }
    }
    return bestTag;
}
