/*
 * Builds the cache keys and adds the stores to OrderedCache. Each store locks once and then calls
 * only helpers that do not lock, as this QMutex is not recursive.
 */
#include "panes/FileCaches.h"

namespace filecaches {

QString fileKey(const QString& fullPath, qint64 dateSeconds)
{
    return fullPath + QLatin1Char(';') + QString::number(dateSeconds);
}

QString previewKey(const QString& fullPath, qint64 lstatSeconds)
{
    return fullPath + QLatin1Char('-') + QString::number(lstatSeconds);
}

void FileIconCache::store(const QString& key, const QImage& icon)
{
    QMutexLocker locker(&lock_);
    storeLocked(key, icon, icon.sizeInBytes());
}

void PackageSizeCache::store(const QString& key, quint64 size)
{
    QMutexLocker locker(&lock_);
    storeLocked(key, size, 0);
}

void FolderPreviewCache::store(const QString& key, const QImage& picture)
{
    QMutexLocker locker(&lock_);
    // The old picture goes first, so its bytes do not count against the new one; a picture too
    // large to keep still removes it. With 200 MiB held, storing 100 MiB drops the oldest until at
    // most 156 MiB remain.
    removeLocked(key);
    const qint64 size = picture.sizeInBytes();
    if (size > kMaxBytes)
        return;
    while (!order_.empty() && (entries_.size() >= kMaxPictures || bytes_ + size > kMaxBytes))
        dropOldest();
    storeLocked(key, picture, size);
}

qint64 FolderPreviewCache::bytes() const
{
    QMutexLocker locker(&lock_);
    return bytes_;
}

FileIconCache& fileIconCache()
{
    // Never deleted, so threads still running at exit can use it.
    static FileIconCache* cache = new FileIconCache;
    return *cache;
}

PackageSizeCache& packageSizeCache()
{
    static PackageSizeCache* cache = new PackageSizeCache;
    return *cache;
}

FolderPreviewCache& folderPreviewCache()
{
    static FolderPreviewCache* cache = new FolderPreviewCache;
    return *cache;
}

} // namespace filecaches
