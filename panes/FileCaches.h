#pragma once
// The three process-wide caches of the file views: the icons the icon
// worker made (fileIconCache), the measured package sizes (packageSizeCache)
// and the folder preview pictures (folderPreviewCache).
//
// Each keeps its keys from oldest to newest; storing a key again moves it to
// the newest place, so no key is held twice. The icon and size caches grow
// while their worker runs and are trimmed to 500 keys at the end of each
// run; the preview cache is bounded at every store, to 513 pictures and to
// 256 MiB of pixels, whichever comes first, the oldest going first.
//
// Every operation takes the cache's own lock: any thread may use them.
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>
#include <list>
#include <optional>

namespace filecaches {

// "%@;%.f": the full path, a semicolon and the whole seconds of the Date.
QString fileKey(const QString& fullPath, qint64 dateSeconds);
// The form of imageUID: the full path, "-" and the lstat seconds.
QString previewKey(const QString& fullPath, qint64 lstatSeconds);

// Keys in the order they were stored, oldest first, with their values.
template <class Value>
class OrderedCache {
public:
    std::optional<Value> find(const QString& key) const
    {
        QMutexLocker locker(&lock_);
        const auto found = entries_.constFind(key);
        if (found == entries_.constEnd())
            return std::nullopt;
        return found->value;
    }
    qsizetype count() const
    {
        QMutexLocker locker(&lock_);
        return entries_.size();
    }
    // The keys from oldest to newest.
    QStringList keys() const
    {
        QMutexLocker locker(&lock_);
        return QStringList(order_.begin(), order_.end());
    }
    void clear()
    {
        QMutexLocker locker(&lock_);
        entries_.clear();
        order_.clear();
        bytes_ = 0;
    }
    // Drops the oldest keys until at most that many remain.
    void trim(qsizetype keep)
    {
        QMutexLocker locker(&lock_);
        while (entries_.size() > keep)
            dropOldest();
    }

protected:
    struct Entry {
        Value value;
        std::list<QString>::iterator place;
        qint64 bytes = 0;
    };
    void removeLocked(const QString& key)
    {
        const auto found = entries_.find(key);
        if (found == entries_.end())
            return;
        bytes_ -= found->bytes;
        order_.erase(found->place);
        entries_.erase(found);
    }
    void storeLocked(const QString& key, const Value& value, qint64 bytes)
    {
        removeLocked(key);
        order_.push_back(key);
        entries_.insert(key, Entry{value, std::prev(order_.end()), bytes});
        bytes_ += bytes;
    }
    void dropOldest()
    {
        if (order_.empty())
            return;
        const auto found = entries_.find(order_.front());
        if (found != entries_.end()) {
            bytes_ -= found->bytes;
            entries_.erase(found);
        }
        order_.pop_front();
    }

    mutable QMutex lock_;
    QHash<QString, Entry> entries_;
    std::list<QString> order_;
    qint64 bytes_ = 0;
};

// Key -> a row's 22 x 22 icon.
class FileIconCache : public OrderedCache<QImage> {
public:
    void store(const QString& key, const QImage& icon);
};

// Key -> bytes.
class PackageSizeCache : public OrderedCache<quint64> {
public:
    void store(const QString& key, quint64 size);
};

// imageUID -> folder preview.
class FolderPreviewCache : public OrderedCache<QImage> {
public:
    static constexpr qsizetype kMaxPictures = 513;
    static constexpr qint64 kMaxBytes = qint64(256) * 1024 * 1024;
    // Drops the oldest while 513 or more are held, or while the new picture
    // would not fit into the bytes left, then stores; a picture larger than
    // the whole cache is not kept.
    void store(const QString& key, const QImage& picture);
    qint64 bytes() const;
};

// The size the caches are trimmed to after a worker's run.
constexpr qsizetype kKeysKeptAfterRun = 500;

FileIconCache& fileIconCache();
PackageSizeCache& packageSizeCache();
FolderPreviewCache& folderPreviewCache();

} // namespace filecaches
