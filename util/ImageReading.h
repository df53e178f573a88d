#pragma once
// A picture decoder over the regular file at a path (WholeFile.h: links
// followed, never blocking on a FIFO), with the size limits every decode of
// the program keeps: a full-size picture may take up to 512 MiB (photos of 48
// megapixels), a picture decoded at a smaller size 128 MiB, and anything
// larger is refused from its header before a byte of pixels is allocated.
// Orientation tags are applied.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <memory>

// The picture scaled smoothly to the size (aspect as the mode says). A
// picture of one bit per pixel is made full colour first: Qt scales it
// smoothly into black and white, whatever its two colours.
QImage smoothlyScaled(const QImage& picture, const QSize& size, Qt::AspectRatioMode mode);

class ImageFileReader {
public:
    explicit ImageFileReader(const QString& path);

    // YES when the path is a regular file that was opened.
    bool isOpen() const { return open_; }
    qint64 mtimeSeconds() const { return mtimeSeconds_; }
    const QByteArray& nativePath() const { return nativePath_; }
    // The pixel size stored in the header, before any orientation; invalid
    // when the file holds no picture a reader knows.
    QSize storedSize();
    // The size the picture shows at, quarter turns applied.
    QSize shownSize();

    // The whole picture; null when unreadable or over the limit.
    QImage readFullSize();
    // The picture scaled to fit the box, aspect kept, never enlarged; null
    // when unreadable or over the limit.
    QImage readFitting(const QSize& box);

private:
    QFile file_;
    QImageReader reader_;
    QByteArray nativePath_;
    qint64 mtimeSeconds_ = 0;
    bool open_ = false;
    bool sizeRead_ = false;
    QSize storedSize_;
};
