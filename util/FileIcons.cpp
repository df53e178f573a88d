/*
 * Finds an icon for a file or folder and keeps what it drew. A name is first turned into a pair of
 * theme icon names, then image looks for that pair and size in a shared table and, on the main
 * thread, draws what is absent. Drawing tries the desktop theme and falls back to the bundled SVG
 * files. Two further caches, for type names and for finished pictures, spare long file lists the
 * repeated look-ups; each is guarded by its own mutex.
 */
#include "util/FileIcons.h"

#include "platform/FileStatus.h"
#include "util/ImageTools.h"
#include "util/KindCache.h"

#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <QThread>

#include <sys/stat.h>

namespace fileicons {

namespace {

const QString kPackageIcon = QStringLiteral("package-x-generic");

struct IconTable {
    QMutex lock;
    QHash<QString, QImage> images;
};

IconTable& table()
{
    static IconTable shared;
    return shared;
}

// Both names belong to the key because the generic one decides the fallback picture. A key looks
// like "text-plain|text-x-generic|16x16".
QString tableKey(const IconName& name, const QSize& size)
{
    return name.specific + QLatin1Char('|') + name.generic + QLatin1Char('|') + QString::number(size.width())
           + QLatin1Char('x') + QString::number(size.height());
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // A plain QCoreApplication is not enough, because icons and pixmaps need the GUI application.
    return app && QThread::currentThread() == app->thread() && qobject_cast<const QGuiApplication*>(app);
}

// Our own drawing for a kind, by the generic names of the shared MIME
// database.
QString bundledDrawing(const IconName& name)
{
    const QString& generic = name.generic;
    if (generic == QLatin1String("folder"))
        return QStringLiteral("folder");
    // Must come before the archive test below, which has the same generic name. A package folder
    // carries it in both fields, while a zip file has a specific name of its own.
    if (name.specific == kPackageIcon && generic == kPackageIcon)
        return QStringLiteral("package");
    if (generic == QLatin1String("image-x-generic"))
        return QStringLiteral("image");
    if (generic == QLatin1String("video-x-generic"))
        return QStringLiteral("video");
    if (generic == QLatin1String("audio-x-generic"))
        return QStringLiteral("audio");
    if (generic == QLatin1String("package-x-generic"))
        return QStringLiteral("archive");
    if (generic == QLatin1String("application-x-executable"))
        return QStringLiteral("executable");
    if (generic.startsWith(QLatin1String("text-")) || generic.startsWith(QLatin1String("x-office-")))
        return QStringLiteral("text");
    return QStringLiteral("file");
}

QImage drawn(const IconName& name, const QSize& size)
{
    for (const QString& themed : {name.specific, name.generic}) {
        if (themed.isEmpty())
            continue;
        const QIcon icon = QIcon::fromTheme(themed);
        if (icon.isNull())
            continue;
        // The ratio of 1.0 makes the size count in real pixels. A theme may still return a smaller
        // picture than asked for, which is why the size is compared below.
        const QImage picture = icon.pixmap(size, 1.0).toImage();
        if (!picture.isNull())
            return picture.size() == size ? picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                          : resizeImageWithRatio(picture, size);
    }
    return drawingOfKind(name, size);
}

QString lastComponent(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and returns the whole name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

IconName forFileName(const QString& fileName)
{
    // A folder of 100,000 files asks for as many icons while the user
    // waits, and the type look-up costs more than the rest of a row: the
    // answer is kept under what decides the type (KindCache.h).
    static const QMimeDatabase database;
    static QMutex lock;
    static QHash<QString, IconName> byKey;
    constexpr qsizetype kMaxKeys = 4096;
    const auto lookUp = [&fileName] {
        const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
        return IconName{type.iconName(), type.genericIconName()};
    };
    // A null key means the name cannot be cached, so it is looked up afresh.
    const QString key = fileNameTypeKey(fileName);
    if (key.isNull())
        return lookUp();
    {
        QMutexLocker locker(&lock);
        const auto found = byKey.constFind(key);
        if (found != byKey.constEnd())
            return *found;
    }
    // Looked up without the lock, so other threads are not held up. Two threads may do the same
    // look-up at once, but they insert equal answers.
    const IconName name = lookUp();
    QMutexLocker locker(&lock);
    // A full table keeps its entries and takes no new ones; further names still get their answer,
    // at the cost of a look-up each time.
    if (byKey.size() < kMaxKeys)
        byKey.insert(key, name);
    return name;
}

QImage drawingOfKind(const IconName& name, const QSize& size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before a drawing with transparent
    // parts goes on it.
    canvas.fill(Qt::transparent);
    QSvgRenderer drawing(QStringLiteral(":/images/fileicon-%1.svg").arg(bundledDrawing(name)));
    QPainter painter(&canvas);
    drawing.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return canvas;
}

IconName folder()
{
    return IconName{QStringLiteral("folder"), QStringLiteral("folder")};
}

IconName package()
{
    return IconName{kPackageIcon, kPackageIcon};
}

QImage image(const IconName& name, const QSize& size)
{
    if (size.isEmpty())
        return QImage();
    const QString key = tableKey(name, size);
    IconTable& shared = table();
    {
        // The lock covers the search but not the drawing, so workers can read other icons while
        // the main thread draws.
        QMutexLocker locker(&shared.lock);
        const auto found = shared.images.constFind(key);
        if (found != shared.images.constEnd())
            return *found;
    }
    if (!onMainThread())
        return QImage();
    const QImage picture = drawn(name, size);
    QMutexLocker locker(&shared.lock);
    shared.images.insert(key, picture);
    return picture;
}

bool isPackageName(const QString& name)
{
    static const QStringList kPackageExtensions = {
        QStringLiteral("app"),   QStringLiteral("bundle"), QStringLiteral("framework"), QStringLiteral("plugin"),
        QStringLiteral("kext"),  QStringLiteral("pkg"),    QStringLiteral("mpkg"),      QStringLiteral("rtfd"),
        QStringLiteral("pages"), QStringLiteral("key"),    QStringLiteral("numbers"),   QStringLiteral("photoslibrary"),
    };
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Refuses names without a dot, hidden names such as ".app" where the dot is at 0, and names
    // ending in a dot. "Foo.app" has its dot at 3 and goes on with "app".
    if (dot <= 0 || dot == name.size() - 1)
        return false;
    const QStringView ext = QStringView(name).mid(dot + 1);
    for (const QString& known : kPackageExtensions)
        if (ext.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QImage imageForPath(const QString& path, const QSize& size)
{
    const std::optional<platform::FileStatus> status = platform::fileStatus(path, platform::LinkMode::Follow);
    // An item whose status cannot be read counts as a file and gets the icon its name suggests.
    return imageForEntry(lastComponent(path), status && S_ISDIR(status->mode), size);
}

QImage imageForEntry(const QString& name, bool isFolder, const QSize& size)
{
    if (isFolder)
        return image(isPackageName(name) ? package() : folder(), size);
    // The list asks at one size for every file of a folder: the picture is
    // kept under the name's type key for that size, one look-up per file.
    static QMutex lock;
    static QHash<QString, QImage> byKey;
    // The cache holds pictures of one size at a time, so the size is not part of its key.
    static QSize keyedSize;
    const QString key = fileNameTypeKey(name);
    if (!key.isNull()) {
        QMutexLocker locker(&lock);
        if (size == keyedSize) {
            const auto found = byKey.constFind(key);
            if (found != byKey.constEnd())
                return *found;
        }
    }
    const QImage picture = image(forFileName(name), size);
    constexpr qsizetype kMaxKeys = 4096;
    // A null picture is not kept: it means that a worker asked before the main thread drew the
    // icon, and storing it would hide the later drawing.
    if (!key.isNull() && !picture.isNull()) {
        QMutexLocker locker(&lock);
        // The first picture of another size empties the cache: after a list at 16x16, one request
        // at 32x32 drops all the 16x16 entries. They remain in the main icon table, so going back
        // needs no new drawing.
        if (size != keyedSize) {
            byKey.clear();
            keyedSize = size;
        }
        if (byKey.size() < kMaxKeys)
            byKey.insert(key, picture);
    }
    return picture;
}

} // namespace fileicons
