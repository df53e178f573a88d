#include "platform/ThumbnailCache.h"

#include "platform/WholeFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <glib.h>
#include <unistd.h>

namespace platform {

namespace {

const char* className(int classSize)
{
    switch (classSize) {
    case kThumbnailNormal:
        return "normal";
    case kThumbnailLarge:
        return "large";
    case kThumbnailXLarge:
        return "x-large";
    default:
        return nullptr;
    }
}

QByteArray cacheRoot()
{
    // The variable's own bytes: a cache folder need not have a UTF-8 name.
    QByteArray base = qgetenv("XDG_CACHE_HOME");
    if (!base.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        if (!home.startsWith('/'))
            return QByteArray();
        base = home + "/.cache";
    }
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    return base + "/thumbnails";
}

QByteArray mtimeText(qint64 mtimeSeconds)
{
    return QByteArray::number(mtimeSeconds);
}

// A thumbnail bigger than the largest class is no thumbnail: nobody decodes
// a picture bomb that was put into the cache.
constexpr int kLargestThumbnail = 1024;

QImage readValid(const QByteArray& file, const QByteArray& uri, const QByteArray& mtime)
{
    const std::optional<OpenedFile> opened = openRegularFile(file);
    if (!opened)
        return QImage();
    QFile device;
    if (!device.open(opened->fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened->fd);
        return QImage();
    }
    QImageReader reader(&device, "png");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kLargestThumbnail || size.height() > kLargestThumbnail)
        return QImage();
    QImage picture = reader.read();
    // The keys may follow the pixel data, so they are read from the decoded
    // picture, which carries every text chunk of the file.
    if (picture.isNull() || picture.text(QStringLiteral("Thumb::URI")).toUtf8() != uri
        || picture.text(QStringLiteral("Thumb::MTime")).toLatin1().trimmed() != mtime)
        return QImage();
    return picture;
}

} // namespace

int thumbnailClassFor(int wantedPixels)
{
    for (const int classSize : {kThumbnailNormal, kThumbnailLarge, kThumbnailXLarge})
        if (wantedPixels <= classSize)
            return classSize;
    return 0;
}

QByteArray thumbnailUri(const QByteArray& nativePath)
{
    if (!nativePath.startsWith('/'))
        return QByteArray();
    gchar* uri = g_filename_to_uri(nativePath.constData(), nullptr, nullptr);
    if (!uri)
        return QByteArray();
    QByteArray text(uri);
    g_free(uri);
    return text;
}

QByteArray thumbnailFilePath(const QByteArray& uri, int classSize)
{
    const char* name = className(classSize);
    const QByteArray root = cacheRoot();
    if (!name || root.isEmpty() || uri.isEmpty())
        return QByteArray();
    return root + '/' + name + '/' + QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
}

bool isInsideThumbnailCache(const QByteArray& nativePath)
{
    const QByteArray root = cacheRoot();
    return !root.isEmpty() && nativePath.startsWith(root + '/');
}

QImage readThumbnail(const QByteArray& nativePath, qint64 mtimeSeconds, int classSize)
{
    const QByteArray uri = thumbnailUri(nativePath);
    if (uri.isEmpty())
        return QImage();
    const QByteArray mtime = mtimeText(mtimeSeconds);
    for (const int candidate : {kThumbnailNormal, kThumbnailLarge, kThumbnailXLarge}) {
        if (candidate < classSize)
            continue;
        QImage picture = readValid(thumbnailFilePath(uri, candidate), uri, mtime);
        if (!picture.isNull())
            return picture;
    }
    return QImage();
}

bool writeThumbnail(const QByteArray& nativePath, qint64 mtimeSeconds, int classSize, const QImage& picture)
{
    const QByteArray uri = thumbnailUri(nativePath);
    const QByteArray file = thumbnailFilePath(uri, classSize);
    if (file.isEmpty() || picture.isNull() || isInsideThumbnailCache(nativePath))
        return false;
    // The cache holds what the user's files look like: private to the user.
    const QByteArray root = cacheRoot();
    if (!makeFolders(root, 0700) || !makeFolders(file.left(file.lastIndexOf('/')), 0700))
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The keys go on the picture: the writer's own text option splits keys
    // at their colons.
    QImage tagged = picture;
    tagged.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(uri));
    tagged.setText(QStringLiteral("Thumb::MTime"), QString::fromLatin1(mtimeText(mtimeSeconds)));
    tagged.setText(QStringLiteral("Software"), QStringLiteral("Fernhollow"));
    QImageWriter writer(&buffer, "png");
    if (!writer.write(tagged))
        return false;
    return replaceFileAtomically(file, bytes, 0600, Durability::Cache) == 0;
}

} // namespace platform
