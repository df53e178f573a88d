#pragma once
// The desktop's shared thumbnail cache ($XDG_CACHE_HOME/thumbnails): one PNG
// per file and size class, named by the MD5 of the file's URI, valid while
// its Thumb::URI key names the file and its Thumb::MTime key equals the
// file's modification time. Other programs read what we write, and we read
// theirs.
//
// Paths are native bytes. Safe on any thread.
#include <QByteArray>
#include <QImage>
#include <QtGlobal>

namespace platform {

// The size classes: normal, large and x-large.
constexpr int kThumbnailNormal = 128;
constexpr int kThumbnailLarge = 256;
constexpr int kThumbnailXLarge = 512;

// The smallest class whose pictures cover the wanted size (its longer side),
// 0 when none does.
int thumbnailClassFor(int wantedPixels);
// The file URI of an absolute path, every byte that needs it percent-encoded;
// empty for a relative path.
QByteArray thumbnailUri(const QByteArray& nativePath);
// The cache file of a URI in a class.
QByteArray thumbnailFilePath(const QByteArray& uri, int classSize);
// YES for a path inside the cache (its pictures get no thumbnails).
bool isInsideThumbnailCache(const QByteArray& nativePath);

// The cached picture of the file in the class, else in a larger class, when
// its keys match the file; a null image otherwise.
QImage readThumbnail(const QByteArray& nativePath, qint64 mtimeSeconds, int classSize);
// Stores the picture as the file's thumbnail of the class, with both keys,
// mode 0600, replacing a stale one in one rename. YES when written.
bool writeThumbnail(const QByteArray& nativePath, qint64 mtimeSeconds, int classSize, const QImage& picture);

} // namespace platform
