#pragma once
// The decoded pictures the thumbnail grids draw, for the whole program: one
// LRU of at most 128 MiB of pixels, keyed by file, modification second and
// the edge the grid draws at.
//
// A grid asks only for the cells it shows. A picture it lacks is made on the
// thumbnail pool (FilePreview.h: the desktop's thumbnail cache, else a decode
// at the cache's size class written back for every program), scaled to the
// edge on the pool thread, and handed to the main thread, which keeps it and
// tells the grids (pictureArrived). A request the grid no longer shows is
// given up, so fast scrolling decodes nothing it passes over. A file with no
// picture is kept as a failure, so it is not asked for again.
//
// Main thread only; the pool's hand-overs are posted to it.
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <list>
#include <optional>

class GridPictures : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kBudgetBytes = qint64(128) * 1024 * 1024;

    // The program's one cache; never destroyed, so a late hand-over at quit
    // finds it.
    static GridPictures& shared();

    static QString keyFor(const QString& path, qint64 mtimeSeconds, int edge);

    // The picture under the key: a null image for a file that has none;
    // nothing while it was never made (or has been evicted).
    std::optional<QImage> find(const QString& key);
    // Keeps the picture as the newest, dropping the oldest until it fits.
    void store(const QString& key, const QImage& picture);
    qint64 bytes() const { return bytes_; }
    qsizetype count() const { return entries_.size(); }
    void clear();

Q_SIGNALS:
    void pictureArrived(const QString& key);

private:
    GridPictures() = default;
    struct Entry {
        QImage picture;
        std::list<QString>::iterator place;
        qint64 bytes = 0;
    };
    QHash<QString, Entry> entries_;
    std::list<QString> order_; // oldest first
    qint64 bytes_ = 0;
};
